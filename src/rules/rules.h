// The rules of the game: rule sets and their paths, the game record, legal moves and turns,
// the seeded dice, and positions given as text.
//
// A `Game` is a plain value of fixed size with no pointers: copy it with `=`, compare it with
// memcmp. Every operation takes the record it works on; nothing here has hidden state except
// the per-thread scratch copies of game_undo and perft. Illegal requests are refused by result
// (false, -1 or no effect) and leave the record unchanged. Every throw is a pure function of the
// game's seed and the move's index, so a game is fully given by rule set, seed, first side and
// its moves.
//
// Squares are numbered per side along that side's own path: 0 waiting, 1..L the path, L+1 home,
// L being the rule set's path_length. The board helpers below are constexpr and need no Game,
// so a search can keep its own compact position and still ask them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "i18n/i18n.h"

// ---- Sides and rule sets -------------------------------------------------------------------

enum Side : int32_t { SIDE_LIGHT = 0, SIDE_DARK = 1 }; // light's own row is the bottom row

struct Variant {
    const char* key;  // "royal", "masters", "twenty": save files, command line, artwork names
    const char* name; // shown to users
    int pieces;       // pieces per side
    int path_length;  // L, the number of path squares
    int columns;      // the board's width in cells
};

constexpr int VARIANT_ROYAL = 0;   // seven pieces, 14 squares
constexpr int VARIANT_MASTERS = 1; // seven pieces, 16 squares round the far end
constexpr int VARIANT_TWENTY = 2;  // five pieces, 16 squares on a board of twelve columns
constexpr int VARIANT_COUNT = 3;

inline constexpr Variant VARIANTS[VARIANT_COUNT] = {
    {"royal", N_("The Royal Game"), 7, 14, 8},
    {"masters", N_("The Long Way Round"), 7, 16, 8},
    {"twenty", N_("Twenty Squares"), 5, 16, 12},
};

constexpr int BOARD_ROWS = 3;      // row 0 top (dark's own), 1 middle, 2 bottom (light's own)
constexpr int SQUARE_SLOTS = 18;   // per-side counts: squares 0..17 (the longest L is 16)
constexpr int MAX_LEGAL = 17;      // legal_moves never lists more than L+1 squares
constexpr int MAX_MOVES = 4000;    // length of the move record; reaching it ends the game
constexpr int MAX_GIVEN = 16;      // imposed throws a game can carry
constexpr uint8_t LOST_TURN = 255; // from square of a lost turn in move_log

struct BoardCell {
    int column; // 0 at the left; -1 for a square without a cell (waiting, home, out of range)
    int row;    // 0 top, 1 middle, 2 bottom; -1 as above
};

int variant_from_key(const char* key); // 0, 1, 2 for "royal", "masters", "twenty"; else -1
constexpr BoardCell path_cell(int variant, int side, int square); // cell of a path square 1..L
constexpr bool is_rosette(int variant, int square);     // any square number; false for 0 and home
constexpr int rival_square(int variant, int square);    // rival's number of a shared square; 0 if
                                                        // the square is not shared
constexpr bool is_safe_square(int variant, int square); // shared rosette: its holder can't be taken

// ---- The game record -----------------------------------------------------------------------

struct Move {
    int32_t side;     // the side that moved
    int32_t from;     // square left; -1 for a lost turn and before anything happened
    int32_t to;       // square reached (L+1 when borne off); -1 for a lost turn
    int32_t captured; // rival's own number of the square a rival piece was sent back from; 0 none
    int32_t again;    // 1 when the move landed on a rosette and the same side throws again
};

struct LogEntry {
    uint8_t roll; // the throw, 0..4
    uint8_t from; // square the moved piece left; LOST_TURN for a lost turn
};

struct Game {
    int32_t variant;                 // index into VARIANTS
    int8_t squares[2][SQUARE_SLOTS]; // pieces per side and square; [side][0] waiting,
                                     // [side][L+1] home, higher indexes stay 0
    int32_t turn;                    // side to move
    int32_t roll;                    // throw of this turn, 0..4; -1 before the throw
    int32_t winner;                  // -1 while the game goes on, else the winning side
    Move last_move;                  // the most recent move or lost turn
    uint64_t seed;                   // every throw is drawn from it
    int32_t given_count;             // valid entries of given_throws, 0..MAX_GIVEN
    int8_t given_throws[MAX_GIVEN];  // throws imposed on moves 0, 1, 2, ...
    int32_t moves_played;            // entries in move_log, 0..MAX_MOVES
    LogEntry move_log[MAX_MOVES];    // every move and lost turn in order
    uint8_t move_sides[MAX_MOVES];   // the side that made each entry of move_log
};

static_assert(sizeof(Move) == 20);
static_assert(sizeof(LogEntry) == 2);
static_assert(offsetof(Game, squares) == 4 && offsetof(Game, turn) == 40);
static_assert(offsetof(Game, last_move) == 52 && offsetof(Game, seed) == 72);
static_assert(offsetof(Game, given_throws) == 84 && offsetof(Game, moves_played) == 100);
static_assert(offsetof(Game, move_log) == 104 && offsetof(Game, move_sides) == 8104);
static_assert(sizeof(Game) == 12104, "Game must stay a fixed-size record without padding");

// ---- Turns ---------------------------------------------------------------------------------

void game_new(Game& game, int variant, uint64_t seed); // all pieces waiting, first side by lot;
                                                       // variant must be 0..VARIANT_COUNT-1
int move_target(const Game& game, int from); // square the mover's piece on `from` reaches with
                                             // the throw, or -1 when that move is not legal
int legal_moves(const Game& game, int out[MAX_LEGAL]); // legal from squares, ascending; count
bool game_play(Game& game, int from); // move the piece on `from`, or -1 for a lost turn when
                                      // nothing is legal; false (and no change) when refused
void game_throw(Game& game);          // set roll for this turn; no effect while one is pending
                                      // or the game is over
void game_undo(Game& game, int k,
               const Game* start = nullptr);  // take back the last k entries of the record,
                                              // leaving the throw of the first undone move set;
                                              // replays from start (pieces and side to move,
                                              // no moves), null: the standard start; no effect
                                              // when the record does not lead from there here
int progress_sum(const Game& game, int side); // sum of square numbers of the side's pieces
                                              // (home counts L+1); decides the move limit
uint64_t perft(const Game& game, int depth);  // leaf count of every throw (0..4, one branch each,
                                              // unless already thrown) and legal move or lost
                                              // turn, to `depth` turns; a won game is one leaf

// ---- Random stream and dice ----------------------------------------------------------------

struct Rng {
    uint32_t s0, s1, s2, s3; // xoshiro128** state, never all zero once seeded
};

void rng_seed(Rng& rng, uint64_t x);      // state from two SplitMix64 outputs of x
uint32_t rng_next(Rng& rng);              // next 32-bit output
uint32_t rng_below(Rng& rng, uint32_t n); // in [0, n) by multiply and shift; 0 when n is 0 or 1
float rng_unit(Rng& rng);                 // in [0, 1), 24 bits
int throw_for_move(uint64_t seed, int n); // throw 0..4 drawn for move index n of a game
int lot_first_side(uint64_t seed);        // side that begins a new game with this seed
void dice_faces(const Game& game, int out[4]); // 1 where die i shows its marked tip, else 0
void throw_faces(uint64_t seed, int n, int roll,
                 int out[4]); // the same for `roll` thrown for move index n: a spent throw's dice

// ---- Positions from text -------------------------------------------------------------------

bool game_setup(Game& game, int variant, const char* light, const char* dark, int side,
                const char* throws); // seed 1, given side to move; light/dark list squares
                                     // ("13 10"), throws' digits 0..4 are imposed (at most
                                     // 16); false when the position is impossible, and the
                                     // game must not be used then

// ---- Inline definitions of the board helpers -----------------------------------------------

constexpr bool is_rosette(int variant, int square) {
    if (square == 4 || square == 8) return true;
    if (variant == VARIANT_ROYAL) return square == 14;
    return square == 12 || square == 16;
}

constexpr int rival_square(int variant, int square) {
    if (variant < 0 || variant >= VARIANT_COUNT) return 0;
    if (square < 5 || square > VARIANTS[variant].path_length) return 0;
    if (variant == VARIANT_ROYAL && square > 12) return 0;
    if (variant == VARIANT_MASTERS && square >= 12) return 28 - square;
    return square;
}

constexpr bool is_safe_square(int variant, int square) {
    return rival_square(variant, square) != 0 && is_rosette(variant, square);
}

constexpr BoardCell path_cell(int variant, int side, int square) {
    if (variant < 0 || variant >= VARIANT_COUNT || side < 0 || side > 1 || square < 1 ||
        square > VARIANTS[variant].path_length)
        return {-1, -1};
    const int own = side == SIDE_LIGHT ? 2 : 0;
    const int rival = 2 - own;
    if (square <= 4) return {4 - square, own};
    if (variant == VARIANT_ROYAL) {
        if (square <= 12) return {square - 5, 1};
        return {20 - square, own};
    }
    if (variant == VARIANT_MASTERS) {
        if (square <= 11) return {square - 5, 1};
        switch (square) {
        case 12:
            return {6, own};
        case 13:
            return {7, own};
        case 14:
            return {7, 1};
        case 15:
            return {7, rival};
        default:
            return {6, rival};
        }
    }
    return {square - 5, 1};
}
