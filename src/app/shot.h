#pragma once
// The screenshot run: a hidden 1920x1080 window, a simulated clock, the final frame
// written as PNG. Start-up and shutdown are the interactive run's (without sound).

#include "board/board.h"

#include <cstdint>

struct App;
struct Game;
struct Options;

// A screenshot run's clock at start-up, whenever and however fast it runs, so that the same
// command gives the same pixels.
constexpr uint64_t SHOT_CLOCK_START_MS = 1000;

void shot_begin(App& app); // before the game is prepared: the clock at its start, and the
                           // random draws (lot, seed, the computer's choices) from a fixed seed
int screenshot_run(App& app, const Options& options);        // 0 when the PNG was written, else 1
bool write_frame_png(App& app, const char* path);            // read the rendered frame, save as PNG
BoardPoint square_click_point(const Game& game, int square); // where a click on square n of the
                                                             // side to move lands on the play
                                                             // screen; 0 its first waiting piece

// The browser build's scripted run: --clicks without --shot, from the page's address. The
// same list, pressed in the live run through SDL's event queue, one every few seconds of
// the real clock (the throw or move before has settled).
void live_clicks_begin(App& app, const Options& options); // after the game is prepared
bool live_clicks_step(App& app); // before a frame: the next click or key when due; false
                                 // once every one was pressed
#ifdef __EMSCRIPTEN__
void live_state_publish(const App& app); // after a frame: Module.pellaniState, where the game
                                         // stands and where its Throw and movable pieces are
#endif
