// The computer player: the valuation of positions and the choice of a move at each level.
//
// Values are chances of winning in [0, 1], always for a named side; 1 - v is the rival's.
// `evaluate` is a logistic sum over per-square weights; `choose_move` is an expectimax over
// moves and throws with a transposition table, a deadline and a cancel flag, deepening step by
// step at the strongest level and blurred with seeded noise at the two weakest. Every value,
// node count and choice is a pure function of the game, the level and the seed (the clock and
// the cancel flag only decide where a search stops), and all arithmetic is 32-bit float in a
// fixed order: this library is built with -ffp-contract=off so no compiler fuses it.
// The search runs on a compact position of its own; the functions below that take a
// `Position` are the same search seen through the plain 2 x 18 layout. choose_move only reads
// its Game and may run on any thread; the cancel flag is a plain int that the search loads
// atomically (the `value` of an SDL_AtomicInt, or any int written with atomic stores).
#pragma once

#include <cstdint>
#include <cstdio>

#include "rules/players.h"
#include "rules/rules.h"

// ---- Levels --------------------------------------------------------------------------------

struct Level {
    const char* name; // its LEVEL_NAMES entry: shown and saved
    int depth;        // throws looked ahead after the move being judged
    double seconds;   // time budget of one choice
    float noise;      // half-width of the uniform noise added to each move's value
};

// Perfect plays by a table (screens/play); asked to search, where it has none, it is Expert.
inline constexpr Level LEVELS[LEVEL_COUNT] = {
    {LEVEL_NAMES[0], 0, 0.5, 0.06f},  // Easy
    {LEVEL_NAMES[1], 0, 0.5, 0.015f}, // Medium
    {LEVEL_NAMES[2], 1, 1.0, 0.0f},   // Hard
    {LEVEL_NAMES[3], 12, 2.0, 0.0f},  // Expert
    {LEVEL_NAMES[4], 12, 2.0, 0.0f},  // Perfect: Expert's search
};

inline constexpr float THROW_ODDS[5] = {0.0625f, 0.25f, 0.375f, 0.25f, 0.0625f}; // 0..4 tips

// ---- Positions and their value -------------------------------------------------------------

struct Position {
    int8_t squares[2][SQUARE_SLOTS]; // as Game::squares: [side][0] waiting, 1..L path, L+1 home
};

extern const float EVAL_WEIGHTS[VARIANT_COUNT][SQUARE_SLOTS]; // per square 0..17; 0..L+1 read
extern const float EVAL_THROW[VARIANT_COUNT];                 // worth of being the side to throw

Position position_of(const Game& game);                   // the piece counts of a game
float evaluate(int variant, const Position& p, int side); // chance that `side`, about to throw,
                                                          // wins; in (0, 1)
float evaluate_with(const float weights[SQUARE_SLOTS], float throw_term, int variant,
                    const Position& p, int side); // the same with another weight row

struct TrainedRow {
    float weights[SQUARE_SLOTS]; // learnt row, waiting pile shifted to 0; 0 above L+1
    float throw_term;            // learnt worth of the throw
};
TrainedRow train_weights(int variant, int games, uint64_t seed,
                         FILE* out); // self-play learning; prints the row as table source to
                                     // `out` (may be null)

// ---- The search ----------------------------------------------------------------------------

struct TableEntry {
    uint64_t key; // position_key; 0 never matches
    float value;  // chance_value for the key's side
    int32_t depth;
};

constexpr int TABLE_BITS = 18;
constexpr uint32_t TABLE_SLOTS = 1u << TABLE_BITS; // always-replace, golden-ratio slot
// A shared table's word keeps the bits of a key's hash that its slot does not give, 22 at most.
constexpr int SHARED_MIN_BITS = 18;
constexpr int SHARED_MAX_BITS = 30;
constexpr uint32_t SHARED_STAMPS = 64; // a word's stamp is 6 bits; 0 marks it empty
// Expert on its clock keeps its entries of depth 2 and more apart, in a larger table of 2^bits
// buckets of two: the deeper entry stays, the newest takes the other place. Values do not
// depend on the table, only node counts do.
constexpr int DEEP_TABLE_BITS = 20;

// A hook the search calls every so often (Search.yield); null `call`: none.
struct SearchYield {
    double (*call)(void* data); // returns the seconds it kept the search waiting
    void* data;
};

// Ways to value leaves, narrowest first: SIMD128 is WebAssembly's, AVX2 and AVX-512 x86's.
enum LeafPath { LEAF_PORTABLE, LEAF_SIMD128, LEAF_AVX2, LEAF_AVX512 };

struct Search {
    int32_t variant;               // rule-set index
    int32_t L;                     // path_length
    int32_t pieces;                // pieces per side
    uint8_t rival[SQUARE_SLOTS];   // rival_square of 1..L, 0 when private
    uint8_t rosette[SQUARE_SLOTS]; // is_rosette of 1..L
    const int* cancel;             // caller's flag, read atomically; may be null
    double deadline;               // steady-clock seconds at which to give up
    uint64_t nodes;                // chance_value calls so far
    int32_t aborted;               // set once given up; later values are discarded
    TableEntry* table;             // TABLE_SLOTS entries, zero-filled; may be null (no table)
    const float* weights;          // evaluation row (the built-in one unless training)
    float throw_term;              // evaluation's worth of the throw
    uint64_t aborted_at;           // nodes when aborted was set, 0 if never
    int32_t table_shift;           // 64 - the table's slot bits
    int32_t table_buckets;         // 1: buckets of two, deepest kept (table_shift counts
                                   // buckets); 0: one always-replaced entry a slot
    TableEntry* shallow;           // with buckets: TABLE_SLOTS always-replaced entries for
                                   // depth 1, small enough to stay in the cache
    // AVX-512 path: square i's term of the evaluation by four bits, its two ("valued side
    // there", "rival there") the low or the high pair; filled from `weights` at each search
    // call.
    float leaf_terms[SQUARE_SLOTS][16];
    // When set, the search counts nodes and keeps only the keys and depths it would store, in
    // these TABLE_SLOTS words (the key, the depth above bit 40), zero-filled at the start: the
    // same probes and counts as with `table`; every value it returns is 0.
    uint64_t* count_words;
    // A table that searchers on several threads share, in place of `table`: an entry is one
    // word, read and written whole. Depth 1 in 2^shared_bits words, deeper in 2^shared_deep_bits
    // buckets of two after them; null when not in use.
    uint64_t* shared;
    int32_t shared_bits;
    int32_t shared_deep_bits;
    uint32_t shared_stamp; // the words of this call carry it: 1..SHARED_STAMPS - 1
    // Called, when set, where the flag is read (some thousands of nodes apart), on the
    // searching thread: the caller's turn between slices of a search it runs cooperatively.
    // It returns the seconds it held the search, which the deadline does not count.
    SearchYield yield;
    double held; // seconds the hook has held the search so far
};

void search_init(Search& search, int variant, TableEntry* table, const int* cancel,
                 double deadline); // fill a record for a rule set; built-in weights
void search_deep_table(Search& search, TableEntry* shallow, TableEntry* deep,
                       int bits); // depth 1 in `shallow` (TABLE_SLOTS entries), deeper in
                                  // `deep`: 2^bits buckets of two, the deeper entry kept
void search_shared_table(Search& search, uint64_t* words, int bits, int deep_bits,
                         uint32_t stamp); // `words` as the shared table: depth 1 in 2^bits
                                          // words, deeper in 2^deep_bits buckets of two, both
                                          // bits from SHARED_MIN_BITS to SHARED_MAX_BITS
size_t shared_table_words(int bits, int deep_bits); // the words such a table takes
double search_clock();                              // the deadline's clock, in seconds
double search_time(const Search& search); // search_clock less the seconds the hook held it

int search_move(const Search& search, const Position& p, int side, int from, int roll,
                Position& out); // square reached by the side's piece on `from`, with `out`
                                // the position after the move; -1 when not legal
float after_move_value(Search& search, const Position& p, int side, int to,
                       int depth); // value for `side` just after it moved a piece to `to`
float chance_value(Search& search, const Position& p, int side,
                   int depth); // value for `side` about to throw, `depth` throws ahead
uint64_t position_key(const Position& p, int side, int L); // exact key of a position and side
LeafPath search_leaf_path(LeafPath want); // value leaves with `want`, or the widest path
                                          // below it that the CPU has (by default the widest
                                          // of all); the same values on every path; returns
                                          // the path now used; call only while nothing
                                          // searches
bool search_wide_exp_agrees(float from, float to,
                            uint32_t step); // whether the exponentials of the vector paths
                                            // the CPU has equal expf on every step-th float
                                            // of [from, to]; false without AVX2 and FMA
                                            // (or, in WebAssembly, without SIMD128)

// ---- Threads -------------------------------------------------------------------------------

int usable_cores(); // cores this thread may run on: its CPU affinity on Linux (as taskset or a
                    // container sets it; threads it starts inherit it), the machine's count
                    // elsewhere; at least 1
int threads_for(int wanted, int cores); // searching threads for a wish of `wanted` on `cores`
                                        // usable cores: every core for 0, else the fewer of
                                        // the two; from 1 to 64

// ---- Choosing a move -----------------------------------------------------------------------

struct SearchTrace {
    int count;              // legal moves
    int from[MAX_LEGAL];    // their from squares, ascending
    float value[MAX_LEGAL]; // values of the last finished pass, before noise
    int depth;              // depth of the last finished pass, -1 when none finished
    int choice;             // the square returned
    uint64_t nodes;         // chance_value calls of the whole choice
    uint64_t aborted_at;    // node count at which the search gave up, 0 if it did not
    double seconds;         // time taken
    int threads;            // searching threads, the caller's included
    int skipped;            // 1: the next pass was not started, foreseen not to finish
    double foreseen;        // then: the seconds it was foreseen to take
    double saved;           // then: the seconds of the budget left unused
};

struct ChooseOptions {
    bool use_clock;         // the level's time budget; without it, runs to the level's depth
    int max_depth;          // 1 or more: no deeper pass than this
    int threads;            // searching threads for Expert, the caller's included; 0: one a usable
                            // core (usable_cores)
    bool skip_hopeless;     // with the clock: start no pass foreseen not to finish in time
    int table_bits;         // Expert's split table of 2^n buckets when n > 0; 0: the split table
                            // of DEEP_TABLE_BITS on the clock, else one small table (the node
                            // counts of the plain recursion)
    bool pipeline;          // one searcher with the one small table and no clock, Expert: a
                            // second thread values the last pass while the caller's counts the
                            // passes, then helps it; the same values and node counts
    SearchYield yield = {}; // the hook of a search run in slices: then the caller's thread alone
                            // searches (threads and pipeline ignored) and the time the hook holds
                            // it is not counted against the level's budget
};

int choose_move(const Game& game, int level, uint64_t seed, const int* cancel,
                int threads); // from square for game's turn and roll, -1 when nothing is
                              // legal; level clamped to 0..3; cancel may be null; Expert on
                              // threads_for(threads, usable_cores()) threads, no hopeless
                              // pass begun
int choose_move_with(const Game& game, int level, uint64_t seed, const int* cancel,
                     const ChooseOptions& options,
                     SearchTrace* trace); // the same search with its options: a finished
                                          // pass gives the same values and choice on any
                                          // number of threads (node counts differ above one);
                                          // helper threads end before it returns
int choose_move_traced(const Game& game, int level, uint64_t seed, const int* cancel,
                       bool use_clock, int max_depth,
                       SearchTrace* trace); // the same search; without the clock it runs to
                                            // the level's depth, or to max_depth when that is
                                            // 1 or more and lower; trace may be null;
                                            // one thread, every pass begun

// ---- Bench ---------------------------------------------------------------------------------

struct BenchPosition {
    int variant;
    const char* light; // squares of light's pieces, as game_setup reads them
    const char* dark;  // squares of dark's pieces
    int turn;          // side to move
    int roll;          // its throw, 1..4
    const char* label; // kind of position
};

extern const BenchPosition BENCH_POSITIONS[]; // fixed positions of every rule set
extern const int BENCH_POSITION_COUNT;
bool bench_game(const BenchPosition& b, Game& out); // set the position up with its throw made
