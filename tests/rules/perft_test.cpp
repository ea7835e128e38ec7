#include "oracle.h"
#include "rules/rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Counts the same tree the slow way: whole copies of the game, every square tried with
// game_play instead of asking legal_moves, and each accepted set checked against the oracle.
uint64_t brute_force(const Game& g, int depth) {
    if (depth == 0 || g.winner >= 0) return 1;
    uint64_t total = 0;
    const int first = g.roll >= 0 ? g.roll : 0, last = g.roll >= 0 ? g.roll : 4;
    for (int t = first; t <= last; ++t) {
        Game thrown = g;
        thrown.roll = t;
        OracleMove expected[MAX_LEGAL];
        const int n = oracle_moves(thrown, expected);
        int accepted = 0;
        for (int from = -1; from <= SQUARE_SLOTS; ++from) {
            Game child = thrown;
            if (!game_play(child, from)) continue;
            EXPECT_TRUE(from == -1 ? n == 0 : accepted < n && expected[accepted].from == from)
                << "from " << from;
            if (from >= 0) ++accepted;
            total += brute_force(child, depth - 1);
        }
        EXPECT_EQ(accepted, n);
    }
    return total;
}

struct PerftCase {
    int variant;
    const char* light;
    const char* dark;
    int side;
    int roll;          // -1: the first throw is branched on too
    uint64_t nodes[5]; // totals for depths 1..5
};

// Pinned totals: a change of the move rules changes them, a refactor must not. From the start,
// depth 2 is 28 by hand: four throws pass the turn to a rival with 5 throws each, and the
// rosette entry on a 4 leaves 1 + 2 + 2 + 2 + 1 choices for the second throw.
const PerftCase CASES[] = {
    {VARIANT_ROYAL, "", "", SIDE_LIGHT, -1, {5, 28, 192, 1492, 12469}},
    {VARIANT_MASTERS, "", "", SIDE_LIGHT, -1, {5, 28, 192, 1496, 12496}},
    {VARIANT_TWENTY, "", "", SIDE_DARK, -1, {5, 28, 192, 1496, 12496}},
    {VARIANT_ROYAL, "1 4 7 12 15", "2 8 9 13", SIDE_LIGHT, -1, {14, 218, 3152, 46771, 682574}},
    {VARIANT_MASTERS, "11 12 14 17 17", "3 9 13 15", SIDE_DARK, 2, {4, 50, 686, 9155, 123361}},
    {VARIANT_TWENTY, "5 9 14", "6 12 15 16", SIDE_LIGHT, -1, {13, 166, 2154, 27267, 350390}},
    {VARIANT_ROYAL,
     "15 15 15 15 15 15 13",
     "15 15 15 15 15 15 14",
     SIDE_LIGHT,
     -1,
     {5, 21, 85, 341, 1365}},
};

Game root(const PerftCase& c) {
    Game g;
    EXPECT_TRUE(game_setup(g, c.variant, c.light, c.dark, c.side, ""));
    g.roll = c.roll;
    return g;
}

std::string name(const PerftCase& c) {
    return std::string(VARIANTS[c.variant].key) + " \"" + c.light + "\" / \"" + c.dark + "\"";
}

} // namespace

TEST(Perft, AgreesWithBruteForce) {
    for (const PerftCase& c : CASES) {
        SCOPED_TRACE(name(c));
        const Game g = root(c);
        for (int depth = 0; depth <= 3; ++depth) EXPECT_EQ(perft(g, depth), brute_force(g, depth));
    }
}

TEST(Perft, PinnedTotals) {
    for (const PerftCase& c : CASES) {
        SCOPED_TRACE(name(c));
        const Game g = root(c);
        const Game before = g;
        for (int depth = 1; depth <= 5; ++depth) {
            EXPECT_EQ(perft(g, depth), c.nodes[depth - 1]) << "depth " << depth;
        }
        EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0) << "perft must not touch its input";
    }
}
