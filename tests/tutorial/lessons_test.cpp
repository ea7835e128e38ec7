#include "tutorial/lessons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int R = VARIANT_ROYAL, M = VARIANT_MASTERS, T = VARIANT_TWENTY;

std::vector<int> listed_moves(int variant, int index) {
    std::vector<int> out;
    for (int n = 0; lesson_expected(variant, index, n) >= 0; ++n)
        out.push_back(lesson_expected(variant, index, n));
    return out;
}

std::vector<int> legal(const Game& g) {
    int out[MAX_LEGAL];
    const int n = legal_moves(g, out);
    return std::vector<int>(out, out + n);
}

// Throws, then plays each from-square in turn; false when one is refused.
bool play_all(Game& g, const std::vector<int>& froms) {
    for (int from : froms) {
        game_throw(g);
        if (!game_play(g, from)) return false;
    }
    return true;
}

} // namespace

TEST(Lessons, CountsAndEmptySlots) {
    EXPECT_EQ(lesson_count(R), 7);
    EXPECT_EQ(lesson_count(M), 6);
    EXPECT_EQ(lesson_count(T), 6);
    EXPECT_EQ(lesson_count(-1), 0);
    EXPECT_EQ(lesson_count(VARIANT_COUNT), 0);
    EXPECT_EQ(lesson_get(M, 6).title, nullptr);
    EXPECT_EQ(lesson_get(R, 7).title, nullptr);
    EXPECT_EQ(lesson_get(-1, 0).title, nullptr);
    EXPECT_STREQ(lesson_get(T, 0).title, "Throw and enter");
    Game g{};
    EXPECT_FALSE(lesson_setup(g, M, 6));
    EXPECT_FALSE(lesson_setup(g, R, -1));
}

// The whole table played by the rules: each lesson sets up, each listed move is legal with
// its listed throw, the listed moves solve it, and every other legal move along the way is
// judged wrong. The entering lessons, royal's "The path" and the winning lessons offer one
// move only; every other lesson offers a real choice.
TEST(Lessons, EveryLessonIsSolvedByItsMovesAndOnlyByThem) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        const int count = lesson_count(v);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(std::string(VARIANTS[v].key) + " lesson " + std::to_string(i + 1));
            const Lesson l = lesson_get(v, i);
            ASSERT_NE(l.instruction, nullptr);
            ASSERT_NE(l.success, nullptr);
            Game g{};
            ASSERT_TRUE(lesson_setup(g, v, i));
            EXPECT_EQ(g.turn, SIDE_LIGHT);
            const std::vector<int> moves = listed_moves(v, i);
            ASSERT_FALSE(moves.empty());
            // Every listed move has its own imposed throw, and no lesson lists spare ones.
            EXPECT_EQ(g.given_count, int(moves.size()));
            EXPECT_EQ(std::strlen(l.throws), moves.size());
            const bool single = i == 0 || (v == R && i == 1) || i == count - 1;
            for (size_t n = 0; n < moves.size(); ++n) {
                SCOPED_TRACE("move " + std::to_string(n + 1));
                EXPECT_EQ(lesson_judge(g, i), 0);
                game_throw(g);
                ASSERT_EQ(g.roll, l.throws[n] - '0');
                const std::vector<int> options = legal(g);
                ASSERT_NE(std::find(options.begin(), options.end(), moves[n]), options.end());
                if (single)
                    EXPECT_EQ(options.size(), 1u);
                else
                    EXPECT_GE(options.size(), 2u);
                for (int other : options) {
                    if (other == moves[n]) continue;
                    Game wrong = g;
                    ASSERT_TRUE(game_play(wrong, other));
                    EXPECT_EQ(lesson_judge(wrong, i), -1) << "from " << other;
                }
                ASSERT_TRUE(game_play(g, moves[n]));
            }
            EXPECT_EQ(lesson_judge(g, i), 1);
        }
    }
}

TEST(Lessons, JudgeCases) {
    struct Case {
        int variant;
        int index;
        std::vector<int> froms; // played in order, each after a throw
        int verdict;
        int captured; // last_move.captured afterwards
    };
    const Case cases[] = {
        {R, 0, {}, 0, 0},       // nothing moved yet
        {R, 2, {2}, 1, 0},      // 2 to the rosette 4
        {R, 2, {5}, -1, 0},     // 5 to 7: dark's turn
        {R, 4, {3}, -1, 5},     // takes the rival on 5, but the goal is the rosette
        {R, 4, {6}, 1, 0},      // 6 to the central rosette 8
        {R, 6, {12}, 0, 0},     // on the rosette 14, 14 is listed next
        {R, 6, {12, 14}, 1, 0}, // home with the 1
        {M, 2, {11}, 1, 15},    // 11 to 13 is dark's 15: the same cell
        {T, 2, {9}, 1, 11},     {T, 3, {2}, -1, 0}, // the piece out of danger moves: dark's turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(VARIANTS[c.variant].key) + " lesson " +
                     std::to_string(c.index + 1));
        Game g{};
        ASSERT_TRUE(lesson_setup(g, c.variant, c.index));
        ASSERT_TRUE(play_all(g, c.froms));
        EXPECT_EQ(lesson_judge(g, c.index), c.verdict);
        EXPECT_EQ(g.last_move.captured, c.captured);
    }
}

// A lost turn has no from-square; it must not pass for "nothing more listed".
TEST(Lessons, LostTurnNeverMatchesAnExpectedSquare) {
    Game g{};
    ASSERT_TRUE(lesson_setup(g, R, 0));
    game_throw(g);
    ASSERT_TRUE(game_play(g, 0));
    // As if light had thrown again and lost that turn.
    g.turn = SIDE_LIGHT;
    g.moves_played = 2;
    g.last_move = {SIDE_LIGHT, -1, -1, 0, 0};
    EXPECT_EQ(lesson_judge(g, 0), -1);
}

TEST(Lessons, ExpectedCases) {
    struct Case {
        int variant, index, n, from;
    };
    const Case cases[] = {
        {R, 6, 1, 14},
        {R, 6, 2, -1},
        {R, 0, 0, 0},
        {M, 5, 0, 14},
        {M, 5, 1, 16},
        {T, 5, 1, 16},
        {R, 6, -1, -1},
        {M, 6, 0, -1},
        {R, 7, 0, -1},
        {-1, 0, 0, -1},
        {VARIANT_COUNT, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lesson_expected(c.variant, c.index, c.n), c.from)
            << c.variant << " " << c.index << " " << c.n;
}
