#pragma once
// The play screen's own pieces, shared between its files: where its board and tray stand,
// and the steps of the frame that draw the controls around the board.

#include "board/board.h"
#include "screens/play/play.h"

struct App;
struct Game;
struct MoveChance;

constexpr float PLAY_TRAY_TOP = 250, PLAY_TRAY_H = 580;
// The side panels: light's below the board, dark's above.
constexpr float SIDE_PANEL_TOP[2] = {856, 18};
constexpr float SIDE_PANEL_X = 30, SIDE_PANEL_W = 1500, SIDE_PANEL_H = 206;
// The Hint button, in the side column between the dice tray and Save.
constexpr float HINT_X = 1560, HINT_Y = 842, HINT_W = 330, HINT_H = 50;
// The coach's rings and panel frames, in a colour no piece or other ring has.
constexpr Rgba COACH_COLOUR = 0xFFD060FF;
// The win-chance bar, in the gap between the board and the side column, as high as the tray.
constexpr float WIN_BAR_X = 1538, WIN_BAR_W = 14, WIN_BAR_TOP = PLAY_TRAY_TOP;
constexpr float WIN_BAR_H = PLAY_TRAY_H;
// The tutor's buttons: left edges, and their drop below the top of the coach's panel.
constexpr float TUTOR_PLAY_X = 60, TUTOR_BACK_X = 320, TUTOR_BEST_X = 620;
constexpr float TUTOR_BUTTON_DROP = 124;

BoardLayout play_layout(const App& app); // the board of the game on the screen

// Steps of the frame
void play_controls(App& app, bool result_phase, bool inert); // header, four buttons, keys
void play_menu(App& app);                                    // the in-game menu over all
void result_panel(App& app);                                 // the winner and what next
int board_pick(App& app, const BoardLayout* layout); // the piece whose click came, the click
                                                     // spent; -1 none

// The coach's steps of the frame (coaching.cpp)
void coach_follow(App& app); // asks what the hint, bar and tutor need of the position now and
                             // drops the asks of a position gone; never waits
void pick_move(App& app, int from);                    // a person's pick: played, or held
void coach_bar(App& app);                              // the win-chance bar, when it is on
void coach_rings(App& app, const BoardLayout* layout); // the best move's piece and target
void coach_panels(App& app); // the hint or the tutor's panel, their buttons and keys
constexpr int MOVE_LINE_BYTES = 128;
void move_line(const Game& game, const MoveChance& m, char* out,
               int size); // the hint's line of a move, "Enter → 4, rosette  61.2 %"
