#pragma once
// Saved games. A save is a small JSON document: the players, the rule set, the seed, the side
// that moved first and the list of moves, but no board. Reading rebuilds the position by
// replaying every move through the rules, which restores the exact game and rejects a file
// whose moves are not legal; a failed read leaves the caller's game and players untouched.
// Writing goes through a temporary file of its own beside the target ("<path>.<process>-<n>.tmp",
// created exclusively), flushed to disk and renamed over the target, so the target always
// holds either the earlier file or one whole new one, even with two copies of the game writing.
// Errors: a boolean result plus a message copied into the caller's buffer when one is given.

#include <cstddef>

#include "rules/players.h"
#include "rules/rules.h"

// Where a game set up from position text began, which the moves alone cannot tell: its
// pieces as position text and the side that moved first. Files of games from the standard
// start leave it out (`set` 0) and read exactly as before.
struct StartPosition {
    int set;        // 1: the game began here; 0: the standard start
    char light[48]; // light's squares, "13 10"; home pieces as L+1
    char dark[48];
    int turn; // the side to move there
};

// What a reader returns besides the game, for the list of saved games.
struct SaveSummary {
    char saved[32];         // the "saved" text, cut at 31 bytes, empty when absent
    int moves;              // the number of moves replayed
    int variant;            // rule-set index
    PlayerSetup players[2]; // light, dark, as read
    StartPosition start;    // the position the moves replay from
    int hints[2];           // hints each side asked for (0 when the file says none)
};

// Writing
bool save_write(const char* path, const Game& game, const PlayerSetup players[2], const char* saved,
                char* error, size_t error_size, const StartPosition* start = nullptr,
                const int* hints = nullptr); // false: error filled; start: a game set up from
                                             // text (null or unset: the standard start);
                                             // hints: each side's hints asked for, or null
char* save_print(const Game& game, const PlayerSetup players[2], const char* saved,
                 const StartPosition* start = nullptr,
                 const int* hints = nullptr); // the file's text, or null when out of memory;
                                              // free it with save_print_free
void save_print_free(char* text);

// Reading
bool save_read(const char* path, Game& game, PlayerSetup players[2], SaveSummary* summary,
               char* error, size_t error_size); // summary and error may be null
bool save_read_text(const char* text, size_t size, Game& game, PlayerSetup players[2],
                    SaveSummary* summary, char* error,
                    size_t error_size); // the same from a buffer (need not end with a zero)

// Any small file written the same way: through a temporary file of this write's own in path's
// folder, flushed to disk, renamed over path. On false the earlier file is whole, no
// temporary file is left and errno says why.
bool file_write_whole(const char* path, const char* text, size_t size);

// Pieces of the format
void move_text(int roll, int from, char out[8]);              // "3/0"; from 255 gives "0/-"
bool move_parse(const char* text, int* roll, int* from);      // false for a malformed move
int level_from_name(const char* text);                        // 0 to 3 in any letter case, else -1
void start_position_of(const Game& game, StartPosition& out); // the game's pieces as they stand,
                                                              // as a start (unset when every
                                                              // piece is waiting)
