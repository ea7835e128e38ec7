/*
 * Plays whole games of random legal moves in each rule set and checks them step by step against
 * the move oracle and the record's invariants. play_checked runs the loop: throw, compare the
 * legal moves with the oracle's, pick one, play it, then check what the record says about it. It
 * can also hand back a copy of the game after each throw, and the undo tests use those copies as
 * the expected result of game_undo. The throws and the choices come from fixed seeds, so a failing
 * game can be played again exactly.
 */
#include "oracle.h"
#include "rules/rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int GAMES_PER_RULE_SET = 1500;
constexpr int UNDO_EVERY = 25; // one game in this many also checks undo at several points

// Compares raw bytes, so whatever the record holds past its current end has to match too, not just
// the entries in use.
bool same(const Game& a, const Game& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Shift and product both bind tighter than the xor. The largest product is 1499 * 7919 = 11870581,
// far below bit 40, so the two parts never overlap and each pair of variant and index has its own
// seed.
uint64_t game_seed(int variant, int i) {
    return uint64_t(variant) << 40 ^ uint64_t(i) * 7919u;
}

// Plays one game with random choices, checking everything that can be checked on the way.
// Fills `after_throw` with the game right after each throw when asked.
struct Seen {
    long captures = 0, agains = 0, lost_turns = 0;
};

// A failed ASSERT returns from this function only, so callers must test HasFatalFailure before
// they use the game. Entry m of after_throw is the game with m moves played and the next throw
// pending.
void play_checked(Game& g, Rng& pick, std::vector<Game>* after_throw, Seen* seen = nullptr) {
    while (g.winner < 0) {
        game_throw(g);
        ASSERT_GE(g.roll, 0);
        ASSERT_LE(g.roll, 4);
        if (after_throw) after_throw->push_back(g);
        int moves[MAX_LEGAL];
        OracleMove expected[MAX_LEGAL];
        const int n = legal_moves(g, moves);
        ASSERT_EQ(n, oracle_moves(g, expected));
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(moves[i], expected[i].from);
            ASSERT_EQ(move_target(g, moves[i]), expected[i].to);
        }
        // With no legal move, rng_below is not called and -1 goes to game_play as the lost turn.
        const int choice = n ? int(rng_below(pick, uint32_t(n))) : -1;
        // Read before game_play, which passes the turn on and adds an entry to the record.
        const int side = g.turn;
        const int before = g.moves_played;
        ASSERT_TRUE(game_play(g, choice < 0 ? -1 : moves[choice]));
        ASSERT_STREQ(broken_invariant(g), "");
        ASSERT_EQ(g.moves_played, before + 1);
        ASSERT_EQ(g.move_sides[before], side);
        ASSERT_EQ(g.last_move.side, side);
        if (seen) {
            seen->captures += g.last_move.captured != 0;
            seen->agains += g.last_move.again;
            seen->lost_turns += choice < 0;
        }
        if (choice >= 0) {
            ASSERT_EQ(g.last_move.captured, expected[choice].captured);
            ASSERT_EQ(g.move_log[before].from, moves[choice]);
            const bool again = g.last_move.again != 0;
            ASSERT_EQ(again, is_rosette(g.variant, expected[choice].to) &&
                                 expected[choice].to != VARIANTS[g.variant].path_length + 1);
            // Whose turn it is matters only while the game goes on, so it is not checked after the
            // winning move.
            if (g.winner < 0) {
                ASSERT_EQ(g.turn, again ? side : 1 - side);
            }
        } else {
            ASSERT_EQ(g.move_log[before].from, LOST_TURN);
            ASSERT_EQ(g.turn, 1 - side);
        }
        ASSERT_LE(g.moves_played, MAX_MOVES) << "the game did not end";
    }
}

} // namespace

TEST(RandomGames, EveryMoveKeepsTheRulesAndEveryGameEnds) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        SCOPED_TRACE(VARIANTS[v].key);
        Seen seen;
        for (int i = 0; i < GAMES_PER_RULE_SET; ++i) {
            Game g;
            game_new(g, v, game_seed(v, i));
            Rng pick;
            rng_seed(pick, uint64_t(i));
            play_checked(g, pick, nullptr, &seen);
            if (HasFatalFailure()) return;
            // A win means that all the winner's pieces stand on the home square, one past the
            // path: 7 pieces on square 15 in the royal game.
            EXPECT_EQ(g.squares[g.winner][VARIANTS[v].path_length + 1], VARIANTS[v].pieces);
        }
        // The games must have met the rules worth checking, or they proved little.
        EXPECT_GT(seen.captures, 1000);
        EXPECT_GT(seen.agains, 1000);
        EXPECT_GT(seen.lost_turns, 1000);
    }
}

// Undoing k entries gives exactly the game as it stood after the throw of the first undone
// move, and playing the same moves again gives back the very same bytes.
TEST(RandomGames, UndoThenReplayIsByteIdentical) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        SCOPED_TRACE(VARIANTS[v].key);
        for (int i = 0; i < GAMES_PER_RULE_SET; i += UNDO_EVERY) {
            Game g;
            game_new(g, v, game_seed(v, i));
            Rng pick;
            rng_seed(pick, uint64_t(i));
            std::vector<Game> after_throw;
            play_checked(g, pick, &after_throw);
            if (HasFatalFailure()) return;
            const int n = g.moves_played;
            ASSERT_EQ(int(after_throw.size()), n);
            Rng ks;
            rng_seed(ks, uint64_t(i) + 1000);
            // One move, two moves, the whole game, and two random depths from 1 to n.
            for (int k : {1, 2, n, 1 + int(rng_below(ks, uint32_t(n))),
                          1 + int(rng_below(ks, uint32_t(n)))}) {
                if (k > n) continue;
                Game undone = g;
                game_undo(undone, k);
                // Index of the first undone move. With n = 100 and k = 2 it is 98, and
                // after_throw[98] has 98 moves played and the 99th throw on the table.
                const int m = n - k;
                ASSERT_TRUE(same(undone, after_throw[m])) << "undo " << k << " of " << n;
                for (int j = m; j < n; ++j) {
                    // Undo leaves the throw of move m pending, so only the later moves need a new
                    // one.
                    if (j > m) game_throw(undone);
                    ASSERT_EQ(undone.roll, g.move_log[j].roll);
                    // The log marks a lost turn with LOST_TURN, while game_play expects -1 for it.
                    const int from = g.move_log[j].from == LOST_TURN ? -1 : g.move_log[j].from;
                    ASSERT_TRUE(game_play(undone, from));
                }
                ASSERT_TRUE(same(undone, g)) << "replay after undo " << k << " of " << n;
            }
        }
    }
}

// Imposed throws belong to the record: undo must keep them for the moves they cover.
TEST(RandomGames, UndoKeepsImposedThrows) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        Game g;
        // These sixteen throws cover the first sixteen moves and the rest are drawn, so small k
        // undoes drawn throws and large k reaches back into the imposed ones.
        ASSERT_TRUE(game_setup(g, v, "", "", SIDE_DARK, "4444333322221111"));
        Rng pick;
        rng_seed(pick, 77);
        std::vector<Game> after_throw;
        play_checked(g, pick, &after_throw);
        if (HasFatalFailure()) return;
        for (int k = 1; k <= g.moves_played; k += 3) {
            Game undone = g;
            game_undo(undone, k);
            EXPECT_TRUE(same(undone, after_throw[g.moves_played - k])) << VARIANTS[v].key << k;
        }
    }
}
