#pragma once
// One player's choices, as the setup screen edits them, the game on the board uses them and
// a save file stores them, with the names of the computer's levels that the screens show and
// the saves write. Below the computer player and the saves, which both need them, so that
// neither needs the other.

#include "i18n/i18n.h"

constexpr int NAME_TEXT_BYTES = 24; // text bytes of a player's name, without the terminator
constexpr int LEVEL_COUNT = 5;
inline constexpr const char* LEVEL_NAMES[LEVEL_COUNT] = {N_("Easy"), N_("Medium"), N_("Hard"),
                                                         N_("Expert"), N_("Perfect")};
constexpr int LEVEL_EXPERT = 3;  // the strongest search
constexpr int LEVEL_PERFECT = 4; // plays by a rule set's perfect-play table, where there is one

struct PlayerSetup {
    char name[28]; // zero-terminated display name, at most NAME_TEXT_BYTES of text
    int computer;  // 1 if the computer plays this side
    int level;     // computer level: an index into LEVEL_NAMES
    int look;      // piece-set index, 0 to 3
};
