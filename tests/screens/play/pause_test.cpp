// Two computers at the table: their pace at the default turn time, Pause and Resume by the
// button and by Space, what waits while paused, and when Undo is offered to the onlooker.
// Also the Undo setting turned off.

#include "screens/play/game_fixture.h"

#include "sound/sound.h"
#include "screens/play/play.h"

namespace {

// The default turn time: each computer waits half of it before its throw and half of it
// plus the dice's tumble before its move.
constexpr uint64_t HALF_TURN_MS = 500;

class Pause : public GameFixture {
  protected:
    // Two computers on a royal position, the pieces and throws given.
    void computers(const char* light, const char* dark, const char* throws) {
        app().table.players[SIDE_LIGHT] = EASY;
        app().table.players[SIDE_DARK] = OTHER_EASY;
        ASSERT_TRUE(game_setup(app().table.game, VARIANT_ROYAL, light, dark, SIDE_LIGHT, throws));
        note_start(app(), app().table.game);
        resume_play(app());
    }
    // Frames over `ms`, each computer answer taken as soon as it is due.
    void run_for(uint64_t ms) {
        const uint64_t end = app().now + ms;
        while (app().now < end) {
            wait_for_answer();
            step();
        }
    }
};

TEST_F(Pause, TwoComputersAtTheDefaultTurnTimeThrowAfterHalfOfItAndMoveAfterTheTumble) {
    ASSERT_EQ(AI_DELAY_MS[g_settings.ai_delay], 2 * HALF_TURN_MS) << "the default setting";
    computers("", "", "2 3");
    const uint64_t t = app().now;
    app().now = t + HALF_TURN_MS - 1;
    frame();
    EXPECT_EQ(app().table.game.roll, -1);
    app().now = t + HALF_TURN_MS;
    frame();
    ASSERT_EQ(app().table.game.roll, 2);
    const uint64_t thrown = app().now;
    app().now += FRAME_MS;
    frame(); // the search starts
    wait_for_answer();
    app().now = thrown + HALF_TURN_MS + SETTLE_MS - 1;
    frame();
    EXPECT_EQ(app().table.game.moves_played, 0) << "the answer waits for the turn time";
    app().now = thrown + HALF_TURN_MS + SETTLE_MS;
    frame();
    ASSERT_EQ(app().table.game.moves_played, 1);
    // The next computer waits half the turn time after the slide before it throws.
    const uint64_t slide_end = app().play.turn_clock;
    EXPECT_EQ(slide_end, app().now + 2 * STEP_MS);
    app().now = slide_end + HALF_TURN_MS - 1;
    frame();
    EXPECT_EQ(app().table.game.roll, -1);
    app().now = slide_end + HALF_TURN_MS;
    frame();
    EXPECT_EQ(app().table.game.roll, 3);
    EXPECT_EQ(app().table.game.turn, SIDE_DARK);
}

// Paused, nothing of the computers' turn goes on: no throw, no move, no lost turn passing.
// Resumed, the turn goes on from where it stood, a throw again after half the turn time.
TEST_F(Pause, WhilePausedNeitherComputerThrowsMovesOrLosesItsTurn) {
    enum Toggle { BY_BUTTON, BY_SPACE };
    struct Case {
        const char* what;
        const char* throws;
        uint64_t pause_after_ms; // from the start of the turn
        int roll_when_paused;
    };
    constexpr Case CASES[] = {
        {"before the throw", "2", 100, -1},
        {"while the dice tumble", "2", HALF_TURN_MS + 100, 2},
        {"with the answer ready", "2", HALF_TURN_MS + SETTLE_MS + HALF_TURN_MS - 20, 2},
        {"a throw of nothing", "0", HALF_TURN_MS + SETTLE_MS + 100, 0},
    };
    for (Toggle toggle : {BY_BUTTON, BY_SPACE})
        for (const Case& c : CASES) {
            SCOPED_TRACE(std::string(c.what) + (toggle == BY_SPACE ? ", by Space" : ", by button"));
            computers("", "", c.throws);
            run_for(c.pause_after_ms);
            ASSERT_EQ(app().table.game.roll, c.roll_when_paused);
            ASSERT_EQ(app().table.game.moves_played, 0);
            wait_for_answer();
            const Game before = app().table.game;
            toggle == BY_SPACE ? press(SDLK_SPACE) : click_at(SECOND);
            ASSERT_EQ(app().play.paused, 1);
            EXPECT_EQ(app().play.turn_clock, app().now);
            if (c.roll_when_paused != 0) {
                EXPECT_STREQ(status_text(app(), SIDE_LIGHT).text, "Paused");
            }
            run_for(PASS_MS + 10000);
            EXPECT_TRUE(same_game(app().table.game, before));
            EXPECT_EQ(app().play.paused, 1);

            const uint64_t resumed = app().now + FRAME_MS;
            app().now = resumed;
            toggle == BY_SPACE ? press(SDLK_SPACE) : click_at(SECOND);
            ASSERT_EQ(app().play.paused, 0);
            if (c.roll_when_paused < 0) {
                EXPECT_EQ(app().play.turn_clock, resumed);
                app().now = resumed + HALF_TURN_MS - 1;
                frame();
                EXPECT_EQ(app().table.game.roll, -1) << "half the turn time from the resume";
                app().now = resumed + HALF_TURN_MS;
                frame();
                EXPECT_EQ(app().table.game.roll, 2);
            } else {
                // Long due: the move or the lost turn comes in the resuming frame or the next.
                wait_for_answer();
                step();
                EXPECT_EQ(app().table.game.moves_played, 1);
            }
        }
}

TEST_F(Pause, SpaceThrowsInAGameWithAPersonAndNeverPauses) {
    app().table.players[SIDE_LIGHT] = HUMAN;
    app().table.players[SIDE_DARK] = EASY;
    ASSERT_TRUE(game_setup(app().table.game, VARIANT_ROYAL, "", "", SIDE_LIGHT, "2"));
    resume_play(app());
    press(SDLK_SPACE);
    EXPECT_EQ(app().table.game.roll, 2);
    EXPECT_EQ(app().play.paused, 0);
    // The computer's own turn: Space neither throws for it nor pauses it.
    ASSERT_TRUE(game_setup(app().table.game, VARIANT_ROYAL, "", "", SIDE_DARK, "3"));
    resume_play(app());
    press(SDLK_SPACE);
    EXPECT_EQ(app().table.game.roll, -1);
    EXPECT_EQ(app().play.paused, 0);
}

// Between two computers Undo is for the onlooker who has stopped the game or seen its end, and
// takes back one entry; while they play it is disabled, Ctrl+Z too.
TEST_F(Pause, TwoComputersUndoOnlyWhilePausedOrAfterTheWin) {
    seeded(21, EASY, OTHER_EASY);
    ASSERT_TRUE(run_until(
        [&] {
            wait_for_answer();
            return app().table.game.moves_played >= 3 && !slide_running(app());
        },
        120000));
    const Game playing = app().table.game;
    const uint64_t undos = sound_requests(SOUND_UNDO);
    EXPECT_EQ(undo_count(app()), 0);
    click_at(UNDO_NARROW);
    chord(SDLK_Z, SDL_KMOD_LCTRL);
    EXPECT_GE(app().table.game.moves_played, playing.moves_played) << "nothing taken back";
    EXPECT_EQ(sound_requests(SOUND_UNDO), undos);

    click_at(SECOND);
    ASSERT_EQ(app().play.paused, 1);
    const Game paused = app().table.game;
    EXPECT_EQ(undo_count(app()), 1);
    click_at(UNDO_NARROW);
    EXPECT_EQ(app().table.game.moves_played, paused.moves_played - 1);
    chord(SDLK_Z, SDL_KMOD_LCTRL);
    EXPECT_EQ(app().table.game.moves_played, paused.moves_played - 2);
    EXPECT_EQ(app().play.paused, 1) << "still paused";
    EXPECT_EQ(app().ai.thread, nullptr);
    const Game undone = app().table.game;
    run_for(5000);
    EXPECT_TRUE(same_game(app().table.game, undone)) << "nothing plays on while paused";

    // After the win: one entry back, the game goes on, and the computers play it again.
    g_settings.ai_delay = 0;
    put_won(21);
    resume_play(app());
    frame();
    const int won_at = app().table.game.moves_played;
    EXPECT_EQ(undo_count(app()), 1);
    click_at(VIEW_BOARD);
    click_at(UNDO_NARROW);
    EXPECT_EQ(app().table.game.winner, -1);
    EXPECT_EQ(app().table.game.moves_played, won_at - 1);
    ASSERT_TRUE(run_until(
        [&] {
            wait_for_answer();
            return app().table.game.moves_played == won_at;
        },
        60000));
}

struct UndoOffCase {
    const char* what;
    PlayerSetup light, dark;
};
constexpr UndoOffCase UNDO_OFF_CASES[] = {
    {"two people", HUMAN, OTHER_HUMAN},
    {"a person and a computer", HUMAN, EASY},
    {"two computers, paused", EASY, OTHER_EASY},
};

// With the setting off there is no Undo button and Ctrl+Z does nothing, even where Undo would
// be possible; Pause keeps its place.
TEST_F(Pause, WithTheUndoSettingOffNothingIsTakenBack) {
    for (const UndoOffCase& c : UNDO_OFF_CASES) {
        SCOPED_TRACE(c.what);
        g_settings.undo = 1;
        const bool computers = c.light.computer && c.dark.computer;
        seeded(33, c.light, c.dark);
        ASSERT_TRUE(run_until(
            [&] {
                wait_for_answer();
                if (!app().table.players[app().table.game.turn].computer &&
                    app().table.game.roll < 0)
                    human_turn();
                return app().table.game.moves_played >= 2 && !slide_running(app()) &&
                       app().table.game.roll < 0 && (computers || undo_count(app()) > 0);
            },
            120000));
        if (computers) click_at(SECOND);
        ASSERT_EQ(app().play.paused, computers ? 1 : 0);
        frame();
        ASSERT_GT(undo_count(app()), 0);
        const Drawn on(app().renderer);

        g_settings.undo = 0;
        frame();
        const Drawn off(app().renderer);
        EXPECT_EQ(undo_count(app()), 0);
        EXPECT_GT(on.differing(off, 1560, 130, computers ? 150 : 330, 64), 3000)
            << "the button is gone";
        if (computers) {
            EXPECT_EQ(on.differing(off, 1733, 130, 157, 64), 0) << "the second button stays put";
        }
        const Game before = app().table.game;
        click_at(computers ? UNDO_NARROW : UNDO_WIDE);
        chord(SDLK_Z, SDL_KMOD_LCTRL);
        EXPECT_TRUE(same_game(app().table.game, before));
        if (computers) {
            click_at(SECOND);
            EXPECT_EQ(app().play.paused, 0) << "Resume where Pause was";
        }
    }
}

} // namespace
