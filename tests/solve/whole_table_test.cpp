// Checks of a whole computed table of any rule set, named by PELLANI_SOLVE_TABLE (the README's
// test command solves Twenty Squares once per solver and names it), in either format: a file
// of 16-bit values is held to the same bounds widened by its rounding. Without it each test
// says so and is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

#include "exact.h"

namespace {

struct Loaded {
    SolveIndex index;
    std::vector<float> table;
    uint32_t format = 0;
    bool ok = false;
    double rounding() const { return format == TABLE_FORMAT ? 1.0 / 131072 : 0.0; } // 2^-17
};

const Loaded& loaded() {
    static Loaded* l = [] {
        auto* out = new Loaded;
        const char* path = std::getenv("PELLANI_SOLVE_TABLE");
        if (!path || !*path) return out;
        char error[200];
        out->ok = table_read(path, out->index, out->table, error, sizeof error, &out->format);
        if (!out->ok) ADD_FAILURE() << path << ": " << error;
        return out;
    }();
    return *l;
}

#define NEED_TABLE()                                                                               \
    if (!loaded().ok)                                                                              \
    GTEST_SKIP() << "not run: set PELLANI_SOLVE_TABLE to a table made by pellani-solve"

TEST(WholeTable, EveryValueIsTheBackupOfItsSuccessors) {
    NEED_TABLE();
    const Loaded& l = loaded();
    auto value = [&](uint64_t i) { return double(l.table[i]); };
    std::mt19937_64 rng(5);
    double worst = 0;
    for (int k = 0; k < 1000000; ++k) {
        const uint64_t i = rng() % l.index.count;
        const double b = spot_backup(l.index, spot_unrank(l.index, i), value, nullptr);
        worst = std::max(worst, std::fabs(b - value(i)));
    }
    // A backup moves no value further than its successors are off, so a rounded table is off
    // by its own rounding and theirs.
    EXPECT_LT(worst, 1e-6 + 2 * l.rounding());
}

TEST(WholeTable, LastSmallPairIsTheExactValueOfItsPolicy) {
    NEED_TABLE();
    const Loaded& l = loaded();
    std::vector<double> exact(l.index.count, 0.0);
    const int min_home = l.index.pieces - 2;
    for (const LayerPair& pair : solve_pairs(l.index)) {
        // A dense solve of ten thousand positions takes most of a minute and 800 MB; the
        // royal game's last small pair is just below, Twenty Squares' is far above.
        if (pair.home_a < min_home || pair.end - pair.start > 10000) continue;
        const ExactCheck c = check_pair(l.index, l.table, pair, exact);
        EXPECT_LT(c.worst_difference, 1e-6 + l.rounding())
            << "layer " << pair.home_a << "-" << pair.home_b;
        // Rounded values may choose the other of two moves within their rounding of each
        // other: a policy greedy on values within d of its own exact values gains at most 2 d.
        const double gain = l.rounding() > 0 ? 2 * (1e-6 + l.rounding()) : 1e-7;
        EXPECT_LT(c.worst_gain, gain) << "layer " << pair.home_a << "-" << pair.home_b;
    }
}

TEST(WholeTable, PerfectPlayersWinAsOftenAsTheStartValueSays) {
    NEED_TABLE();
    const Loaded& l = loaded();
    const double p = l.table[spot_rank(l.index, Spot{{0, 0}, {0, 0}})];
    auto game = std::make_unique<Game>();
    const int games = 20000;
    int first_wins = 0;
    for (int g = 0; g < games; ++g) {
        game_new(*game, l.index.variant, 9000 + uint64_t(g));
        const int first = game->turn;
        while (game->winner < 0) {
            game_throw(*game);
            game_play(*game, perfect_move(l.index, l.table, *game));
        }
        first_wins += game->winner == first;
    }
    const double half = 3.29 * std::sqrt(p * (1 - p) / games); // 99.9 %
    EXPECT_NEAR(double(first_wins) / games, p, half);
}

} // namespace
