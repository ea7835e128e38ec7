#include "oracle.h"
#include "rules/rules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The side's pieces off the waiting pile as "square square ...", ascending.
std::string placed(const Game& g, int side) {
    std::ostringstream out;
    for (int q = 1; q < SQUARE_SLOTS; ++q)
        for (int i = 0; i < g.squares[side][q]; ++i) out << (out.tellp() > 0 ? " " : "") << q;
    return out.str();
}

} // namespace

TEST(Setup, AcceptsAndRefusesPositions) {
    struct Case {
        int variant;
        const char* light;
        const char* dark;
        bool ok;
        const char* light_placed = ""; // expected when accepted
        const char* dark_placed = "";
    };
    const int R = VARIANT_ROYAL, M = VARIANT_MASTERS, T = VARIANT_TWENTY;
    const Case cases[] = {
        {R, "13 10", "", true, "10 13", ""},
        {R, "15 15 15 15 15 15 12", "", true, "12 15 15 15 15 15 15", ""},
        {R, "15 15 15 15 15 15 15", "15 15 15 15 15 15 15", true, "15 15 15 15 15 15 15",
         "15 15 15 15 15 15 15"}, // set-up declares no winner
        {R, "", "", true, "", ""},
        {R, "3 3", "", false},
        {R, "", "3 3", false},
        {R, "9", "9", false}, // dark onto light's cell
        {R, "5", "5", false},
        {R, "12", "12", false},
        {R, "13", "13", true, "13", "13"}, // private squares
        {R, "14", "14", true, "14", "14"},
        {R, "4", "4", true, "4", "4"},
        {R, "9", "8", true, "9", "8"},
        {M, "13", "15", false}, // the same cell
        {M, "12", "16", false},
        {M, "14", "14", false},
        {M, "16", "12", false},
        {M, "11 5", "15", true, "5 11", "15"},
        {M, "12", "12", true, "12", "12"}, // different cells
        {M, "15", "15", true, "15", "15"},
        {M, "17", "", true, "17", ""},
        {M, "18", "", false},
        {T, "1 2 3 4 5 6", "", false}, // five pieces only
        {T, "1 2 3 4 5", "", true, "1 2 3 4 5", ""},
        {T, "16", "16", false},
        {T, "12", "13", true, "12", "13"},
        {R, "15 15 15 15 15 15 15 15", "", false}, // home takes any number, but not an 8th piece
        {R, "0", "", false},
        {R, "16", "", false}, // above home
        {R, "-3", "", false},
        {R, "3,4", "", false},
        {R, "3, 4", "", false},
        {R, "3x", "", false},
        {R, "abc", "", false},
        {R, "99999999999999999999", "", false},
        {R, "3  4", "", true, "3 4", ""},   // two spaces
        {R, "3 4 ", "", true, "3 4", ""},   // a space at the end
        {R, " 3", "", true, "3", ""},       // leading white space
        {R, "+3", "", true, "3", ""},       // a sign, as string-to-long reads it
        {R, "3+4", "", true, "3 4", ""},    // a signed number needs no space before it
        {R, "3-4", "", false},              // ... and a minus makes it negative
        {R, "3\t4\n", "", true, "3 4", ""}, // any white space separates
        {R, "  ", "", true, "", ""},
        {R, "", "2 9", true, "", "2 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(VARIANTS[c.variant].key) + " light \"" + c.light + "\" dark \"" +
                     c.dark + "\"");
        Game g;
        const bool ok = game_setup(g, c.variant, c.light, c.dark, SIDE_LIGHT, "21");
        EXPECT_EQ(ok, c.ok);
        if (!ok) {
            EXPECT_EQ(g.given_count, 0) << "a refused position imposes no throws";
            continue;
        }
        EXPECT_EQ(placed(g, SIDE_LIGHT), c.light_placed);
        EXPECT_EQ(placed(g, SIDE_DARK), c.dark_placed);
        const int pieces = VARIANTS[c.variant].pieces;
        for (int side = 0; side < 2; ++side) {
            int total = 0;
            for (int q = 0; q < SQUARE_SLOTS; ++q) total += g.squares[side][q];
            EXPECT_EQ(total, pieces);
        }
        EXPECT_EQ(g.winner, -1);
        EXPECT_EQ(g.roll, -1);
        EXPECT_EQ(g.given_count, 2);
    }
}

TEST(Setup, ResetsTheGameWithSeedOneAndTheGivenSide) {
    Game g;
    game_new(g, VARIANT_TWENTY, 0xabcdef);
    game_throw(g);
    ASSERT_TRUE(game_setup(g, VARIANT_MASTERS, "3", "", SIDE_DARK, ""));
    EXPECT_EQ(g.variant, VARIANT_MASTERS);
    EXPECT_EQ(g.seed, 1u);
    EXPECT_EQ(g.turn, SIDE_DARK); // no lot, although the lot of seed 1 picks light
    EXPECT_EQ(g.roll, -1);
    EXPECT_EQ(g.winner, -1);
    EXPECT_EQ(g.last_move.from, -1);
    EXPECT_EQ(g.moves_played, 0);
    EXPECT_EQ(g.squares[SIDE_LIGHT][0], 6);
    EXPECT_EQ(g.squares[SIDE_DARK][0], 7);
    ASSERT_TRUE(game_setup(g, VARIANT_ROYAL, "", "", SIDE_LIGHT, ""));
    EXPECT_EQ(g.turn, SIDE_LIGHT);

    // Rule sets and sides that do not exist are refused rather than read out of range.
    EXPECT_FALSE(game_setup(g, 3, "", "", SIDE_LIGHT, ""));
    EXPECT_FALSE(game_setup(g, -1, "", "", SIDE_LIGHT, ""));
    EXPECT_FALSE(game_setup(g, VARIANT_ROYAL, "", "", 2, ""));
    // Missing texts read as empty ones.
    EXPECT_TRUE(game_setup(g, VARIANT_ROYAL, nullptr, nullptr, SIDE_LIGHT, nullptr));
}

TEST(Setup, FailureKeepsThePiecesPlacedSoFar) {
    Game g;
    EXPECT_FALSE(game_setup(g, VARIANT_ROYAL, "2 3 3", "5", SIDE_LIGHT, "123"));
    EXPECT_EQ(placed(g, SIDE_LIGHT), "2 3");
    EXPECT_EQ(placed(g, SIDE_DARK), ""); // dark is placed after light
    EXPECT_EQ(g.given_count, 0);
}

TEST(Setup, ThrowsText) {
    struct Case {
        const char* throws;
        std::vector<int> given;
    };
    const Case cases[] = {
        {"21", {2, 1}},
        {"2 1", {2, 1}},
        {"2x1y3", {2, 1, 3}},
        {"5 9 0 4", {0, 4}}, // digits above 4 are no throws
        {"", {}},
        {"01234012340123401234", {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}},
    };
    for (const Case& c : cases) {
        Game g;
        ASSERT_TRUE(game_setup(g, VARIANT_ROYAL, "", "", SIDE_LIGHT, c.throws));
        ASSERT_EQ(g.given_count, int(c.given.size())) << c.throws;
        for (size_t i = 0; i < c.given.size(); ++i) EXPECT_EQ(g.given_throws[i], c.given[i]);
        for (int i = g.given_count; i < MAX_GIVEN; ++i) EXPECT_EQ(g.given_throws[i], 0);
    }
}

// Position texts come from lesson tables and the command line: whatever they hold, set-up
// either refuses them or gives a game that keeps every invariant of the record.
TEST(Setup, ArbitraryTextsGiveValidGamesOrFail) {
    const char junk[] = "+-,x\t0123456789";
    Rng rng;
    rng_seed(rng, 2024);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const int v = int(rng_below(rng, VARIANT_COUNT));
        const int length = VARIANTS[v].path_length;
        std::string texts[2];
        for (std::string& text : texts) {
            // Mostly plausible lists of squares, now and then with a stray character.
            const int count = int(rng_below(rng, uint32_t(VARIANTS[v].pieces + 2)));
            for (int k = 0; k < count; ++k) {
                text += std::to_string(rng_below(rng, uint32_t(length + 3)));
                text += rng_below(rng, 4) ? " " : "  ";
            }
            if (!text.empty() && rng_below(rng, 5) == 0)
                text[rng_below(rng, uint32_t(text.size()))] = junk[rng_below(rng, sizeof junk - 1)];
        }
        Game g;
        if (!game_setup(g, v, texts[0].c_str(), texts[1].c_str(), int(rng_below(rng, 2)),
                        texts[1].c_str()))
            continue;
        ++accepted;
        ASSERT_STREQ(broken_invariant(g), "") << '"' << texts[0] << "\" / \"" << texts[1] << '"';
        ASSERT_LE(g.given_count, MAX_GIVEN);
    }
    EXPECT_GT(accepted, 1000);
}
