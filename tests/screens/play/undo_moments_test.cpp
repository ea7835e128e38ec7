// Undo at the awkward moments of a game against the computer: the frame of the computer's
// throw, its dice still tumbling, its piece on the way, and the person's own piece on the way.
// Afterwards the board, the timers and the sounds are those of the person's decision, taken
// again at once with the same throw.

#include "screens/play/game_fixture.h"

#include "screens/play/play.h"
#include "sound/sound.h"

#include <memory>

namespace {

enum Moment { COMPUTER_THROWS, COMPUTER_TUMBLES, COMPUTER_SLIDES, PERSON_SLIDES };

struct MomentCase {
    const char* what;
    Moment moment;
};
constexpr MomentCase MOMENT_CASES[] = {
    {"the frame of the computer's throw", COMPUTER_THROWS},
    {"the computer's dice tumbling", COMPUTER_TUMBLES},
    {"the computer's piece sliding", COMPUTER_SLIDES},
    {"the person's piece sliding", PERSON_SLIDES},
};

// Some moves in, so pieces stand on the board whose picture is compared.
constexpr int PIECES_OUT_BY = 8;
// Where the board is drawn, row above to row below.
constexpr int BOARD_X = 30, BOARD_TOP = 250, BOARD_W = 1500, BOARD_H = 580;

class UndoMoments : public GameFixture {
  protected:
    bool reached(Moment m) {
        const Game& g = app().table.game;
        const int n = g.moves_played;
        if (n == 0 || g.winner >= 0) return false;
        const bool computer_moved_last =
            g.move_sides[n - 1] == SIDE_DARK && g.move_log[n - 1].from != LOST_TURN;
        switch (m) {
        case COMPUTER_THROWS:
            return g.turn == SIDE_DARK && g.roll >= 0 && app().now == app().play.thrown_at;
        case COMPUTER_TUMBLES:
            return g.turn == SIDE_DARK && g.roll >= 0 && app().now > app().play.thrown_at + 300 &&
                   !throw_settled(app());
        case COMPUTER_SLIDES:
            return computer_moved_last && slide_running(app()) &&
                   app().now > app().play.slide_start + 60;
        case PERSON_SLIDES:
            return g.move_sides[n - 1] == SIDE_LIGHT && g.move_log[n - 1].from != LOST_TURN &&
                   slide_running(app());
        }
        return false;
    }
    // Plays on until the moment comes right after a move of the person's; `decision` is the
    // game as the person faced that move, `decision_drawn` its picture.
    bool play_until(Moment m) {
        return run_until(
            [&] {
                Game& g = app().table.game;
                if (g.winner >= 0) return false;
                if (g.turn == SIDE_LIGHT && g.roll < 0 && !slide_running(app())) {
                    throw_dice(app());
                    app().now += SETTLE_MS;
                    frame();
                    if (first_legal() < 0) return false; // a lost turn: not a decision
                    decision = g;
                    decision_drawn = std::make_unique<Drawn>(app().renderer);
                    play_move(app(), first_legal());
                    mine = g.moves_played;
                }
                wait_for_answer();
                return mine >= PIECES_OUT_BY && g.moves_played <= mine + 1 && reached(m);
            },
            600000);
    }

    Game decision{};
    std::unique_ptr<Drawn> decision_drawn;
    int mine = 0; // moves_played after the person's move
};

TEST_F(UndoMoments, UndoGivesThePersonTheSameDecisionWhateverIsOnTheMove) {
    g_settings.hints = 0; // no pulsing rings: the pictures compare exactly
    for (const MomentCase& c : MOMENT_CASES) {
        SCOPED_TRACE(c.what);
        mine = 0;
        seeded(41, HUMAN, EASY);
        ASSERT_TRUE(play_until(c.moment));
        ASSERT_GT(undo_count(app()), 0);

        click_at(UNDO_WIDE);
        const Game& g = app().table.game;
        EXPECT_TRUE(same_game(g, decision));
        EXPECT_EQ(g.moves_played, decision.moves_played);
        EXPECT_EQ(g.turn, SIDE_LIGHT);
        EXPECT_EQ(app().play.thrown_at, 0u);
        EXPECT_EQ(app().play.slide_start, 0u);
        EXPECT_FALSE(slide_running(app()));
        EXPECT_EQ(app().play.turn_clock, app().now);
        EXPECT_EQ(app().ai.thread, nullptr);
        EXPECT_TRUE(can_choose(app().table, app().play, app().now))
            << "the same throw, to choose again at once";

        // Nothing of the move taken back goes on: no steps sound, no piece lands.
        const uint64_t heard[3] = {sound_requests(SOUND_PLACE), sound_requests(SOUND_TAKE),
                                   sound_requests(SOUND_START)};
        step(3000);
        EXPECT_EQ(sound_requests(SOUND_PLACE), heard[0]);
        EXPECT_EQ(sound_requests(SOUND_TAKE), heard[1]);
        EXPECT_EQ(sound_requests(SOUND_START), heard[2]);
        EXPECT_TRUE(same_game(app().table.game, decision)) << "the computer waits for the person";
        const Drawn after(app().renderer);
        EXPECT_EQ(after.differing(*decision_drawn, BOARD_X, BOARD_TOP, BOARD_W, BOARD_H), 0)
            << "the board as the person last chose on it";
        shot((std::string("undo-") + std::to_string(int(c.moment)) + ".png").c_str());

        // And the game goes on from there: the same move again, then the computer's turn (after
        // another throw of the person's when the move earned one).
        play_move(app(), first_legal());
        EXPECT_EQ(app().table.game.moves_played, mine);
        ASSERT_TRUE(run_until(
            [&] {
                const Game& g = app().table.game;
                if (g.turn == SIDE_LIGHT && g.roll < 0 && !slide_running(app())) human_turn();
                wait_for_answer();
                for (int i = mine; i < g.moves_played; ++i)
                    if (g.move_sides[i] == SIDE_DARK) return true;
                return g.winner >= 0;
            },
            60000));
    }
}

} // namespace
