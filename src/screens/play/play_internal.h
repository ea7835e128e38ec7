#pragma once
// The play screen's own pieces, shared between its files: where its board and tray stand,
// and the steps of the frame that draw the controls around the board.

#include "board/board.h"
#include "screens/play/play.h"

struct App;

constexpr float PLAY_TRAY_TOP = 250, PLAY_TRAY_H = 580;

BoardLayout play_layout(const App& app); // the board of the game on the screen

// Steps of the frame
void play_controls(App& app, bool result_phase, bool inert); // header, four buttons, keys
void play_menu(App& app);                                    // the in-game menu over all
void result_panel(App& app);                                 // the winner and what next
