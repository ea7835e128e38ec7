#include "rules/rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A position of the rule set with the given side to move and throw already made.
Game position(int variant, const char* light, const char* dark, int side, int roll) {
    Game g;
    const std::string throws(1, char('0' + roll));
    EXPECT_TRUE(game_setup(g, variant, light, dark, side, throws.c_str())) << light << "/" << dark;
    game_throw(g);
    EXPECT_EQ(g.roll, roll);
    return g;
}

bool same(const Game& a, const Game& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(Moves, NewGameClearsTheWholeRecord) {
    // Equal games must compare equal bytewise, whatever the record held before.
    Game dirty;
    std::memset(&dirty, 0x5a, sizeof dirty);
    game_new(dirty, VARIANT_TWENTY, 42);
    Game clean{};
    game_new(clean, VARIANT_TWENTY, 42);
    EXPECT_TRUE(same(dirty, clean));
    EXPECT_EQ(clean.variant, VARIANT_TWENTY);
    EXPECT_EQ(clean.seed, 42u);
    EXPECT_EQ(clean.squares[SIDE_LIGHT][0], 5);
    EXPECT_EQ(clean.squares[SIDE_DARK][0], 5);
    EXPECT_EQ(clean.turn, lot_first_side(42));
    EXPECT_EQ(clean.roll, -1);
    EXPECT_EQ(clean.winner, -1);
    EXPECT_EQ(clean.last_move.from, -1);
    EXPECT_EQ(clean.last_move.to, 0);
    EXPECT_EQ(clean.moves_played, 0);
    EXPECT_EQ(clean.given_count, 0);
}

// One row per rule case: the move of the piece on `from`, what it reaches, what it takes and
// whether the side throws again. Squares are given in each side's own numbering.
TEST(Moves, RuleCases) {
    struct Case {
        int variant;
        const char* light;
        const char* dark;
        int side, roll, from;
        int to;       // -1: not legal
        int captured; // rival square sent back, 0 none
        int again;
        const char* why;
    };
    const int R = VARIANT_ROYAL, M = VARIANT_MASTERS, T = VARIANT_TWENTY;
    const Case cases[] = {
        {R, "", "", 0, 3, 0, 3, 0, 0, "entering takes exactly the throw"},
        {R, "", "", 0, 4, 0, 4, 0, 1, "entering on the rosette throws again"},
        {R, "", "", 1, 2, 0, 2, 0, 0, "dark enters the same way"},
        {R, "", "", 0, 3, 3, -1, 0, 0, "no piece on the square"},
        {R, "1 3", "", 0, 2, 1, -1, 0, 0, "own piece blocks"},
        {R, "12", "", 0, 3, 12, 15, 0, 0, "bearing off with the exact throw"},
        {R, "12", "", 0, 4, 12, -1, 0, 0, "bearing off needs the exact throw"},
        {R, "14", "", 0, 1, 14, 15, 0, 0, "home from the last square"},
        {R, "13", "", 0, 3, 13, -1, 0, 0, "overshooting home"},
        {R, "11 15", "", 0, 4, 11, 15, 0, 0, "home holds any number"},
        {R, "5", "8", 0, 3, 5, -1, 0, 0, "a rival on the middle rosette is safe"},
        {R, "6", "9", 0, 3, 6, 9, 9, 0, "taking on a shared square"},
        {R, "9", "12", 0, 3, 9, 12, 12, 0, "taking on the last shared square"},
        {R, "9", "7", 1, 2, 7, 9, 9, 0, "dark takes light"},
        {R, "10", "14", 0, 4, 10, 14, 0, 1, "own 14 is private whatever dark has on its 14"},
        {R, "11", "13", 0, 2, 11, 13, 0, 0, "own 13 is private"},
        {R, "2", "4", 0, 2, 2, 4, 0, 1, "the first rosettes are private"},
        {R, "5", "6 7", 0, 3, 5, 8, 0, 1, "jumping over pieces onto the free rosette"},
        {R, "4", "8", 0, 4, 4, -1, 0, 0, "blocked by the safe rosette"},
        {M, "11", "15", 0, 2, 11, 13, 15, 0, "light's 13 is dark's 15"},
        {M, "10", "16", 0, 2, 10, -1, 0, 0, "light's 12 is dark's 16, a safe rosette"},
        {M, "10", "12", 0, 2, 10, 12, 0, 1, "dark's 12 is another cell"},
        {M, "13", "14", 0, 1, 13, 14, 14, 0, "the shared 14 is no rosette"},
        {M, "14", "12", 0, 2, 14, -1, 0, 0, "light's 16 is dark's 12, a safe rosette"},
        {M, "14", "", 0, 2, 14, 16, 0, 1, "light's 16 is a rosette"},
        {M, "12", "13", 0, 3, 12, 15, 13, 0, "light's 15 is dark's 13"},
        {M, "15", "11", 1, 2, 11, 13, 15, 0, "dark's 13 is light's 15"},
        {M, "15", "", 0, 2, 15, 17, 0, 0, "home is 17"},
        {M, "15", "", 0, 3, 15, -1, 0, 0, "overshooting home"},
        {M, "6", "8", 0, 2, 6, -1, 0, 0, "middle rosette is safe"},
        {T, "10", "12", 0, 2, 10, -1, 0, 0, "12 is a safe rosette"},
        {T, "14", "16", 0, 2, 14, -1, 0, 0, "16 is a safe rosette"},
        {T, "13", "", 0, 3, 13, 16, 0, 1, "16 is a rosette"},
        {T, "14", "15", 0, 1, 14, 15, 15, 0, "taking on the long middle row"},
        {T, "13", "", 0, 2, 13, 15, 0, 0, "15 is no rosette"},
        {T, "16", "", 0, 1, 16, 17, 0, 0, "home from the last square"},
        {T, "1", "5", 0, 4, 1, 5, 5, 0, "the middle row starts at 5"},
        {T, "1", "", 0, 3, 1, 4, 0, 1, "4 is a rosette"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(VARIANTS[c.variant].key) + ": " + c.why);
        Game g = position(c.variant, c.light, c.dark, c.side, c.roll);
        EXPECT_EQ(move_target(g, c.from), c.to);
        int moves[MAX_LEGAL];
        const int n = legal_moves(g, moves);
        bool listed = false;
        for (int i = 0; i < n; ++i) listed |= moves[i] == c.from;
        EXPECT_EQ(listed, c.to >= 0);
        const Game before = g;
        const bool played = game_play(g, c.from);
        EXPECT_EQ(played, c.to >= 0);
        if (!played) {
            EXPECT_TRUE(same(g, before)) << "a refused move changed the game";
            continue;
        }
        const int s = c.side, r = 1 - c.side;
        EXPECT_EQ(g.last_move.side, s);
        EXPECT_EQ(g.last_move.from, c.from);
        EXPECT_EQ(g.last_move.to, c.to);
        EXPECT_EQ(g.last_move.captured, c.captured);
        EXPECT_EQ(g.last_move.again, c.again);
        EXPECT_EQ(g.squares[s][c.from], before.squares[s][c.from] - 1);
        EXPECT_EQ(g.squares[s][c.to], before.squares[s][c.to] + 1);
        if (c.captured) {
            EXPECT_EQ(g.squares[r][c.captured], 0);
            EXPECT_EQ(g.squares[r][0], before.squares[r][0] + 1);
        } else {
            EXPECT_EQ(std::memcmp(g.squares[r], before.squares[r], SQUARE_SLOTS), 0);
        }
        EXPECT_EQ(g.turn, c.again ? s : r);
        EXPECT_EQ(g.roll, -1);
        EXPECT_EQ(g.moves_played, 1);
        EXPECT_EQ(g.move_log[0].roll, c.roll);
        EXPECT_EQ(g.move_log[0].from, c.from);
        EXPECT_EQ(g.move_sides[0], s);
        EXPECT_EQ(g.winner, -1);
    }
}

TEST(Moves, LegalListIsAscendingAndComplete) {
    Game g = position(VARIANT_ROYAL, "", "", SIDE_LIGHT, 3);
    int moves[MAX_LEGAL];
    ASSERT_EQ(legal_moves(g, moves), 1);
    EXPECT_EQ(moves[0], 0);

    g = position(VARIANT_ROYAL, "1 2 5 9 12", "8", SIDE_LIGHT, 3);
    // 0->3, 1->4, 2->5 and 9->12 blocked by own pieces, 5->8 by a safe rival, 12->15 home.
    const int expected[] = {0, 1, 12};
    ASSERT_EQ(legal_moves(g, moves), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(moves[i], expected[i]);

    g = position(VARIANT_ROYAL, "1 2", "", SIDE_LIGHT, 1);
    g.roll = -1; // before the throw nothing is legal
    EXPECT_EQ(legal_moves(g, moves), 0);
    EXPECT_EQ(move_target(g, 2), -1);
    EXPECT_FALSE(game_play(g, 2));
}

TEST(Moves, LostTurn) {
    struct Case {
        const char* light;
        const char* dark;
        int roll;
    };
    // A throw of 0, and a throw that leaves every piece blocked.
    const Case cases[] = {{"", "", 0}, {"4", "8", 4}, {"15 15 15 15 15 15 13", "", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.light);
        Game g = position(VARIANT_ROYAL, c.light, c.dark, SIDE_LIGHT, c.roll);
        int moves[MAX_LEGAL];
        EXPECT_EQ(legal_moves(g, moves), 0);
        ASSERT_TRUE(game_play(g, -1));
        EXPECT_EQ(g.last_move.side, SIDE_LIGHT);
        EXPECT_EQ(g.last_move.from, -1);
        EXPECT_EQ(g.last_move.to, -1);
        EXPECT_EQ(g.last_move.captured, 0);
        EXPECT_EQ(g.last_move.again, 0);
        EXPECT_EQ(g.moves_played, 1);
        EXPECT_EQ(g.move_log[0].roll, c.roll);
        EXPECT_EQ(g.move_log[0].from, 255);
        EXPECT_EQ(g.move_sides[0], SIDE_LIGHT);
        EXPECT_EQ(g.turn, SIDE_DARK);
        EXPECT_EQ(g.roll, -1);
    }
}

TEST(Moves, RefusedRequestsChangeNothing) {
    struct Case {
        const char* light;
        int roll; // -1: not thrown yet
        int from;
    };
    const Case cases[] = {
        {"", 3, -1},   // a lost turn while a move exists
        {"", -1, -1},  // a lost turn before the throw
        {"", -1, 0},   // a move before the throw
        {"", 3, 1},    // no piece there
        {"", 3, -2},   // no such square
        {"", 3, 15},   // home is not a from square
        {"", 3, 200},  // far out of range
        {"13", 3, 13}, // overshooting
    };
    for (const Case& c : cases) {
        Game g;
        ASSERT_TRUE(game_setup(g, VARIANT_ROYAL, c.light, "", SIDE_LIGHT, ""));
        g.roll = c.roll;
        const Game before = g;
        EXPECT_FALSE(game_play(g, c.from)) << c.light << " roll " << c.roll << " from " << c.from;
        EXPECT_TRUE(same(g, before));
    }
    // A full record takes no more entries, even one that was not ended by the limit.
    Game g = position(VARIANT_ROYAL, "", "", SIDE_LIGHT, 3);
    g.moves_played = MAX_MOVES;
    const Game before = g;
    EXPECT_FALSE(game_play(g, 0));
    EXPECT_TRUE(same(g, before));
}

TEST(Moves, LastPieceHomeWins) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        SCOPED_TRACE(VARIANTS[v].key);
        const int home = VARIANTS[v].path_length + 1;
        std::string light;
        for (int i = 1; i < VARIANTS[v].pieces; ++i) light += std::to_string(home) + " ";
        light += std::to_string(home - 2);
        // Dark to move: dark's own last-but-one square.
        Game g = position(v, "", light.c_str(), SIDE_DARK, 2);
        ASSERT_TRUE(game_play(g, home - 2));
        EXPECT_EQ(g.winner, SIDE_DARK);
        EXPECT_EQ(g.turn, SIDE_LIGHT) << "the turn passes after the winning move";
        EXPECT_EQ(g.roll, -1);
        EXPECT_EQ(g.last_move.again, 0);
        const Game after = g;
        game_throw(g);
        EXPECT_TRUE(same(g, after)) << "no throw after the win";
        g.roll = 2;
        int moves[MAX_LEGAL];
        EXPECT_EQ(legal_moves(g, moves), 0);
        EXPECT_EQ(move_target(g, 0), -1);
        EXPECT_FALSE(game_play(g, 0));
        EXPECT_FALSE(game_play(g, -1));
    }
}

// The 4000th entry of the record ends a game that nobody has won on the pieces' progress.
TEST(Moves, MoveLimitDecidesOnProgress) {
    struct Case {
        const char* light;
        const char* dark;
        int side, roll, from;
        int moves_before;
        int winner;
        const char* why;
    };
    const Case cases[] = {
        {"3", "5", 1, 1, 5, MAX_MOVES - 1, SIDE_DARK, "dark 6 beats light 3"},
        {"3", "2", 1, 1, 2, MAX_MOVES - 1, SIDE_LIGHT, "equal sums go to light"},
        {"9", "2", 1, 1, 2, MAX_MOVES - 1, SIDE_LIGHT, "light ahead"},
        {"3", "5", 1, 1, 5, MAX_MOVES - 2, -1, "one entry short of the limit"},
        {"3", "5", 1, 0, -1, MAX_MOVES - 1, SIDE_DARK, "a lost turn fills the record too"},
        {"3", "", 0, 1, 3, MAX_MOVES - 1, SIDE_LIGHT, "light 4 against nothing"},
        {"15 15 15", "9 11 12 13", 0, 0, -1, MAX_MOVES - 1, SIDE_LIGHT, "home counts 15: 45 each"},
        {"15 15 15", "10 11 12 13", 0, 0, -1, MAX_MOVES - 1, SIDE_DARK, "dark 46 beats 45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Game g = position(VARIANT_ROYAL, c.light, c.dark, c.side, c.roll);
        g.moves_played = c.moves_before;
        ASSERT_TRUE(game_play(g, c.from));
        EXPECT_EQ(g.moves_played, c.moves_before + 1);
        const int light_sum = progress_sum(g, SIDE_LIGHT), dark_sum = progress_sum(g, SIDE_DARK);
        if (c.winner >= 0) {
            EXPECT_EQ(g.winner, dark_sum > light_sum ? SIDE_DARK : SIDE_LIGHT);
        }
        EXPECT_EQ(g.winner, c.winner) << light_sum << " against " << dark_sum;
        EXPECT_EQ(g.roll, -1);
        if (g.winner >= 0) {
            game_throw(g);
            EXPECT_EQ(g.roll, -1);
        }
    }
}

TEST(Moves, ProgressSumCountsHomeAsLPlusOne) {
    Game g;
    ASSERT_TRUE(game_setup(g, VARIANT_MASTERS, "17 17 3", "16 1", SIDE_LIGHT, ""));
    EXPECT_EQ(progress_sum(g, SIDE_LIGHT), 37);
    EXPECT_EQ(progress_sum(g, SIDE_DARK), 17);
}

TEST(Undo, AfterARosetteTheSameSideFacesTheSameThrow) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        Game g;
        game_new(g, v, 12345 + v);
        bool seen = false;
        while (!seen && g.winner < 0) {
            game_throw(g);
            int moves[MAX_LEGAL];
            const int n = legal_moves(g, moves);
            int pick = -1;
            for (int i = 0; i < n; ++i)
                if (is_rosette(v, move_target(g, moves[i]))) pick = moves[i];
            if (pick < 0 && n > 0) pick = moves[n - 1];
            const Game before = g;
            ASSERT_TRUE(game_play(g, pick));
            if (g.last_move.again) {
                seen = true;
                game_undo(g, 1);
                EXPECT_EQ(g.turn, before.turn);
                EXPECT_EQ(g.roll, before.roll);
                EXPECT_TRUE(same(g, before)) << VARIANTS[v].key;
            }
        }
        EXPECT_TRUE(seen);
    }
}

TEST(Undo, ImposedThrowsComeBackAndBadCountsDoNothing) {
    Game g;
    ASSERT_TRUE(game_setup(g, VARIANT_ROYAL, "", "", SIDE_DARK, "44"));
    game_throw(g);
    ASSERT_TRUE(game_play(g, 0)); // dark to 4, again
    game_throw(g);
    ASSERT_TRUE(game_play(g, 4)); // dark to 8, again
    const Game played = g;
    for (int k : {0, -1, 3, 100}) {
        game_undo(g, k);
        EXPECT_TRUE(same(g, played)) << k;
    }
    game_undo(g, 2);
    EXPECT_EQ(g.moves_played, 0);
    EXPECT_EQ(g.turn, SIDE_DARK);
    EXPECT_EQ(g.roll, 4);
    EXPECT_EQ(g.given_count, 2);
    EXPECT_EQ(g.last_move.from, -1);
    EXPECT_EQ(g.squares[SIDE_DARK][0], 7);
}

// Undo replays from the starting position; a record that came from a set-up position does not
// replay there, and the game must then stay as it was instead of turning into another game.
TEST(Undo, ARecordThatDoesNotReplayLeavesTheGameAlone) {
    struct Case {
        const char* light;
        const char* dark;
        const char* throws;
        int moves[2]; // light's from squares; -1 ends the list
        const char* why;
    };
    const Case cases[] = {
        {"13 10", "", "2", {13, -1}, "the first move leaves a square that starts empty"},
        // From the start the same moves are legal and end on the same squares, but the capture
        // of the set-up piece does not happen there.
        {"", "5", "41", {0, 4}, "the last move took a set-up piece"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Game g;
        ASSERT_TRUE(game_setup(g, VARIANT_ROYAL, c.light, c.dark, SIDE_LIGHT, c.throws));
        for (int from : c.moves) {
            if (from < 0) break;
            game_throw(g);
            ASSERT_TRUE(game_play(g, from));
        }
        const Game played = g;
        game_undo(g, 1);
        EXPECT_TRUE(same(g, played));
    }
}

// A game set up from a position replays from that position when undo is given it: every move
// comes back, lost turns and captures of set-up pieces included, with the record's own seed
// and imposed throws, though the start carries neither (as one rebuilt from a save does not).
// A start the record does not lead from is refused like the standard start above.
TEST(Undo, FromItsStartASetUpGameTakesEveryMoveBack) {
    struct Case {
        const char* light;
        const char* dark;
        const char* throws;
        int count;
        int moves[3]; // from squares in turn; -1 a lost turn
        const char* what;
    };
    const Case cases[] = {
        {"13 10", "", "204", 3, {13, -1, 10}, "a piece home, dark's lost turn, a rosette"},
        {"", "5", "41", 2, {0, 4}, "the last move took a set-up piece"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        ASSERT_TRUE(game_setup(g, VARIANT_ROYAL, c.light, c.dark, SIDE_LIGHT, c.throws));
        g.seed = 0x5eed; // as read from a save
        Game start;
        ASSERT_TRUE(game_setup(start, VARIANT_ROYAL, c.light, c.dark, SIDE_LIGHT, ""));
        Game thrown[3]; // before each move, its throw made
        for (int i = 0; i < c.count; ++i) {
            game_throw(g);
            thrown[i] = g;
            ASSERT_TRUE(game_play(g, c.moves[i])) << i;
        }
        const Game played = g;
        for (int k = 1; k <= c.count; ++k) {
            Game undone = played;
            game_undo(undone, k, &start);
            EXPECT_TRUE(same(undone, thrown[c.count - k])) << k;
        }

        Game elsewhere;
        ASSERT_TRUE(game_setup(elsewhere, VARIANT_ROYAL, "12 10", c.dark, SIDE_LIGHT, ""));
        Game other_rules = start;
        other_rules.variant = VARIANT_MASTERS;
        Game begun = start;
        game_throw(begun);
        game_play(begun, c.moves[0]);
        for (const Game* wrong : {&elsewhere, &other_rules, &begun}) {
            Game kept = played;
            game_undo(kept, 1, wrong);
            EXPECT_TRUE(same(kept, played));
        }
    }
}
