#pragma once
// The screenshot run: a hidden 1920x1080 window, a simulated clock, the final frame
// written as PNG. Start-up and shutdown are the interactive run's (without sound).

#include "board/board.h"

struct App;
struct Game;
struct Options;

int screenshot_run(App& app, const Options& options);        // 0 when the PNG was written, else 1
bool write_frame_png(App& app, const char* path);            // read the rendered frame, save as PNG
BoardPoint square_click_point(const Game& game, int square); // where a click on square n of the
                                                             // side to move lands on the play
                                                             // screen; 0 its first waiting piece
