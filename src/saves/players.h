#pragma once
// One player's choices, as the setup screen edits them, the game on the board uses them and
// a save file stores them. Kept apart from the application record so that the save module,
// which stores players, needs nothing beyond the rules.

struct PlayerSetup {
    char name[28]; // zero-terminated display name, at most 24 bytes of text
    int computer;  // 1 if the computer plays this side
    int level;     // computer level: 0 "Easy", 1 "Medium", 2 "Hard", 3 "Expert"
    int look;      // piece-set index, 0 to 3
};
