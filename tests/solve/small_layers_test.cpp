// The solver on the layers where each side has one or two pieces left, checked against an
// exact solution of the policy it implies.
#include <gtest/gtest.h>

#include "exact.h"

namespace {

TEST(SmallLayers, ValuesAreTheExactValuesOfAnOptimalPolicy) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_ROYAL));
    std::vector<float> table;
    const int min_home = x.pieces - 2;
    int solved = 0;
    solve_table(x, table, min_home, 2, 1e-9, [&](const SolveReport&) { ++solved; });
    EXPECT_EQ(solved, 3); // 6-6, 5-6 with 6-5, and 5-5
    std::vector<double> exact(x.count, 0.0);
    for (const LayerPair& pair : solve_pairs(x)) {
        if (pair.home_a < min_home) continue;
        // The last pair (about ten thousand positions) is a dense solve too slow for every
        // run; the whole-table test checks it on a computed table.
        if (pair.home_a == min_home && pair.home_b == min_home) continue;
        const ExactCheck c = check_pair(x, table, pair, exact);
        EXPECT_LT(c.worst_difference, 1e-6) << "layer " << pair.home_a << "-" << pair.home_b;
        EXPECT_LT(c.worst_gain, 1e-7) << "layer " << pair.home_a << "-" << pair.home_b;
    }
}

// A hand-checked end: each side's last piece on its own square 14, one exact throw of 1
// (chance 1/4) from home, and nothing else can move; the mover throws first.
TEST(SmallLayers, LastPieceNeedsTheExactThrow) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_ROYAL));
    std::vector<float> table;
    solve_table(x, table, x.pieces - 1, 1, 1e-9, nullptr);
    const Spot s{{1u << 14, 1u << 14}, {6, 6}};
    const double v = table[spot_rank(x, s)];
    // v = 1/4 + 3/4 (1 - v)
    EXPECT_NEAR(v, 1.0 / (1.0 + 0.75), 1e-7);
}

} // namespace
