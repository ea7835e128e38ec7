// The solver on the layers where each side has one or two pieces left, checked against an
// exact solution of the policy it implies, for every rule set; and the solve's progress,
// its cancelling and its threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "exact.h"

namespace {

// A dense solve of a pair this large takes a few seconds; larger ones are left to the
// whole-table checks.
constexpr uint64_t DENSE_LIMIT = 4500;

class SmallLayers : public testing::TestWithParam<int> {};

TEST_P(SmallLayers, ValuesAreTheExactValuesOfAnOptimalPolicy) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, GetParam()));
    std::vector<float> table;
    const int min_home = x.pieces - 2;
    int solved = 0;
    ASSERT_TRUE(solve_table(x, table, min_home, 2, 1e-9, [&](const SolveReport&) { ++solved; }));
    EXPECT_EQ(solved, 3); // (n-1)-(n-1), (n-2)-(n-1) with its mirror, and (n-2)-(n-2)
    std::vector<double> exact(x.count, 0.0);
    int checked = 0;
    for (const LayerPair& pair : solve_pairs(x)) {
        if (pair.home_a < min_home || pair.end - pair.start > DENSE_LIMIT) continue;
        const ExactCheck c = check_pair(x, table, pair, exact);
        EXPECT_LT(c.worst_difference, 1e-6) << "layer " << pair.home_a << "-" << pair.home_b;
        EXPECT_LT(c.worst_gain, 1e-7) << "layer " << pair.home_a << "-" << pair.home_b;
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

INSTANTIATE_TEST_SUITE_P(Solve, SmallLayers,
                         testing::Values(VARIANT_ROYAL, VARIANT_MASTERS, VARIANT_TWENTY),
                         [](const auto& info) { return std::string(VARIANTS[info.param].key); });

// A hand-checked end: each side's last piece on its own square 14, one exact throw of 1
// (chance 1/4) from home, and nothing else can move; the mover throws first.
TEST(Solver, LastPieceNeedsTheExactThrow) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_ROYAL));
    std::vector<float> table;
    solve_table(x, table, x.pieces - 1, 1, 1e-9, nullptr);
    const Spot s{{1u << 14, 1u << 14}, {6, 6}};
    const double v = table[spot_rank(x, s)];
    // v = 1/4 + 3/4 (1 - v)
    EXPECT_NEAR(v, 1.0 / (1.0 + 0.75), 1e-7);
}

// Pairs of more than 65,536 positions are swept by several threads at once, in chunks; a
// chunk that split a position from its mirror, or a race, would show as a difference.
TEST(Solver, ThreadsAgreeWithOneThread) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_ROYAL));
    std::vector<float> one, three;
    ASSERT_TRUE(solve_table(x, one, 4, 1, 1e-10, nullptr));
    ASSERT_TRUE(solve_table(x, three, 4, 3, 1e-10, nullptr));
    double worst = 0;
    for (uint64_t i = 0; i < x.count; ++i)
        worst = std::max(worst, std::fabs(double(one[i]) - double(three[i])));
    EXPECT_LT(worst, 1e-7);
}

TEST(Solver, TellsItsProgressAndStopsWhenCancelled) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_ROYAL));
    std::vector<float> table;
    std::vector<double> shares;
    ASSERT_TRUE(solve_table(x, table, 4, 2, 1e-9, nullptr,
                            [&](const SolveProgress& p) { shares.push_back(p.share); }));
    ASSERT_FALSE(shares.empty());
    for (size_t i = 1; i < shares.size(); ++i) EXPECT_GE(shares[i], shares[i - 1]);
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);

    // Cancelled at the first word of progress: the solve stops there and says so.
    std::atomic<bool> cancel{false};
    int pairs = 0;
    EXPECT_FALSE(solve_table(
        x, table, 4, 2, 1e-9, [&](const SolveReport&) { ++pairs; },
        [&](const SolveProgress&) { cancel = true; }, &cancel));
    EXPECT_LE(pairs, 1); // the first word may come before the first pair is done
    cancel = true;
    EXPECT_FALSE(solve_table(x, table, 0, 2, 1e-9, nullptr, {}, &cancel));
}

// Every value of a solve is the backup of its successors over every legal move, on pairs of
// hundreds of thousands of positions, beyond the dense checks' reach: a move that a sweep
// stopped weighing while it was still the best would leave its position short.
TEST(Solver, EveryValueIsTheBestBackupOfItsMoves) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_ROYAL));
    std::vector<float> table;
    const int min_home = 4;
    ASSERT_TRUE(solve_table(x, table, min_home, 2, 1e-9, nullptr));
    auto value = [&](uint64_t i) { return double(table[i]); };
    double worst = 0;
    uint64_t checked = 0;
    for (const LayerPair& pair : solve_pairs(x)) {
        if (pair.home_a < min_home) continue;
        for (uint64_t i = pair.start; i < pair.end; ++i) {
            const double b = spot_backup(x, spot_unrank(x, i), value, nullptr);
            worst = std::max(worst, std::fabs(b - value(i)));
        }
        checked += pair.end - pair.start;
    }
    EXPECT_GT(checked, 200000u);
    EXPECT_LT(worst, 1e-7);
}

// Each pair's values start from the layers solved before it, close to their fixed point, so
// the sweeps are fewer than from 1/2 (which took 154 here). On one thread the count is the
// same every run: a change that means to alter it updates the figure and says why.
TEST(Solver, PairsStartNearTheirValuesFromTheLayersSolvedBefore) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_ROYAL));
    std::vector<float> table;
    int sweeps = 0;
    ASSERT_TRUE(
        solve_table(x, table, 4, 1, 1e-8, [&](const SolveReport& r) { sweeps += r.sweeps; }));
    EXPECT_LE(sweeps, 143);
}

// Late in a larger pair the values close in by the same factor each policy sweep; a sweep
// that leaps by that factor to where they are heading spares the sweeps that would crawl
// there (these pairs took 301 without it). One thread: the count is the same every run.
TEST(Solver, LeapsSpareTheSweepsOfTheLargerPairs) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_ROYAL));
    std::vector<float> table;
    int sweeps = 0;
    ASSERT_TRUE(
        solve_table(x, table, 3, 1, 1e-8, [&](const SolveReport& r) { sweeps += r.sweeps; }));
    EXPECT_LE(sweeps, 280);
    // Still the fixed point: each value the best backup of its moves.
    auto value = [&](uint64_t i) { return double(table[i]); };
    double worst = 0;
    for (const LayerPair& pair : solve_pairs(x)) {
        if (pair.home_a < 3) continue;
        for (uint64_t i = pair.start; i < pair.end; i += 7)
            worst = std::max(
                worst, std::fabs(spot_backup(x, spot_unrank(x, i), value, nullptr) - value(i)));
    }
    EXPECT_LT(worst, 1e-7);
}

// Each pair stops once its values are within about the tolerance of their fixed point, given
// the values of the pairs it reads, which are as far off in turn: against a solve run far
// closer, no value of a looser one is off by more than the tolerance for each layer of pairs
// (by their home count) down to its own, and what storing both as floats may add (half a
// step of each). A pair that stopped short of its bound would show.
TEST(Solver, StopsWithinItsToleranceOfTheFixedPoint) {
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_ROYAL));
    const int min_home = 4;
    std::vector<float> close;
    ASSERT_TRUE(solve_table(x, close, min_home, 2, 1e-11, nullptr));
    auto half_step = [](float v) { return 0.5 * (double(std::nextafter(v, 2.0f)) - double(v)); };
    for (const double tolerance : {1e-6, 1e-7, 3e-8, 1e-8}) {
        std::vector<float> loose;
        ASSERT_TRUE(solve_table(x, loose, min_home, 2, tolerance, nullptr));
        double worst = 0; // the largest difference, in shares of what is allowed
        for (const LayerPair& pair : solve_pairs(x)) {
            if (pair.home_a < min_home) continue;
            const int layers = 2 * (x.pieces - 1) - pair.home_a - pair.home_b + 1;
            for (uint64_t i = pair.start; i < pair.end; ++i) {
                const double allowed =
                    layers * tolerance + half_step(close[i]) + half_step(loose[i]);
                worst = std::max(worst, std::fabs(double(close[i]) - double(loose[i])) / allowed);
            }
        }
        EXPECT_LE(worst, 1.0) << "tolerance " << tolerance;
    }
}

// A hold taken between pairs of Twenty Squares, before two large enough for both threads: no
// pair is finished while it lasts (one of these takes a fraction of a second), and once
// released the solve ends with the values of one never held.
TEST(Solver, HoldStopsTheSolveWhereItIsAndReleaseFinishesIt) {
    using namespace std::chrono_literals;
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_TWENTY));
    std::vector<float> free_run, held_run;
    ASSERT_TRUE(solve_table(x, free_run, 2, 2, 1e-10, nullptr));

    std::atomic<bool> hold{false}, returned{false};
    std::atomic<int> pairs{0};
    bool solved = false;
    // Held once four pairs of a few thousand positions are done: 2-3 and 2-2 remain.
    std::thread solver([&] {
        solved = solve_table(
            x, held_run, 2, 2, 1e-10,
            [&](const SolveReport&) {
                if (++pairs == 4) hold = true;
            },
            {}, nullptr, &hold);
        returned = true;
    });
    while (pairs < 4 && !returned) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(pairs, 4);
    EXPECT_FALSE(returned);
    hold = false;
    solver.join();
    EXPECT_TRUE(solved);
    EXPECT_EQ(pairs, 6);
    double worst = 0;
    for (uint64_t i = 0; i < x.count; ++i)
        worst = std::max(worst, std::fabs(double(free_run[i]) - double(held_run[i])));
    EXPECT_LT(worst, 1e-7);
}

// Held from the start, a solve does nothing at all, and a cancel still ends it.
TEST(Solver, HeldFromTheStartSolvesNothingAndAnswersCancel) {
    using namespace std::chrono_literals;
    SolveIndex x;
    ASSERT_TRUE(solve_index_init(x, VARIANT_TWENTY));
    std::vector<float> table;
    std::atomic<bool> hold{true}, cancel{false}, returned{false};
    std::atomic<int> pairs{0}, words{0};
    bool solved = true;
    std::thread solver([&] {
        solved = solve_table(
            x, table, 2, 2, 1e-10, [&](const SolveReport&) { ++pairs; },
            [&](const SolveProgress&) { ++words; }, &cancel, &hold);
        returned = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(pairs, 0);
    EXPECT_EQ(words, 0);
    EXPECT_FALSE(returned);
    cancel = true;
    solver.join();
    EXPECT_FALSE(solved);
    EXPECT_EQ(pairs, 0);
}

} // namespace
