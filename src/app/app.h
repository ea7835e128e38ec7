#pragma once
// The application record and the frame.
//
// One `App` (the zero-initialised global g_app) lives for the whole run and holds
// everything the screens share. Every screen is one function that draws itself and reacts
// to the frame's `Input` in the same call; it switches screens by writing `screen`, which
// takes effect from the next frame. Fonts, artwork, sound and settings are module state of
// their own modules, not fields here. Main thread only, except the ai_* fields, which the
// computer player's worker reads and writes through its atomic flags.

#include <SDL3/SDL.h>

#include <cstdint>

#include "rules/rules.h"
#include "saves/players.h"

// ---- Screens ----
enum Screen : int {
    SCREEN_TITLE = 0,
    SCREEN_SETUP = 1,
    SCREEN_PLAY = 2,
    SCREEN_SAVES = 3,
    SCREEN_SETTINGS = 4,
    SCREEN_RULES = 5,
    SCREEN_TUTORIAL = 6,
};

constexpr float CANVAS_W = 1920.0f; // logical canvas, letterboxed into the window
constexpr float CANVAS_H = 1080.0f;
constexpr int TEXT_INPUT_BYTES = 64; // typed text per frame, with its terminator
constexpr int PATH_BYTES = 900;      // asset root and data folder, with the terminator
constexpr int TOAST_BYTES = 128;     // toast message, with the terminator
constexpr int STAMP_BYTES = 32;      // time_stamp output

// ---- The frame's input ----
// The pointer while it is off the window: left of and above the canvas, where no control lies.
constexpr float POINTER_AWAY = -1.0f;
struct Input {
    float pointer_x, pointer_y;  // canvas units; kept across frames; POINTER_AWAY off the window
    int pressed;                 // left button went down this frame
    int released;                // left button came up this frame: the click
    float press_x, press_y;      // where the left button went down; kept while held and
                                 // through the release frame, else POINTER_AWAY
    int right_click;             // right button came up this frame
    int held;                    // left button is down; kept across frames
    float wheel;                 // vertical wheel motion of this frame
    int key;                     // SDL key code of the last key pressed (never a repeat), or 0
    int key_mod;                 // SDL_Keymod of that key's own event
    char text[TEXT_INPUT_BYTES]; // UTF-8 typed this frame, at most 63 bytes
    int backspaces;              // Backspace presses this frame
};

// ---- The application record (fields in their fixed order) ----
struct App {
    SDL_Window* window;
    SDL_Renderer* renderer;
    int screen;                  // Screen drawn this frame
    int back_screen;             // where saves, settings and rules return to
    int quit;                    // 1 ends the main loop
    char asset_root[PATH_BYTES]; // folder that holds assets/
    char data_dir[PATH_BYTES];   // settings and saves, with trailing separator, or empty
    Input input;
    uint64_t now;     // ms of SDL ticks at the start of the frame's drawing
    uint64_t wake_at; // after a frame: when its picture next changes (ms of now); see frame_wake_at
    PlayerSetup setup_players[2]; // light's and dark's choices for the next game
    int setup_variant;            // rule set of the next game
    int name_edit;                // setup name being typed: 0 none, 1 light, 2 dark
    Game game;                    // the game on the board
    PlayerSetup players[2];       // the players of that game
    int game_on;
    int paused;
    int in_lesson; // the board holds a tutorial lesson: no autosave
    int menu_open;
    int view_board;
    uint64_t turn_clock; // when the current wait began
    uint64_t result_at;  // when a win is announced
    int win_sound_done;
    int show_path;
    int hover_from; // from square of the legal move under the pointer, -1 none
    uint64_t thrown_at;
    float throw_button_y; // vertical centre of the Throw button as last drawn
    uint64_t slide_start; // 0 for no animation
    int slide_steps;
    int step_sounds;
    int take_sound_done;
    SDL_Thread* ai_thread; // the computer player's worker, or null
    SDL_AtomicInt ai_done;
    SDL_AtomicInt ai_cancel;
    int ai_move;
    int ai_moves_played;
    Game ai_game;
    int ai_level;
    uint64_t ai_seed;
    int ai_threads; // the worker's searching threads: the setting on the usable cores
    char toast_text[TOAST_BYTES];
    uint64_t toast_since; // now when raised; 0 for none
};

extern App g_app; // the one application record

// ---- Whole run ----
int app_main(int argc, char** argv,
             const char* asset_fallback); // start-up, the loop or a screenshot run, shutdown;
                                          // exit code
void note_first_frame(); // once: logs at debug priority how long start-up took to the first
                         // frame (SDL_LOGGING=app=debug shows it)

// ---- The frame ----
void screen_frame(App& app); // clear, the current screen, the toast; does not present
bool input_gather(App& app); // reset the frame's input and take every pending SDL event; true
                             // when there was one
void input_begin_frame(Input& input);               // per-frame reset (pointer and held kept)
void input_event(App& app, const SDL_Event& event); // fold one event into app.input
uint64_t frame_delay_ns(bool vsync, uint64_t elapsed_ns,
                        float refresh_hz); // sleep that keeps an unsynced loop near 60 Hz

// ---- Rest ----
// A window whose picture stands still draws nothing. screen_frame starts each frame with
// wake_at at WAKE_NEVER; whatever animates, or waits for a moment of the clock, lowers it,
// and the loop sleeps until then or until an event. The computer's worker pushes
// WAKE_EVENT when its answer is ready.
constexpr uint64_t WAKE_NEVER = UINT64_MAX;
constexpr uint32_t WAKE_EVENT = SDL_EVENT_USER; // wakes a resting loop; carries nothing
void frame_wake_at(App& app, uint64_t at);      // the picture changes at `at` (ms of now; 0 or a
                                                // past moment: every frame, it animates)
int32_t loop_wait_ms(uint64_t now, uint64_t wake_at); // the loop's rest after a frame: 0 draw
                                                      // the next one now, -1 until an event,
                                                      // else ms until wake_at
void wake_loop(); // from any thread: a resting loop draws a frame

// ---- Toast ----
void toast_show(App& app, const char* format, ...)
    __attribute__((format(printf, 2, 3))); // raise a message for 2.6 s
float toast_alpha(const App& app);         // fade of the toast now: 1, falling to 0; 0 hidden
void draw_toast(App& app);                 // the toast over the frame, if showing

// ---- Files and time ----
bool data_file(const App& app, const char* name, char* out,
               int size); // data_dir + name; false (logged, out "") when it does not fit
void time_stamp(char* out, int compact); // 32 bytes: local "YYYYMMDD-hhmmss" or
                                         // "YYYY-MM-DD hh:mm"; zeros if the clock fails
bool choose_asset_root(const char* base_path, const char* fallback, char* out,
                       int size); // base path's folder if it holds the fonts, else fallback
                                  // (a relative one counts from the base path's folder);
                                  // false (out "") when the folder does not fit out
bool choose_data_dir(App& app, const char* saves); // --saves folder (made if missing), else
                                                   // the per-user one; an empty value is
                                                   // none; false: too long for data_dir,
                                                   // one line on stderr, nothing made
