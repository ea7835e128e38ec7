#pragma once
// The play screen: the game on the board, its turn flow, panels, dice tray and menu.

struct App;

void play_screen(App& app); // one frame of the game on the board
