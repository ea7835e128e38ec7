#pragma once
// The top of the program: start-up, the main loop and the frame that calls the screens.
// The record they share is core/app.h; everything here calls down into the screens.

#include "core/app.h"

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

void draw_toast(App& app); // the toast over the frame, if showing

// ---- Gamepads ----
// A pad's buttons and left stick become the keys of the Input (pad_button_key), so every
// screen handles one kind of input; a held direction repeats (pad_next_repeat).
constexpr uint64_t PAD_REPEAT_DELAY_MS = 400; // a held direction's first repeat
constexpr uint64_t PAD_REPEAT_MS = 120;       // then every so often
int pad_button_key(int button, int screen);   // SDL key code a pad button stands for there, or 0
uint64_t pad_next_repeat(uint64_t since, uint64_t now); // a direction held since `since`: its
                                                        // next repeat after now
uint64_t pad_hold_next(); // the held direction's next repeat, WAKE_NEVER when none is held

// ---- Rest ----
int32_t loop_wait_ms(uint64_t now, uint64_t wake_at); // the loop's rest after a frame: 0 draw
                                                      // the next one now, -1 until an event,
                                                      // else ms until wake_at
