/*
 * Checks two building blocks of the search, applying a move and packing a position into a key,
 * over positions from random games. Moves are compared with what the rules library does to a full
 * Game. Keys are compared with the plain key in reference.h and then unpacked again, so a mistake
 * shared by both packings still shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ai/ai.h"
#include "positions.h"
#include "reference.h"

namespace {

// The search's own move application against the rules library, over every throw and square of
// many positions from random games of each rule set.
TEST(SearchMove, EqualsTheRules) {
    Game* copy = new Game;
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        Search S;
        search_init(S, v, nullptr, nullptr, INFINITY);
        const int L = VARIANTS[v].path_length;
        int legal = 0, captures = 0;
        for (const Game& g : random_positions(v, 100 + uint64_t(v), 1500, 1)) {
            const Position p = position_of(g);
            // Throw 0 and squares without a piece are tried too, so refusals are compared as well
            // as moves.
            for (int t = 0; t <= 4; ++t) {
                Game& c = *copy;
                c = g;
                c.roll = t;
                for (int from = 0; from <= L; ++from) {
                    Position out;
                    const int to = search_move(S, p, g.turn, from, t, out);
                    const int expected = move_target(c, from);
                    ASSERT_EQ(to, expected) << VARIANTS[v].key << " from " << from << " t " << t;
                    if (to < 0) continue;
                    ++legal;
                    c = g;
                    c.roll = t;
                    ASSERT_TRUE(game_play(c, from));
                    captures += c.last_move.captured != 0;
                    ASSERT_EQ(std::memcmp(out.squares, c.squares, sizeof out.squares), 0)
                        << VARIANTS[v].key << " from " << from << " t " << t;
                    // game_play has changed the copy, and the next square must be asked about in
                    // the position before the move.
                    c = g;
                    c.roll = t;
                }
            }
        }
        // Without these floors the loops could pass with hardly a move or capture compared.
        EXPECT_GT(legal, 3000);
        EXPECT_GT(captures, 50);
    }
    delete copy;
}

TEST(PositionKey, PacksEveryCountAndTheSide) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        const int L = VARIANTS[v].path_length;
        for (const Game& g : random_positions(v, 3, 200)) {
            const Position p = position_of(g);
            for (int s = 0; s < 2; ++s) {
                const uint64_t k = position_key(p, s, L);
                EXPECT_EQ(k, ref::Search::key(p, s, L));
                // Unpack: dark waiting, dark path, light waiting, light path, side.
                uint64_t rest = k;
                Position back = {};
                for (int side = 1; side >= 0; --side) {
                    back.squares[side][0] = int8_t(rest & 7);
                    rest >>= 3;
                    for (int i = L; i >= 1; --i, rest >>= 1) back.squares[side][i] = rest & 1;
                }
                // What is left once both sides are shifted out is 1 for light or 2 for dark.
                // Pieces home are not in the key, so the loop below stops at L.
                EXPECT_EQ(rest, uint64_t(s + 1));
                for (int side = 0; side < 2; ++side)
                    for (int i = 0; i <= L; ++i)
                        EXPECT_EQ(back.squares[side][i], p.squares[side][i]);
            }
        }
    }
}

} // namespace
