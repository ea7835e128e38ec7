#pragma once
// The application record, below every module that draws.
//
// One `App` (the zero-initialised global g_app) lives for the whole run and holds
// everything the screens share, grouped by owner: the table (the game on the board), the
// play screen's state of it, the computer's worker, the coach's part of it, the game under
// review. Every screen is one
// function that draws itself and reacts to the frame's `Input` in the same call; it switches
// screens by writing `screen`, which takes effect from the next frame. A module that needs
// something of a layer above it writes a request field here (a click to sound, a lesson to open)
// and the frame carries it out. Fonts, artwork, sound and settings are module state of their own
// modules, not fields here. Main thread only, except `ai`, which the computer player's worker reads
// and writes through its atomic flags (the coach's asks, the hint's and the review's, keep their
// jobs in the coach's own module, reached only through their `CoachAsk`).

#include <SDL3/SDL.h>

#include <cstdint>

#include "coach/coach.h"
#include "core/paths.h"
#include "rules/players.h"
#include "rules/rules.h"
#include "saves/saves.h"
#include "tables/tables.h"

// ---- Screens ----
enum Screen : int {
    SCREEN_TITLE = 0,
    SCREEN_SETUP = 1,
    SCREEN_PLAY = 2,
    SCREEN_SAVES = 3,
    SCREEN_SETTINGS = 4,
    SCREEN_RULES = 5,
    SCREEN_TUTORIAL = 6,
    SCREEN_REVIEW = 7,
};

constexpr float CANVAS_W = 1920.0f; // logical canvas, letterboxed into the window
constexpr float CANVAS_H = 1080.0f;
constexpr int TEXT_INPUT_BYTES = 64; // typed text per frame, with its terminator
constexpr int COMPOSE_BYTES = 128;   // an input method's text being composed, with its terminator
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
    uint32_t active;             // control_id of the control the press began on: kept while
                                 // held and through the release frame, else 0
    int right_click;             // right button came up this frame
    int held;                    // left button is down; kept across frames
    float wheel;                 // vertical wheel motion of this frame
    int key;                     // SDL key code of the frame's last key, or 0
    int key_mod;                 // SDL_Keymod of that key's own event
    int key_repeat;              // 1 when that key is a held key's repeat: key_pressed ignores it
    int key_direct;              // 1 when that key is a pad's X or Y: the screen's own key,
                                 // never the focused control's press
    char text[TEXT_INPUT_BYTES]; // UTF-8 typed this frame, at most 63 bytes
    int backspaces;              // Backspace presses this frame

    // What an input method is composing: not yet typed, shown at the caret; kept across frames
    // until it is typed (it then comes in `text`) or cleared.
    char composing[COMPOSE_BYTES]; // UTF-8, whole characters
    int composing_caret;           // the caret within it, in characters

    SDL_JoystickID pad_used; // the pad the last input came from, kept across frames; 0 when a
                             // key or the pointer came after it: the screens name its buttons
};

// A key acts once per press: a held key's repeats reach `key` but never this.
bool key_pressed(const Input& input, int key); // key went down this frame, not a repeat

// ---- Keyboard focus ----
// The controls that can take the focus count themselves in drawing order each frame; the
// focus is a place in that order. Keys move it at the end of the frame over the places then
// counted (draw/button.h), and press the focused control from the frame's start, so a key
// acts once, on the control or on the screen. Zero is no focus, hidden.
constexpr int FOCUS_PLACES = 64; // places kept; a control beyond them cannot take the focus
struct Focus {
    int focused;           // 1 + the focused control's place, 0 none
    int shown;             // the ring shows: a key was used since the pointer last moved
    int press;             // this frame a key presses the focused control
    int count;             // controls counted so far this frame
    int main;              // 1 + the place of the screen's main action this frame, 0 none
    int screen;            // the screen the places belong to; another one starts afresh
    int typing;            // text is being typed this frame: the keys are the field's
    uint64_t enabled;      // bit per place counted enabled this frame
    uint64_t last_enabled; // the same of the last frame: what a press may reach
};

// ---- The records of the App's owners ----
// The game on the board and who plays it: what a save holds, and what the tutorial puts
// aside whole while a lesson borrows the board.
struct Table {
    Game game;              // the game on the board
    StartPosition start;    // where it began when not at the standard start; saves record it
    PlayerSetup players[2]; // the players of that game
    int game_on;            // a game is open: the play screen shows it
    int hints[2];           // hints each side asked for in this game; saves record them
};

// What the play screen keeps of that game between frames: its time stamps against `now`,
// pause, menu, the result's view of the board, the hover, and the last move's slide and
// sounds. Put aside with the table, whole.
struct PlayState {
    int paused;
    int menu_open;
    int view_board;
    uint64_t turn_clock; // when the current wait began
    uint64_t result_at;  // when a win is announced
    int win_sound_done;
    int show_path;
    int hover_from; // from square of the legal move offered: the keys' ring, else the pointer's;
                    // -1 none
    int key_pick;   // 1 + the from square the keys ring (arrows, digits), 0 none
    float key_pointer_x, key_pointer_y; // the pointer when the keys last rang: its motion
                                        // hands the choice back to it
    uint64_t thrown_at;
    float throw_button_y; // vertical centre of the Throw button as last drawn
    uint64_t slide_start; // 0 for no animation
    int slide_steps;
    int step_sounds;
    int take_sound_done;
};

struct Fiber;

// The computer player's worker: it reads only `game` and writes only `move`, handing over
// through `done`; `cancel` asks it to stop. Everything else is the main thread's. Where no
// thread is to be had the search runs in a fiber instead, resumed for a slice each frame.
struct Worker {
    SDL_Thread* thread; // the worker, or null
    Fiber* fiber;       // the search run in slices on the main thread, or null
    int cooperative;    // 1: always in slices, never on a thread (tests, benches)
    int max_depth;      // 1 or more: the level searched to this depth without its clock, so
                        // that a test's answer does not hang on the machine; 0: as in play
    double slice_end;   // search_clock() at which the slice running gives the frame back
    int slices;         // slices the search in the fiber has taken so far
    SDL_AtomicInt done;
    SDL_AtomicInt cancel;
    int move;
    int moves_played; // the game's moves when the search began: a later answer is stale
    Game game;
    int level;
    uint64_t seed;
    int threads;              // the worker's searching threads: the setting on the usable cores
    const TableView* perfect; // Perfect's table for `game`, or null: it then plays as Expert
};

// The coach's part of the game on the board: its two asks, the hint on show, the move the
// tutor holds and the win chance the bar shows. Main thread only; each ask's answer is worked
// out on the coach's own thread and read by polling. A zero record is valid: nothing asked.
struct CoachPlay {
    CoachAsk turn;     // the position before the throw: the bar, and the hint before the throw
    CoachAsk moves;    // a person's position after the throw: the hint's moves, the tutor
    uint64_t hint_tag; // the position of the last hint asked (counted once); 0 none
    int hint_open;     // that hint shows while the position is still hint_tag's
    int held;          // 1 + the from square of the move the tutor holds; 0 none
    uint64_t held_tag; // the position that move was picked in
    int show_best;     // the tutor's Show best: the best move is ringed
    int bar_known;     // bar_light holds a value for the game on the board
    double bar_light;  // light's chance to win, as the bar shows it
};

// The review screen's game and where the screen stands. The game is a copy, so the review
// outlives a change of the game on the board; the coach computes it on a thread of its own
// through `ask`, which every way off the screen drops (cancelled and joined).
struct ReviewView {
    Game game;              // the game reviewed
    StartPosition start;    // where it began when set up from text; unset: the standard start
    PlayerSetup players[2]; // who played it
    int hints[2];           // hints each side asked for in it
    CoachAsk ask;           // the review being computed, or computed
    int asked;              // the coach was asked for this game: 0 until the screen asks
    int shown;              // the turn on the board: an index into the review's turns
    Game board;             // that turn's position, thrown, before its move
    int board_turn;         // the turn `board` holds; -1 none yet
    int back_screen;        // where Escape and Back lead
    float scroll;           // the list of turns, canvas units, 0 or more
    int follow;             // the list scrolls to the shown turn in the next frame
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
    Focus focus;      // the keyboard focus among the controls of the screen
    uint64_t now;     // ms of SDL ticks at the start of the frame's drawing
    uint64_t wake_at; // after a frame: when its picture next changes (ms of now); frame_wake_at
    PlayerSetup setup_players[2]; // light's and dark's choices for the next game
    int setup_variant;            // rule set of the next game
    int name_edit;                // setup name being typed: 0 none, 1 light, 2 dark
    Table table;                  // the game on the board
    int in_lesson;                // the board holds a tutorial lesson: no autosave
    PlayState play;               // the play screen's state of that game
    Worker ai;                    // the computer player's worker and its handoff
    Tables tables;                // the perfect-play tables and their computation
    CoachPlay coach;              // the hint, the win-chance bar and the tutor of that game
    ReviewView review;            // the review screen's game and its computation
    char toast_text[TOAST_BYTES];
    uint64_t toast_since; // now when raised; 0 for none
    // Requests from the layers below the ones that carry them out, done by the frame
    int click_asked;  // a control was pressed this frame: the frame plays its click
    int lesson_asked; // 1 + the tutorial lesson to open after this frame's screen; 0 none
};

extern App g_app; // the one application record

// ---- Rest ----
// A window whose picture stands still draws nothing. The frame starts with wake_at at
// WAKE_NEVER; whatever animates, or waits for a moment of the clock, lowers it, and the loop
// sleeps until then or until an event. The computer's worker pushes WAKE_EVENT when its
// answer is ready.
constexpr uint64_t WAKE_NEVER = UINT64_MAX;
constexpr uint32_t WAKE_EVENT = SDL_EVENT_USER; // wakes a resting loop; carries nothing
void frame_wake_at(App& app, uint64_t at);      // the picture changes at `at` (ms of now; 0 or a
                                                // past moment: every frame, it animates)
void wake_loop();                               // from any thread: a resting loop draws a frame

// ---- The drawing context ----
// What controls and board drawing use of the App, and nothing else: the renderer, the
// frame's input (a control claims its press there and spends the click), the frame's clock,
// and the two requests drawing makes (the picture moves; a control was pressed). Made from
// the App where a screen draws; its pointers lead into that App, so it lives no longer than
// the frame.
struct Frame {
    SDL_Renderer* renderer;
    Input* input;      // the App's Input
    uint64_t now;      // the frame's clock, ms
    uint64_t* wake_at; // the App's wake_at: frame_wake_at lowers it
    int* click_asked;  // the App's click_asked: a pressed control sets it
    Focus* focus;      // the App's focus: the controls count themselves in it
};
Frame frame_of(App& app);                            // the App's context for this frame
void frame_wake_at(const Frame& frame, uint64_t at); // as frame_wake_at of the App it came from

// ---- Toast ----
constexpr uint64_t TOAST_MS = 2600;      // a toast shows this long
constexpr uint64_t TOAST_FULL_MS = 2200; // fully opaque this long, then fades
void toast_show(App& app, const char* format, ...)
    __attribute__((format(printf, 2, 3))); // raise a message for 2.6 s
float toast_alpha(const App& app);         // fade of the toast now: 1, falling to 0; 0 hidden

// ---- The review ----
void review_open(App& app, const Game& game, const StartPosition& start,
                 const PlayerSetup players[2],
                 const int hints[2]); // the review screen on a copy of the game (hints may be
                                      // null: none); Back returns to the screen now shown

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
