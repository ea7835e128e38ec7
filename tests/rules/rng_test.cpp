/*
 * Checks the random generator, and the dice built on it, against separately written reference
 * algorithms and fixed expected values. Seeding is compared with SplitMix64 and stepping with
 * xoshiro128**, then the range helpers are tried at their extremes. The dice tests rest on one
 * chain: move index and seed are mixed into a generator seed, one output is drawn, and the count
 * of its low four bits is the throw. A drawn throw therefore depends on seed and index alone, and
 * can be worked out without playing the game.
 */
#include "rules/rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The generators as their authors publish them, written out again here so the library is
// checked against the algorithm rather than against itself.
struct RefSplitMix64 {
    uint64_t x;
    uint64_t next() {
        // The state advances before it is mixed, so seed 0 does not give 0 as its first output.
        // The sums and products wrap modulo 2^64 by design.
        uint64_t z = (x += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
};

struct RefXoshiro128ss {
    uint32_t s[4];
    // Valid for k from 1 to 31 only, since k = 0 would shift by the full 32 bits.
    static uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    uint32_t next() {
        // Both the result and t need s[1] as it was before the update. From the state (1, 2, 3, 4)
        // the result is rotl(10, 7) * 9 = 1280 * 9 = 11520.
        const uint32_t result = rotl(s[1] * 5, 7) * 9;
        const uint32_t t = s[1] << 9;
        // The order matters, as later lines use words already changed. From (1, 2, 3, 4) s[1]
        // becomes 2 ^ (3 ^ 1) = 0, which is why the second published output is 0.
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 11);
        return result;
    }
};

Rng rng_of(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Rng r;
    r.s0 = a;
    r.s1 = b;
    r.s2 = c;
    r.s3 = d;
    return r;
}

} // namespace

TEST(Rng, SeedingUsesTwoSplitMixOutputs) {
    // Published SplitMix64 outputs for the seed 1234567.
    RefSplitMix64 ref{1234567};
    // The reference has to prove itself on known outputs before the library is measured against
    // it.
    EXPECT_EQ(ref.next(), 6457827717110365317ull);
    EXPECT_EQ(ref.next(), 3203168211198807973ull);

    for (uint64_t seed : {0ull, 1ull, 1234567ull, 0xffffffffffffffffull, 0x9e3779b97f4a7c15ull}) {
        RefSplitMix64 sm{seed};
        const uint64_t a = sm.next();
        const uint64_t b = sm.next();
        Rng rng;
        rng_seed(rng, seed);
        EXPECT_EQ(rng.s0, uint32_t(a)) << seed;
        EXPECT_EQ(rng.s1, uint32_t(a >> 32)) << seed;
        EXPECT_EQ(rng.s2, uint32_t(b)) << seed;
        // The forced low bit keeps the state from being all zero, a state xoshiro could never
        // leave.
        EXPECT_EQ(rng.s3, uint32_t(b >> 32) | 1u) << seed;
    }
}

TEST(Rng, NextIsXoshiro128StarStar) {
    // Published outputs of xoshiro128** from the state (1, 2, 3, 4).
    const uint32_t expected[] = {11520,      0,          5927040,    70819200,   2031721883,
                                 1637235492, 1287239034, 3734860849, 3729100597, 4258142804};
    Rng rng = rng_of(1, 2, 3, 4);
    for (uint32_t e : expected) EXPECT_EQ(rng_next(rng), e);

    for (uint64_t seed : {0ull, 1ull, 42ull, 0xdeadbeefcafef00dull}) {
        Rng lib;
        rng_seed(lib, seed);
        // Starts from the library's own seeded state, so this loop tests the stepping alone.
        RefXoshiro128ss ref{{lib.s0, lib.s1, lib.s2, lib.s3}};
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(rng_next(lib), ref.next()) << seed << " " << i;
    }
}

TEST(Rng, BelowAndUnitStayInRange) {
    Rng rng;
    rng_seed(rng, 7);
    for (int i = 0; i < 10000; ++i) {
        EXPECT_EQ(rng_below(rng, 1), 0u);
        EXPECT_LT(rng_below(rng, 6), 6u);
        const float u = rng_unit(rng);
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
    }
    // rng_below is the high word of output times n, so it follows the output exactly.
    Rng a, b;
    rng_seed(a, 99);
    rng_seed(b, 99);
    // The two generators stay in step only if rng_below uses exactly one output per call.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(rng_below(a, 1000), uint32_t((uint64_t(rng_next(b)) * 1000) >> 32));

    // A state whose next output is all ones: the largest unit value is still below 1.
    constexpr uint32_t INV9 = 0x38e38e39u, INV5 = 0xcccccccdu;
    // Inverses modulo 2^32: 9 * INV9 is 2^33 + 1 and 5 * INV5 is 2^34 + 1, and both wrap to 1.
    static_assert(9u * INV9 == 1u && 5u * INV5 == 1u);
    // Runs the output function rotl(s1 * 5, 7) * 9 backwards: undo the 9, rotate right by 7, undo
    // the 5. Only s1 affects the next output, so the other words are free.
    const uint32_t y = 0xffffffffu * INV9;
    const uint32_t s1 = ((y >> 7) | (y << 25)) * INV5;
    Rng top = rng_of(0, s1, 0, 1);
    Rng probe = top;
    ASSERT_EQ(rng_next(probe), 0xffffffffu);
    // This is 1 - 2^-24, the largest float below 1. Converting all 32 bits to float directly would
    // round up to 1.
    EXPECT_EQ(rng_unit(top), 1.0f - 1.0f / 16777216.0f);
    Rng top2 = rng_of(0, s1, 0, 1);
    EXPECT_EQ(rng_below(top2, 10), 9u);
}

TEST(Dice, ThrowsOfSeedOne) {
    const int expected[] = {2, 2, 1, 3, 3, 1, 3, 3, 2, 3, 3, 1};
    for (int n = 0; n < 12; ++n) EXPECT_EQ(throw_for_move(1, n), expected[n]) << "move " << n;
}

TEST(Dice, ThrowsFollowFourFairDice) {
    // 16 equally likely faces give 1, 4, 6, 4, 1 sixteenths; a wrong bit mask or count shows.
    int counts[5] = {};
    // One sixteenth is 10000 samples, so a 2 is expected 60000 times, give or take 3 percent, or
    // 1800. The seeds are fixed, so the counts are the same on each run.
    const int samples = 160000;
    for (int i = 0; i < samples; ++i) {
        // Walks 400 consecutive seeds with moves 0 to 399 of each.
        const int t = throw_for_move(0x1234567890abcdefull + uint64_t(i / 400), i % 400);
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 4);
        ++counts[t];
    }
    const int weights[5] = {1, 4, 6, 4, 1};
    for (int t = 0; t < 5; ++t)
        EXPECT_NEAR(counts[t], samples / 16 * weights[t], samples / 16 * weights[t] * 0.03)
            << "throw " << t;
}

TEST(Dice, ThrowIndexIsTakenAsUnsigned32Bits) {
    // The move index enters as a 32-bit unsigned value: -1 and 0xffffffff name the same index.
    const uint64_t seed = 5;
    Rng rng;
    // The index is widened from 32 bits without its sign. Extending -1 to 64 bits first would give
    // another product and so another seed.
    rng_seed(rng, uint64_t(0xffffffffu) * 0xd1342543de82ef95ull ^ seed);
    EXPECT_EQ(throw_for_move(seed, -1), __builtin_popcount(rng_next(rng) & 15u));
    for (int n = 0; n < 50; ++n) {
        Rng r;
        rng_seed(r, uint64_t(n) * 0xd1342543de82ef95ull ^ seed);
        EXPECT_EQ(throw_for_move(seed, n), __builtin_popcount(rng_next(r) & 15u));
    }
}

TEST(Dice, LotForTheFirstSide) {
    EXPECT_EQ(lot_first_side(1), SIDE_LIGHT);
    int dark = 0;
    for (uint64_t seed = 0; seed < 1000; ++seed) {
        Rng rng;
        rng_seed(rng, seed ^ 0x9ffa69b89c6267b5ull);
        const int side = int(rng_next(rng) & 1u);
        EXPECT_EQ(lot_first_side(seed), side);
        Game g;
        game_new(g, VARIANT_ROYAL, seed);
        EXPECT_EQ(g.turn, side);
        dark += side;
    }
    // About 500 are expected with a standard deviation near 16, so these bounds are wide.
    EXPECT_GT(dark, 400);
    EXPECT_LT(dark, 600);
}

TEST(Dice, GameThrowUsesImposedThrowsThenDrawnOnes) {
    Game g;
    ASSERT_TRUE(game_setup(g, VARIANT_ROYAL, "", "", SIDE_LIGHT, "04"));
    game_throw(g);
    EXPECT_EQ(g.roll, 0);
    game_throw(g); // a throw is pending: nothing changes
    EXPECT_EQ(g.roll, 0);
    ASSERT_TRUE(game_play(g, -1));
    game_throw(g);
    EXPECT_EQ(g.roll, 4);
    ASSERT_TRUE(game_play(g, 0));
    // Imposed throws use up move indices too, so the first drawn throw is that of move 2, not move
    // 0.
    for (int n = 2; n < 8; ++n) {
        game_throw(g);
        EXPECT_EQ(g.roll, throw_for_move(1, n)) << "move " << n;
        int moves[MAX_LEGAL];
        ASSERT_TRUE(game_play(g, legal_moves(g, moves) ? moves[0] : -1));
    }
}

TEST(Dice, FacesShowTheDrawnBitsOrTheImposedCount) {
    // Seed 1 draws a 2 for move 0.
    Rng rng;
    rng_seed(rng, 1);
    const uint32_t drawn = rng_next(rng);
    ASSERT_EQ(__builtin_popcount(drawn & 15u), 2);

    struct Case {
        const char* throws;
        int faces[4];
    };
    // An imposed count that differs from the drawn one marks the first dice in order. An imposed 2
    // equals the drawn count here, so the drawn bits show, as they do with nothing imposed.
    const Case cases[] = {
        {"0", {0, 0, 0, 0}},
        {"4", {1, 1, 1, 1}},
        {"1", {1, 0, 0, 0}},
        {"3", {1, 1, 1, 0}},
        {"2", {int(drawn & 1), int(drawn >> 1 & 1), int(drawn >> 2 & 1), int(drawn >> 3 & 1)}},
        {"", {int(drawn & 1), int(drawn >> 1 & 1), int(drawn >> 2 & 1), int(drawn >> 3 & 1)}},
    };
    for (const Case& c : cases) {
        Game g;
        ASSERT_TRUE(game_setup(g, VARIANT_ROYAL, "", "", SIDE_LIGHT, c.throws));
        // 9 is no valid face, so an entry that dice_faces leaves unwritten shows up.
        int faces[4] = {9, 9, 9, 9};
        dice_faces(g, faces); // before the throw nothing is marked
        for (int f : faces) EXPECT_EQ(f, 0) << c.throws;
        game_throw(g);
        dice_faces(g, faces);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(faces[i], c.faces[i]) << c.throws << " die " << i;
    }
}
