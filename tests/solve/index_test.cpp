// The position index and the moves the solver makes, against the rules themselves.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>
#include <vector>

#include "solve/solve.h"

namespace {

// Two spots are the same when both sides' path masks and home counts agree; the pieces still
// waiting to enter follow from those, so they need no comparison.
bool same(const Spot& a, const Spot& b) {
    return a.path[0] == b.path[0] && a.path[1] == b.path[1] && a.home[0] == b.home[0] &&
           a.home[1] == b.home[1];
}

// Every spot of a layer, straight from the masks, for the lightest layers.
std::vector<Spot> brute_layer(const SolveIndex& x, int h0, int h1) {
    std::vector<Spot> out;
    const uint32_t top = 1u << (x.L + 1);
    // Bit q of a mask stands for path square q, from 1 to L. Stepping by 2 keeps bit 0 clear, and
    // with L = 14 the masks stop below 32768.
    for (uint32_t m0 = 0; m0 < top; m0 += 2) {
        if (std::popcount(m0) + h0 > x.pieces) continue;
        for (uint32_t m1 = 0; m1 < top; m1 += 2) {
            const Spot s{{m0, m1}, {h0, h1}};
            if (std::popcount(m1) + h1 <= x.pieces && spot_valid(x, s)) out.push_back(s);
        }
    }
    return out;
}

class EveryRuleSet : public testing::TestWithParam<int> {};

TEST_P(EveryRuleSet, RankIsABijectionOnTheLightestLayers) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, GetParam()));
    // Home counts stop at pieces - 1; with 7 pieces they are 5 and 6. One or two pieces left a
    // side keep the walk over all mask pairs short.
    for (int h0 = x.pieces - 2; h0 < x.pieces; ++h0)
        for (int h1 = x.pieces - 2; h1 < x.pieces; ++h1) {
            const uint64_t lo = x.layer_start[size_t(h0) * x.pieces + h1];
            const uint64_t hi = x.layer_end[size_t(h0) * x.pieces + h1];
            const std::vector<Spot> all = brute_layer(x, h0, h1);
            // Equal counts, every rank inside [lo, hi) and no rank seen twice together prove that
            // the ranks fill the layer without gaps.
            ASSERT_EQ(all.size(), hi - lo) << "layer " << h0 << "-" << h1;
            std::vector<bool> seen(hi - lo);
            for (const Spot& s : all) {
                const uint64_t i = spot_rank(x, s);
                ASSERT_TRUE(i >= lo && i < hi);
                ASSERT_FALSE(seen[i - lo]) << "two spots share index " << i;
                seen[i - lo] = true;
                ASSERT_TRUE(same(spot_unrank(x, i), s));
            }
        }
}

TEST_P(EveryRuleSet, UnrankThenRankGivesTheIndexBackOnASample) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, GetParam()));
    std::mt19937_64 rng(7);
    for (int k = 0; k < 200000; ++k) {
        // The first two rounds take the ends of the index, 0 and count - 1, where an off-by-one
        // would show; the rest are drawn with a fixed seed, so a failure repeats.
        const uint64_t i = k < 2 ? (k == 0 ? 0 : x.count - 1) : rng() % x.count;
        const Spot s = spot_unrank(x, i);
        ASSERT_TRUE(spot_valid(x, s)) << i;
        ASSERT_EQ(spot_rank(x, s), i);
    }
}

// Random games by the rules: at every throw each square's move, as the solver sees it, is
// legal exactly when the rules allow it, and leads to the position the rules reach.
TEST_P(EveryRuleSet, MovesMatchTheRules) {
    const int v = GetParam();
    auto game = std::make_unique<Game>();
    auto next = std::make_unique<Game>();
    std::mt19937 rng(11);
    for (int g = 0; g < 40; ++g) {
        game_new(*game, v, 100 + uint64_t(g));
        // Captures can send play round again, so the cap on moves bounds a game that finds no
        // winner.
        while (game->winner < 0 && game->moves_played < 600) {
            game_throw(*game);
            const Spot s = spot_of(*game);
            int moves[MAX_LEGAL];
            const int n = legal_moves(*game, moves);
            for (int from = 0; from <= VARIANTS[v].path_length; ++from) {
                SpotMove m;
                // From 0 is a piece entering the path; a negative target means the rules forbid
                // the move.
                ASSERT_EQ(spot_move(v, s, from, game->roll, m), move_target(*game, from) >= 0);
            }
            // With no legal move, -1 is played as a pass, and the modulo by zero is avoided.
            const int from = n ? moves[rng() % n] : -1;
            *next = *game;
            ASSERT_TRUE(game_play(*next, from));
            SpotMove m;
            if (from < 0) {
                EXPECT_TRUE(same(spot_of(*next), spot_swap(s)));
            } else {
                ASSERT_TRUE(spot_move(v, s, from, game->roll, m));
                EXPECT_EQ(m.won, next->winner >= 0);
                EXPECT_EQ(m.again, next->last_move.again == 1);
                if (!m.won) {
                    // A spot is seen from the side to move: another throw keeps the mover's view,
                    // otherwise the sides swap.
                    EXPECT_TRUE(same(spot_of(*next), m.again ? m.after : spot_swap(m.after)));
                }
            }
            *game = *next;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Solve, EveryRuleSet,
                         testing::Values(VARIANT_ROYAL, VARIANT_MASTERS, VARIANT_TWENTY),
                         [](const auto& info) { return std::string(VARIANTS[info.param].key); });

} // namespace
