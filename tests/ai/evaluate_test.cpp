#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "positions.h"
#include "reference.h"

namespace {

Position setup(int variant, const char* light, const char* dark) {
    Game* g = new Game;
    EXPECT_TRUE(game_setup(*g, variant, light, dark, SIDE_LIGHT, ""));
    const Position p = position_of(*g);
    delete g;
    return p;
}

TEST(Evaluate, KnownPositions) {
    struct Case {
        int variant;
        const char* light;
        const char* dark;
        int side;
        float expected;
    };
    const Case cases[] = {
        {VARIANT_ROYAL, "", "", SIDE_LIGHT, 0.5202f},   // only the throw counts
        {VARIANT_MASTERS, "", "", SIDE_DARK, 0.5132f},  // either side
        {VARIANT_TWENTY, "", "", SIDE_LIGHT, 0.5172f},  //
        {VARIANT_ROYAL, "15", "", SIDE_LIGHT, 0.6910f}, // 0.081 + 0.724
        {VARIANT_ROYAL, "15", "", SIDE_DARK, 0.3446f},  // 0.081 - 0.724
    };
    for (const Case& c : cases) {
        const float v = evaluate(c.variant, setup(c.variant, c.light, c.dark), c.side);
        EXPECT_NEAR(v, c.expected, 5e-5f) << VARIANTS[c.variant].key << " '" << c.light << "'";
    }
    // At the start the value is exactly the logistic of the throw term.
    for (int v = 0; v < VARIANT_COUNT; ++v)
        EXPECT_EQ(evaluate(v, setup(v, "", ""), SIDE_LIGHT), 1.0f / (1.0f + expf(-EVAL_THROW[v])));
}

TEST(Evaluate, MatchesPlainSumBitForBitAndCreditsBothSidesWithTheThrow) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        for (const Game& g : random_positions(v, 11 + uint64_t(v), 300)) {
            const Position p = position_of(g);
            const float light = evaluate(v, p, SIDE_LIGHT);
            const float dark = evaluate(v, p, SIDE_DARK);
            EXPECT_EQ(light, ref::evaluate(EVAL_WEIGHTS[v], EVAL_THROW[v], v, p, SIDE_LIGHT));
            EXPECT_EQ(dark, ref::evaluate(EVAL_WEIGHTS[v], EVAL_THROW[v], v, p, SIDE_DARK));
            EXPECT_GT(light + dark, 1.0f);
            EXPECT_GT(light, 0.0f);
            EXPECT_LT(light, 1.0f);
        }
    }
}

TEST(Evaluate, WeightsAboveHomeAreNeverRead) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        float row[SQUARE_SLOTS];
        std::memcpy(row, EVAL_WEIGHTS[v], sizeof row);
        for (int i = VARIANTS[v].path_length + 2; i < SQUARE_SLOTS; ++i) row[i] = NAN;
        for (const Game& g : random_positions(v, 5, 50)) {
            const Position p = position_of(g);
            EXPECT_EQ(evaluate_with(row, EVAL_THROW[v], v, p, g.turn), evaluate(v, p, g.turn));
        }
    }
    // The search's leaves read the row the same way.
    const int v = VARIANT_ROYAL;
    float row[SQUARE_SLOTS];
    std::memcpy(row, EVAL_WEIGHTS[v], sizeof row);
    row[16] = row[17] = NAN;
    for (const Game& g : random_positions(v, 6, 20)) {
        Search a, b;
        search_init(a, v, nullptr, nullptr, INFINITY);
        search_init(b, v, nullptr, nullptr, INFINITY);
        b.weights = row;
        const Position p = position_of(g);
        EXPECT_EQ(chance_value(a, p, g.turn, 1), chance_value(b, p, g.turn, 1));
    }
}

// The printed row is table source: three decimals, the waiting pile at zero, one row per run.
TEST(TrainWeights, PrintsARowAndRepeatsWithTheSeed) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    const TrainedRow a = train_weights(VARIANT_ROYAL, 300, 7, out);
    std::fclose(out);
    const std::string printed(text, size);
    std::free(text);

    const TrainedRow b = train_weights(VARIANT_ROYAL, 300, 7, nullptr);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(a.weights[0], 0.0f);
    EXPECT_EQ(a.weights[16], 0.0f);
    // Pieces further on are worth more, home most of all.
    EXPECT_GT(a.weights[15], a.weights[1]);
    EXPECT_GT(a.weights[15], a.weights[8]);
    EXPECT_GT(a.throw_term, 0.0f);

    EXPECT_EQ(printed.rfind("    { 0.000f,", 0), 0u) << printed;
    char tail[96];
    std::snprintf(tail, sizeof tail, " %.3ff, },      /* royal; the throw %.3ff */\n",
                  double(a.weights[15]), double(a.throw_term));
    ASSERT_GE(printed.size(), std::strlen(tail));
    EXPECT_EQ(printed.substr(printed.size() - std::strlen(tail)), tail);
    size_t commas = 0;
    for (char c : printed) commas += c == ',';
    EXPECT_EQ(commas, 17u); // squares 0..15 and the closing brace
}

} // namespace

namespace {

// The search's vector exponentials must be the library's expf bit for bit: on a stride
// through the range the evaluation reaches and on the edges where its rounding is hardest.
TEST(Evaluate, WideExponentialEqualsExpf) {
    if (!search_wide_exp_agrees(-1.0f, 1.0f, 1u << 20)) {
        EXPECT_FALSE(search_leaf_path(LEAF_AVX512) != LEAF_PORTABLE &&
                     search_wide_exp_agrees(0.0f, 0.0f, 1))
            << "a vector path is on but its exponential differs from expf";
        GTEST_SKIP() << "no AVX2 and FMA here";
    }
    EXPECT_TRUE(search_wide_exp_agrees(-12.0f, 12.0f, 997));
    EXPECT_TRUE(search_wide_exp_agrees(-1e-6f, 1e-6f, 4099));
    EXPECT_TRUE(search_wide_exp_agrees(0.25f, 0.2501f, 1));
    EXPECT_TRUE(search_wide_exp_agrees(5.0f, 5.01f, 1));
    EXPECT_TRUE(search_wide_exp_agrees(-90.0f, 90.0f, 4099)); // the library's own edges too
}

} // namespace
