// Perfect play: every position of a rule set, with the side to move before its throw, ranked
// into a dense index, and the mover's exact chance of winning under best play by both sides.
//
// A `Spot` is a position seen from the side to move: side 0 is always the mover, so a table
// holds one value per spot and serves both colours. Each side's pieces on the path are a bit
// mask in that side's own square numbering, which makes handing the turn over a plain swap.
// Positions fall into layers by the two home counts, which never go down; a layer is solved
// together with its mirror (the same counts, the other side to move) once every fuller layer
// is done. Nothing here keeps hidden state; a `SolveIndex` and a table are plain values.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/rules.h"

// ---- Positions seen from the mover ---------------------------------------------------------

struct Spot {
    uint32_t path[2]; // bit q set: that side has a piece on its own square q (1..L)
    int32_t home[2];  // pieces borne off; below the rule set's pieces in every ranked spot
};

inline constexpr double SOLVE_ODDS[5] = {1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0};

Spot spot_of(const Game& game); // the game's position, its side to move as side 0
Spot spot_swap(const Spot& s);  // the same position with the other side to move

struct SpotMove {
    Spot after; // position after the move, the mover still side 0
    bool won;   // the mover's last piece came home
    bool again; // landed on a rosette: the mover throws again
};
bool spot_move(int variant, const Spot& s, int from, int roll,
               SpotMove& out); // the mover's piece on `from` (0 waiting) with the throw;
                               // false when that move is not legal

// ---- The index -----------------------------------------------------------------------------

struct SolveGroup {
    uint64_t start;             // first index of the group
    int8_t home[2];             // the layer
    int8_t shared[2], priv[2];  // pieces of each side on shared and private squares
    uint64_t size_rival_shared; // ways to place the rival's shared pieces in the free cells
    uint64_t size_mover_priv;   // ways to place the mover's private pieces
    uint64_t size_rival_priv;   // ways to place the rival's private pieces
};

struct SolveIndex {
    int variant, L, pieces;
    int n_private, n_shared; // squares per side of each kind
    uint8_t private_squares[SQUARE_SLOTS];
    uint8_t shared_squares[SQUARE_SLOTS]; // in the mover's numbering
    uint8_t shared_rival[SQUARE_SLOTS];   // the same cells in the rival's numbering
    uint64_t count;                       // positions of the whole table
    std::vector<SolveGroup> groups;       // in index order
    std::vector<uint32_t> group_of;       // [h0][h1][a][b][p][q] -> group number, or ~0u
    std::vector<uint64_t> layer_start;    // [h0 * pieces + h1] -> first index of the layer
    std::vector<uint64_t> layer_end;
};

bool solve_index_init(SolveIndex& index, int variant);      // false for an unknown rule set
uint64_t spot_rank(const SolveIndex& index, const Spot& s); // dense index of a legal spot
Spot spot_unrank(const SolveIndex& index, uint64_t i);      // inverse of spot_rank
bool spot_valid(const SolveIndex& index, const Spot& s);    // counts in range, no two pieces of a
                                                            // cell, home below the piece count

// Layers are numbered by their position in the index; a pair is a layer and its mirror,
// stored next to each other, solved in the order listed (fullest first).
struct LayerPair {
    int home_a, home_b; // home_a <= home_b; (a, b) and (b, a)
    uint64_t start, end;
};
std::vector<LayerPair> solve_pairs(const SolveIndex& index);

// ---- Values --------------------------------------------------------------------------------

// The value of a spot from the values of the positions it can reach: the average over the
// throws of the best move (1 for a win, the spot's own value after a rosette, else one minus
// the rival's), a throw of 0 or without a move passing the turn. `value` gives a stored value
// by index. `best` (may be null) receives the chosen from square per throw, -1 for a pass.
double spot_backup(const SolveIndex& index, const Spot& s,
                   const std::function<double(uint64_t)>& value, int best[5]);

struct SolveReport {
    int home_a, home_b;
    uint64_t positions;
    int sweeps;
    double seconds;       // the whole pair's
    double build_seconds; // of that, working out its order and moves
    uint64_t moves;       // moves that stay in the pair, stored for the sweeps
};

// How far a solve has come, heard a few times a second at most.
struct SolveProgress {
    int home_a, home_b;  // the pair being solved
    double share;        // of the whole work, 0..1 (by positions, weighted by their cost)
    double seconds;      // since the solve began
    double seconds_left; // estimate; negative while there is too little to go on
};

// Solves every pair whose home counts are both at least `min_home` (0: the whole table),
// into `table` (resized to index.count; layers left out stay 0), on `threads` threads, each
// pair until its values are within `tolerance` of the fixed point; `done` (may be null)
// hears of each pair as it is finished, `progress` (may be null) of the way there. Returns
// false, with `table` incomplete, when `cancel` (may be null) became true before the end.
// While `hold` (may be null) is true the solving threads finish the short chunk they are on
// (a few ms of work) and sleep, still answering `cancel`, until it is false again.
bool solve_table(const SolveIndex& index, std::vector<float>& table, int min_home, int threads,
                 double tolerance, const std::function<void(const SolveReport&)>& done,
                 const std::function<void(const SolveProgress&)>& progress = {},
                 const std::atomic<bool>* cancel = nullptr,
                 const std::atomic<bool>* hold = nullptr);

uint64_t solve_peak_bytes(const SolveIndex& index); // memory a whole solve needs at most
double solve_seconds_estimate(const SolveIndex& index,
                              int threads); // of a whole solve, on a machine like ours

// Value of the move (from, roll) for the mover of `s` by the table; -1 when not legal.
double move_value(const SolveIndex& index, const std::vector<float>& table, const Spot& s, int from,
                  int roll);

// ---- Table files ---------------------------------------------------------------------------

constexpr uint32_t TABLE_FORMAT_FLOAT = 1; // a float a position (older files, still read)
constexpr uint32_t TABLE_FORMAT = 2;       // 16-bit fixed point, what is written now

// The 16-bit value of a win chance, and back: error at most 2^-17 anywhere in [0, 1].
uint16_t table_fixed(double value);
double table_unfixed(uint16_t fixed);

// The file name of a rule set's table in a folder of tables: "perfect-KEY.table".
bool table_file_name(int variant, char* out, size_t out_size);

// Written whole or not at all, through a temporary file beside `path` that is read back and
// verified before it takes the name; then the stamp "<path>.stamp" records the verification.
bool table_write(const char* path, const SolveIndex& index, const std::vector<float>& table,
                 uint32_t format = TABLE_FORMAT); // false when the file cannot be written whole
bool table_read(const char* path, SolveIndex& index, std::vector<float>& table, char* error,
                int error_size,
                uint32_t* format = nullptr); // either format, always verified; checks rule set,
                                             // count, format, size and checksum; the message
                                             // says what was wrong; `format` (may be null)
                                             // receives the file's
uint64_t table_checksum(const float* values, uint64_t count);          // of format 1's values
uint64_t table_checksum_fixed(const uint16_t* values, uint64_t count); // of format 2's values

// A table ready for reading: mapped from a file (format 1 or 2), or over values in memory.
// Plain data: copying it copies the pointers; close the one that opened it.
struct TableView {
    SolveIndex index;
    const uint16_t* fixed = nullptr; // format 2
    const float* floats = nullptr;   // format 1, or values in memory
    void* map = nullptr;             // the mapping, or null
    size_t map_bytes = 0;
};
// Opens and maps a table; `variant` -1 takes any rule set. A file cut short, of another rule
// set or version, or whose checksum fails is refused with a message saying which. The
// checksum is verified once after the file is written and a stamp beside it records that;
// later opens trust the stamp while the file's size, time and checksum field match it; an
// open without a matching stamp verifies the whole file once and writes the stamp.
bool table_open(const char* path, int variant, TableView& out, char* error,
                int error_size); // false, the view left empty, when refused
void table_view_of(TableView& out, const SolveIndex& index,
                   const float* values); // a view of values in memory (nothing to close)
void table_close(TableView& view);       // unmaps an opened file; the view becomes empty
bool table_ready(const TableView& view); // holds values
double table_value(const TableView& view, uint64_t i); // the value of position i

// Value of the move (from, roll) for the mover of `s` by the view; -1 when not legal.
double view_move_value(const TableView& view, const Spot& s, int from, int roll);

// ---- Perfect play --------------------------------------------------------------------------

int perfect_move(const SolveIndex& index, const std::vector<float>& table,
                 const Game& game); // the from square of the best move for the game's turn
                                    // and throw (the lowest of equals), -1 when none is legal
int perfect_move(const TableView& view, const Game& game); // the same, by a view
