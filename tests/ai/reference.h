// A plain transcription of the evaluation and the search, slow and obvious, for the tests to
// hold the library's fast search against: the same values, node counts and choices.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ai/ai.h"
#include "rules/rules.h"

namespace ref {

// Adds in ascending square order from the throw term, because float sums depend on order and the
// tests compare bit for bit. Either side s is credited with the throw: with one light piece home
// in Royal, x is 0.081 + 0.724 for light but 0.081 - 0.724 for dark.
inline float evaluate(const float* w, float throw_term, int variant, const Position& p, int s) {
    const int r = 1 - s;
    const int L = VARIANTS[variant].path_length;
    float x = throw_term;
    for (int i = 0; i <= L + 1; ++i) x = x + float(p.squares[s][i] - p.squares[r][i]) * w[i];
    return 1.0f / (1.0f + expf(-x));
}

// chance and after_move call each other: chance averages over the throws, taking the best reply to
// each, and after_move values a position just reached. Both return the winning chance of side s,
// so the other side's value is turned round with 1 - value.
struct Search {
    int variant = 0, L = 0, pieces = 0;
    uint8_t rival[18] = {}, rosette[18] = {};
    const int* cancel = nullptr;
    uint64_t nodes = 0;
    int aborted = 0;
    uint64_t aborted_at = 0;
    bool use_table = true;
    std::vector<TableEntry> table;

    explicit Search(int v, bool with_table = true) : variant(v), use_table(with_table) {
        L = VARIANTS[v].path_length;
        pieces = VARIANTS[v].pieces;
        for (int i = 1; i <= L; ++i) {
            rival[i] = uint8_t(rival_square(v, i));
            rosette[i] = is_rosette(v, i);
        }
        if (use_table) table.assign(TABLE_SLOTS, TableEntry{});
    }

    // Returns the square reached, or -1 with out untouched. Home, at L + 1, can hold many pieces
    // and skips the occupancy tests, but must be hit exactly: in Royal, where L is 14, a 3 takes
    // 12 home to 15 and leaves 13 stuck.
    int search_move(const Position& P, int s, int from, int t, Position& out) const {
        const int r = 1 - s;
        if (P.squares[s][from] == 0) return -1;
        const int to = from + t;
        if (to > L + 1) return -1;
        if (to <= L) {
            if (P.squares[s][to] != 0) return -1;
            const int q = rival[to];
            if (q != 0 && P.squares[r][q] != 0) {
                if (rosette[to]) return -1;
                out = P;
                out.squares[s][from] -= 1;
                out.squares[s][to] += 1;
                out.squares[r][q] -= 1;
                out.squares[r][0] += 1;
                return to;
            }
        }
        out = P;
        out.squares[s][from] -= 1;
        out.squares[s][to] += 1;
        return to;
    }

    // One bit per path square and three per waiting pile, so a pile must not exceed 7. The leading
    // 1 or 2 keeps the sides apart.
    static uint64_t key(const Position& P, int s, int L) {
        uint64_t k = uint64_t(s) + 1;
        for (int i = 1; i <= L; ++i) k = 2 * k + uint64_t(P.squares[0][i]);
        k = 8 * k + uint64_t(P.squares[0][0]);
        for (int i = 1; i <= L; ++i) k = 2 * k + uint64_t(P.squares[1][i]);
        k = 8 * k + uint64_t(P.squares[1][0]);
        return k;
    }

    float after_move(const Position& P, int s, int to, int d) {
        if (P.squares[s][L + 1] == pieces) return 1.0f;
        if (to <= L && rosette[to]) return chance(P, s, d);
        return 1.0f - chance(P, 1 - s, d);
    }

    float chance(const Position& P, int s, int d) {
        const int r = 1 - s;
        nodes += 1;
        if (d < 1) return evaluate(EVAL_WEIGHTS[variant], EVAL_THROW[variant], variant, P, s);
        // Leaves have already returned, so when node 1024 is a leaf the flag goes unread until a
        // later multiple.
        if (nodes % 1024 == 0 && cancel != nullptr && *cancel != 0 && !aborted) {
            aborted = 1;
            aborted_at = nodes;
        }
        // This zero only unwinds the recursion: nothing is stored once aborted is set, and choose
        // drops the pass.
        if (aborted) return 0.0f;
        const uint64_t k = key(P, s, L);
        const uint32_t slot = uint32_t((k * 0x9E3779B97F4A7C15ull) >> 46);
        // The depth must match exactly, since a deeper entry holds a different value.
        if (use_table && table[slot].key == k && table[slot].depth == d) return table[slot].value;
        float total = 0.0f;
        for (int t = 0; t <= 4; ++t) {
            float c;
            if (t == 0) {
                c = 1.0f - chance(P, r, d - 1);
            } else {
                // Lower than any real value, so it survives the loop only when no move is legal;
                // the turn then passes as on a 0.
                c = -1.0f;
                for (int from = 0; from <= L; ++from) {
                    Position next;
                    const int to = search_move(P, s, from, t, next);
                    if (to >= 0) c = std::max(c, after_move(next, s, to, d - 1));
                }
                if (c < 0.0f) c = 1.0f - chance(P, r, d - 1);
            }
            total = total + c * THROW_ODDS[t];
        }
        if (!aborted && use_table) table[slot] = TableEntry{k, total, d};
        return total;
    }
};

struct Choice {
    int choice = -1;
    int depth = -1;              // last finished pass
    float value[MAX_LEGAL] = {}; // its values before noise
    uint64_t nodes = 0;
    uint64_t aborted_at = 0;
};

// The level's choice without a clock; max_depth >= 1 caps the passes.
inline Choice choose(const Game& game, int level, uint64_t seed, const int* cancel, int max_depth,
                     bool with_table = true) {
    Choice out;
    int moves[MAX_LEGAL];
    const int count = legal_moves(game, moves);
    if (count == 0) return out;
    level = std::clamp(level, 0, 3);
    Search S(game.variant, with_table);
    S.cancel = cancel;
    Rng rng;
    rng_seed(rng, seed);
    Position root;
    std::memcpy(root.squares, game.squares, sizeof root.squares);
    // Remains the answer if the flag ends the first pass.
    int best = moves[0];
    int D = LEVELS[level].depth;
    if (max_depth >= 1 && max_depth < D) D = max_depth;
    int d = D != 0 ? 1 : 0;
    for (;;) {
        float v_best = -1.0f, values[MAX_LEGAL];
        int pick = best;
        bool stopped = false;
        for (int i = 0; i < count && !stopped; ++i) {
            Position next;
            const int to = S.search_move(root, game.turn, moves[i], game.roll, next);
            float v = S.after_move(next, game.turn, to, d);
            if (S.aborted) {
                stopped = true;
                break;
            }
            values[i] = v;
            const float noise = LEVELS[level].noise;
            // A certain win gets no noise and uses up no random number.
            if (noise > 0.0f && v < 1.0f) v = v + (2.0f * rng_unit(rng) - 1.0f) * noise;
            // Strictly greater, so the move listed earlier keeps a tie.
            if (v > v_best) {
                v_best = v;
                pick = moves[i];
            }
        }
        if (stopped) break;
        best = pick;
        out.depth = d;
        std::memcpy(out.value, values, sizeof(float) * size_t(count));
        // A lone move needs no deeper pass, so even Expert stops at depth 1.
        if (count == 1 || d == D) break;
        ++d;
    }
    out.choice = best;
    out.nodes = S.nodes;
    out.aborted_at = S.aborted_at;
    return out;
}

} // namespace ref
