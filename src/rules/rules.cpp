#include "rules/rules.h"

#include <cassert>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t SPLITMIX_GAMMA = 0x9e3779b97f4a7c15ull;   // SplitMix64's step
constexpr uint64_t THROW_INDEX_MULT = 0xd1342543de82ef95ull; // spreads move indexes over seeds
constexpr uint64_t LOT_SALT = 0x9ffa69b89c6267b5ull;         // keeps the lot apart from throw 0

constexpr uint64_t splitmix_mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

constexpr uint32_t rotl32(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

// The output that throw_for_move counts, kept apart so dice_faces shows the same dice.
uint32_t throw_bits(uint64_t seed, int n) {
    Rng rng;
    rng_seed(rng, uint64_t(uint32_t(n)) * THROW_INDEX_MULT ^ seed);
    return rng_next(rng);
}

// rival_square and the safe shared rosettes laid out per rule set for the move generator.
struct SquareTable {
    uint8_t rival[SQUARE_SLOTS];
    bool safe[SQUARE_SLOTS];
};

constexpr SquareTable square_table(int variant) {
    SquareTable table{};
    for (int q = 0; q < SQUARE_SLOTS; ++q) {
        table.rival[q] = uint8_t(rival_square(variant, q));
        table.safe[q] = is_safe_square(variant, q);
    }
    return table;
}

constexpr SquareTable SQUARES[VARIANT_COUNT] = {square_table(0), square_table(1), square_table(2)};

void append_record(Game& game, int from) {
    const int i = game.moves_played;
    assert(i < MAX_MOVES);
    game.move_log[i].roll = uint8_t(game.roll);
    game.move_log[i].from = from < 0 ? LOST_TURN : uint8_t(from);
    game.move_sides[i] = uint8_t(game.turn);
    game.moves_played = i + 1;
}

void check_move_limit(Game& game) {
    if (game.moves_played < MAX_MOVES || game.winner >= 0) return;
    // Equal sums go to light.
    game.winner =
        progress_sum(game, SIDE_DARK) > progress_sum(game, SIDE_LIGHT) ? SIDE_DARK : SIDE_LIGHT;
    game.roll = -1;
}

// Reads one side's squares into a game whose pieces all wait; false at the first bad number.
bool place_side(Game& game, int side, const char* text) {
    if (text == nullptr) return true;
    const int variant = game.variant;
    const int length = VARIANTS[variant].path_length;
    const char* p = text;
    for (;;) {
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p == '\0') return true;
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p || value < 1) return false;
        if (value > length + 1) return false;
        if (game.squares[side][0] == 0) return false;
        const int square = int(value);
        if (square <= length) {
            if (game.squares[side][square] != 0) return false;
            const int q = rival_square(variant, square);
            if (side == SIDE_DARK && q != 0 && game.squares[SIDE_LIGHT][q] != 0) return false;
        }
        game.squares[side][0] -= 1;
        game.squares[side][square] += 1;
        p = end;
    }
}

// Plays the first m entries of record's log from `start` (a fresh game of its rule set, its
// first mover to move, when null), then sets the throw of entry m when there is one; false
// when an entry is refused. The seed and imposed throws are the record's either way.
bool replay(Game& game, const Game& record, int m, const Game* start) {
    if (start) {
        if (start->variant != record.variant || start->moves_played != 0) return false;
        game = *start;
    } else {
        game_new(game, record.variant, record.seed);
        game.turn = record.move_sides[0];
    }
    game.seed = record.seed;
    game.given_count = record.given_count;
    std::memcpy(game.given_throws, record.given_throws, sizeof game.given_throws);
    for (int i = 0; i < m; ++i) {
        game.roll = record.move_log[i].roll;
        const int from = record.move_log[i].from == LOST_TURN ? -1 : record.move_log[i].from;
        if (!game_play(game, from)) return false;
    }
    if (m < record.moves_played) game.roll = record.move_log[m].roll;
    return true;
}

uint64_t perft_walk(Game& game, int depth) {
    if (depth == 0 || game.winner >= 0) return 1;
    // Only the head of the record changes state; entries past moves_played are never read, so
    // restoring the head undoes a move without copying the whole log.
    constexpr size_t HEAD = offsetof(Game, move_log);
    unsigned char saved[HEAD];
    std::memcpy(saved, &game, HEAD);
    const int first_roll = game.roll >= 0 ? game.roll : 0;
    const int last_roll = game.roll >= 0 ? game.roll : 4;
    uint64_t total = 0;
    for (int t = first_roll; t <= last_roll; ++t) {
        game.roll = t;
        int moves[MAX_LEGAL];
        const int count = legal_moves(game, moves);
        if (count == 0) {
            game_play(game, -1);
            total += perft_walk(game, depth - 1);
            std::memcpy(&game, saved, HEAD);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            game_play(game, moves[i]);
            total += perft_walk(game, depth - 1);
            std::memcpy(&game, saved, HEAD);
            game.roll = t;
        }
    }
    std::memcpy(&game, saved, HEAD);
    return total;
}

} // namespace

// ---- Rule sets -----------------------------------------------------------------------------

int variant_from_key(const char* key) {
    if (key == nullptr) return -1;
    for (int v = 0; v < VARIANT_COUNT; ++v)
        if (std::strcmp(key, VARIANTS[v].key) == 0) return v;
    return -1;
}

// ---- Random stream and dice ----------------------------------------------------------------

void rng_seed(Rng& rng, uint64_t x) {
    const uint64_t a = splitmix_mix(x + SPLITMIX_GAMMA);
    const uint64_t b = splitmix_mix(x + 2 * SPLITMIX_GAMMA);
    rng.s0 = uint32_t(a);
    rng.s1 = uint32_t(a >> 32);
    rng.s2 = uint32_t(b);
    rng.s3 = uint32_t(b >> 32) | 1u;
}

uint32_t rng_next(Rng& rng) {
    const uint32_t result = rotl32(rng.s1 * 5, 7) * 9;
    const uint32_t t = rng.s1 << 9;
    rng.s2 ^= rng.s0;
    rng.s3 ^= rng.s1;
    rng.s1 ^= rng.s2;
    rng.s0 ^= rng.s3;
    rng.s2 ^= t;
    rng.s3 = rotl32(rng.s3, 11);
    return result;
}

uint32_t rng_below(Rng& rng, uint32_t n) {
    return uint32_t((uint64_t(rng_next(rng)) * n) >> 32);
}

float rng_unit(Rng& rng) {
    return float(rng_next(rng) >> 8) * (1.0f / 16777216.0f);
}

int throw_for_move(uint64_t seed, int n) {
    return __builtin_popcount(throw_bits(seed, n) & 15u);
}

int lot_first_side(uint64_t seed) {
    Rng rng;
    rng_seed(rng, seed ^ LOT_SALT);
    return int(rng_next(rng) & 1u);
}

void throw_faces(uint64_t seed, int n, int roll, int out[4]) {
    const uint32_t bits = throw_bits(seed, n);
    const bool drawn = __builtin_popcount(bits & 15u) == roll;
    for (int i = 0; i < 4; ++i) out[i] = drawn ? int((bits >> i) & 1u) : int(i < roll);
}

void dice_faces(const Game& game, int out[4]) {
    throw_faces(game.seed, game.moves_played, game.roll, out);
}

void game_throw(Game& game) {
    if (game.roll >= 0 || game.winner >= 0) return;
    const int n = game.moves_played;
    game.roll = n < game.given_count ? game.given_throws[n] : throw_for_move(game.seed, n);
}

// ---- Turns ---------------------------------------------------------------------------------

void game_new(Game& game, int variant, uint64_t seed) {
    assert(variant >= 0 && variant < VARIANT_COUNT);
    // The whole record, log included, is cleared so that equal games compare equal bytewise.
    std::memset(&game, 0, sizeof game);
    game.variant = variant;
    game.squares[SIDE_LIGHT][0] = int8_t(VARIANTS[variant].pieces);
    game.squares[SIDE_DARK][0] = int8_t(VARIANTS[variant].pieces);
    game.seed = seed;
    game.turn = lot_first_side(seed);
    game.roll = -1;
    game.winner = -1;
    game.last_move.from = -1;
}

int move_target(const Game& game, int from) {
    const int t = game.roll;
    const int length = VARIANTS[game.variant].path_length;
    if (t <= 0 || game.winner >= 0 || from < 0 || from > length) return -1;
    const int8_t* own = game.squares[game.turn];
    if (own[from] == 0) return -1;
    const int to = from + t;
    if (to > length + 1) return -1;
    if (to == length + 1) return to;
    if (own[to] != 0) return -1;
    const int8_t* rival = game.squares[1 - game.turn];
    if (SQUARES[game.variant].safe[to] && rival[SQUARES[game.variant].rival[to]] != 0) return -1;
    return to;
}

int legal_moves(const Game& game, int out[MAX_LEGAL]) {
    const int t = game.roll;
    if (t <= 0 || game.winner >= 0) return 0;
    const int length = VARIANTS[game.variant].path_length;
    const SquareTable& table = SQUARES[game.variant];
    const int8_t* own = game.squares[game.turn];
    const int8_t* rival = game.squares[1 - game.turn];
    int count = 0;
    // Ascending from squares; once a piece would overshoot home every later one does too.
    for (int from = 0, to = t; from <= length && to <= length + 1; ++from, ++to) {
        if (own[from] == 0) continue;
        if (to <= length && (own[to] != 0 || (table.safe[to] && rival[table.rival[to]] != 0)))
            continue;
        out[count++] = from;
    }
    return count;
}

bool game_play(Game& game, int from) {
    if (game.roll < 0 || game.winner >= 0 || game.moves_played >= MAX_MOVES) return false;
    const int s = game.turn;
    const int r = 1 - s;
    if (from == -1) {
        int moves[MAX_LEGAL];
        if (legal_moves(game, moves) != 0) return false;
        game.last_move = Move{s, -1, -1, 0, 0};
        append_record(game, -1);
        game.roll = -1;
        game.turn = r;
        check_move_limit(game);
        return true;
    }
    const int to = move_target(game, from);
    if (to < 0) return false;
    const int v = game.variant;
    game.last_move = Move{s, from, to, 0, 0};
    game.squares[s][from] -= 1;
    game.squares[s][to] += 1;
    if (const int q = SQUARES[v].rival[to]; q != 0) {
        if (game.squares[r][q] != 0) {
            game.squares[r][q] -= 1;
            game.squares[r][0] += 1;
            game.last_move.captured = q;
        }
    }
    const int home = VARIANTS[v].path_length + 1;
    game.last_move.again = to != home && is_rosette(v, to) ? 1 : 0;
    if (game.squares[s][home] == VARIANTS[v].pieces) game.winner = s;
    append_record(game, from);
    game.roll = -1;
    if (!game.last_move.again || game.winner >= 0) game.turn = r;
    check_move_limit(game);
    return true;
}

int progress_sum(const Game& game, int side) {
    const int home = VARIANTS[game.variant].path_length + 1;
    int sum = 0;
    for (int square = 1; square <= home; ++square) sum += game.squares[side][square] * square;
    return sum;
}

void game_undo(Game& game, int k, const Game* start) {
    if (k <= 0 || k > game.moves_played) return;
    thread_local Game record;
    thread_local Game check;
    record = game;
    // Undo replays from where the game began. A record that does not lead from there to this
    // very game (a position set up from text, undone from the standard start) would come out
    // as some other game: leave it alone. The last move counts too, since taking a set-up
    // piece ends on the same squares as not meeting it.
    if (!replay(check, record, record.moves_played, start) ||
        std::memcmp(check.squares, record.squares, sizeof check.squares) != 0 ||
        check.turn != record.turn || check.winner != record.winner ||
        std::memcmp(&check.last_move, &record.last_move, sizeof check.last_move) != 0)
        return;
    replay(game, record, record.moves_played - k, start);
}

uint64_t perft(const Game& game, int depth) {
    thread_local Game work;
    work = game;
    return perft_walk(work, depth);
}

// ---- Positions from text -------------------------------------------------------------------

bool game_setup(Game& game, int variant, const char* light, const char* dark, int side,
                const char* throws) {
    if (variant < 0 || variant >= VARIANT_COUNT || side < 0 || side > 1) return false;
    game_new(game, variant, 1);
    game.turn = side;
    if (!place_side(game, SIDE_LIGHT, light)) return false;
    if (!place_side(game, SIDE_DARK, dark)) return false;
    for (const char* p = throws; p != nullptr && *p != '\0'; ++p) {
        if (*p < '0' || *p > '4' || game.given_count >= MAX_GIVEN) continue;
        game.given_throws[game.given_count++] = int8_t(*p - '0');
    }
    return true;
}
