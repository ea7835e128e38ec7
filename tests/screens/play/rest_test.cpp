// A window at rest: what each frame says about its next change (wake_at), and a run driven as
// the main loop drives it, sleeping whenever the frame says nothing moves.

#include "harness/loop_harness.h"

#include "rules/rules.h"
#include "screens/play/play_internal.h"
#include "screens/screens.h"

#include <cstring>
#include <functional>

namespace {

// Draws single frames of chosen states on a clock the tests set themselves and compares the
// wake_at each frame leaves with a known moment. Two longer runs then play moves through the
// harness's loop, which must reach a move count and also sleep often enough. The last test checks
// loop_wait_ms, the step from a wake moment to a wait in milliseconds. Expected moments are
// counted from T, so each state must start with the clock there.
constexpr PlayerSetup HUMAN = {"Ann", 0, 1, 0};
constexpr PlayerSetup EASY = {"Computer", 1, 0, 0};
constexpr uint64_t T = 100000; // the harness's clock at the start of every case

class Rest : public LoopHarness {
  protected:
    void SetUp() override {
        LoopHarness::SetUp();
        title_forget_autosave();
    }
    // The ASSERT returns only from this helper, so after a failed setup the calling case still
    // runs on, with play not resumed.
    void position(const char* light, const char* dark, int side, const char* throws,
                  PlayerSetup l = HUMAN, PlayerSetup d = EASY) {
        app().table.players[0] = l;
        app().table.players[1] = d;
        ASSERT_TRUE(game_setup(app().table.game, VARIANT_ROYAL, light, dark, side, throws));
        note_start(app(), app().table.game);
        resume_play(app());
    }

    // A game driven as the loop drives it until `moves` moves; a person plays the first
    // legal move as soon as they may.
    void play_as_the_loop(int moves) {
        // A win also ends the run, so the loop cannot hang on a finished game, but a win before
        // `moves` moves fails the first check below. The second wants more than half as many rests
        // as moves: over 15 for 30 moves.
        const int rests = run_as_the_loop(
            [&] { return app().table.game.moves_played >= moves || app().table.game.winner != -1; },
            [&] {
                // False tells the loop that nothing was done. The person only ever moves here and
                // never throws, so the throws must come from elsewhere.
                if (!can_choose(app().table, app().play, app().now)) return false;
                play_move(app(), first_legal());
                return true;
            });
        EXPECT_GE(app().table.game.moves_played, moves);
        EXPECT_GT(rests, moves / 2) << "the run never rested";
    }
};

struct NextChange {
    const char* state;
    // wake_at is read as soon as this returns, so the last thing it does must be a frame drawn at
    // the clock under test.
    std::function<void(App&)> make; // sets the state up and draws its frame
    uint64_t expected;              // wake_at: WAKE_NEVER, or a moment; T = now
};

// A marker rather than a moment: it selects the looser check in the loop below, which accepts any
// wake_at that is not after the clock.
constexpr uint64_t NOW = 0; // every frame

TEST_F(Rest, EachStateNamesItsNextChange) {
    // The throw is made before the clock moves, so waits that run from it are counted from the
    // earlier time, not from the frame drawn here.
    const auto throw_at = [&](App& a, uint64_t later) {
        throw_dice(a);
        a.now += later;
        frame();
    };
    // The lambdas run only in the loop below, each on a fresh harness, so a case may change
    // settings or the clock freely.
    const NextChange cases[] = {
        {"the title",
         [&](App& a) {
             a.screen = SCREEN_TITLE;
             frame();
         },
         WAKE_NEVER},
        {"a toast just raised",
         [&](App& a) {
             a.screen = SCREEN_TITLE;
             toast_show(a, "Saved");
             frame();
         },
         T + 2200},
        {"a toast fading",
         [&](App& a) {
             a.screen = SCREEN_TITLE;
             toast_show(a, "Saved");
             // With the toast raised at T, its fade starts at T + 2200: 2300 falls inside it and
             // needs frame after frame, while 2601 in the next case is past its end.
             a.now += 2300;
             frame();
         },
         NOW},
        {"a toast gone",
         [&](App& a) {
             a.screen = SCREEN_TITLE;
             toast_show(a, "Saved");
             a.now += 2601;
             frame();
         },
         WAKE_NEVER},
        {"a name being typed: the caret's next blink",
         [&](App& a) {
             a.screen = SCREEN_SETUP;
             a.name_edit = 1;
             // The blink follows the clock's half seconds, not the start of typing: from 100200
             // the next one is 100500, only 300 ms away.
             a.now = T + 200;
             frame();
         },
         T + 500},
        {"the setup, no name typed",
         [&](App& a) {
             a.screen = SCREEN_SETUP;
             frame();
         },
         WAKE_NEVER},
        {"a person to throw",
         [&](App&) {
             position("", "", SIDE_LIGHT, "2");
             frame();
         },
         WAKE_NEVER},
        {"a person to throw, thrown for them",
         [&](App&) {
             g_settings.auto_throw = 1;
             position("", "", SIDE_LIGHT, "2");
             frame();
         },
         T + 450},
        {"the dice tumbling",
         [&](App& a) {
             position("", "", SIDE_LIGHT, "2");
             throw_at(a, 100);
         },
         NOW},
        {"a person choosing a piece to bring on: its ring pulses",
         [&](App& a) {
             position("", "", SIDE_LIGHT, "2");
             throw_at(a, SETTLE_MS);
         },
         NOW},
        {"a person choosing a piece on the board: its ring pulses",
         [&](App& a) {
             position("1 2 3 4 5 6 7", "", SIDE_LIGHT, "2");
             throw_at(a, SETTLE_MS);
         },
         NOW},
        {"a person choosing a piece without hints",
         [&](App& a) {
             // The same choice as two cases above, but with no ring to pulse the picture is still,
             // and the window may sleep until an event.
             g_settings.hints = 0;
             position("", "", SIDE_LIGHT, "2");
             throw_at(a, SETTLE_MS);
         },
         WAKE_NEVER},
        {"pointing at a move that takes, without hints: its ring pulses",
         [&](App& a) {
             g_settings.hints = 0;
             // 5 + 2 = 7, where dark stands, so the move takes. The pointer has to be on the piece
             // before throw_at draws the frame.
             position("5", "7", SIDE_LIGHT, "2");
             const BoardLayout layout = play_layout(a);
             const BoardPoint at = square_point(&layout, SIDE_LIGHT, 5);
             point(at.x, at.y);
             throw_at(a, SETTLE_MS);
         },
         NOW},
        {"a piece sliding",
         [&](App& a) {
             position("", "", SIDE_LIGHT, "2");
             throw_at(a, SETTLE_MS);
             play_move(a, 0);
             a.now += 50;
             frame();
         },
         NOW},
        {"a lost turn: its pass",
         [&](App& a) {
             position("", "", SIDE_LIGHT, "0");
             // The frame is drawn at T + SETTLE_MS, yet the pass stays due at T + 2050, however
             // late the frame comes.
             throw_at(a, SETTLE_MS);
         },
         T + 2050},
        {"the computer to throw",
         [&](App&) {
             position("", "", SIDE_DARK, "2");
             frame();
         },
         T + 350},
        {"the computer's answer waiting for its moment",
         [&](App& a) {
             position("", "", SIDE_DARK, "2");
             a.now = T + 350;
             frame(); // throws
             a.now += 16;
             frame(); // starts the search
             // The search runs apart from the frames, so its answer has to be in before the clock
             // jumps on.
             wait_for_answer();
             // Set outright, so the 16 ms step above does not shift the sum. The dice thrown at T
             // + 350 rest SETTLE_MS later and the move comes 350 ms after that, so this frame is
             // 300 ms early.
             a.now = T + 350 + SETTLE_MS + 50; // the dice at rest
             frame();
         },
         T + 350 + 350 + SETTLE_MS},
        {"the menu open on the computer's turn",
         [&](App& a) {
             position("", "", SIDE_DARK, "2");
             a.play.menu_open = 1;
             // Well past the 350 ms at which the computer would throw, so an open menu must hold
             // the turn back and not merely delay the wake.
             a.now += 1000;
             frame();
         },
         WAKE_NEVER},
        {"two computers paused",
         [&](App& a) {
             position("", "", SIDE_LIGHT, "2", EASY, EASY);
             a.play.paused = 1;
             frame();
         },
         WAKE_NEVER},
        {"a won game: the result panel's delay",
         [&](App& a) {
             position("15 15 15 15 15 15 13", "", SIDE_LIGHT, "2");
             throw_at(a, SETTLE_MS);
             // 13 + 2 = 15 brings the last piece home and wins. The slide starts at T + SETTLE_MS
             // and takes two steps, and the panel follows 500 ms after it ends.
             play_move(a, 13);
             a.now = a.play.turn_clock; // the slide's end
             frame();
         },
         T + SETTLE_MS + 2 * STEP_MS + 500},
        {"a won game with its result shown",
         [&](App& a) {
             position("15 15 15 15 15 15 13", "", SIDE_LIGHT, "2");
             throw_at(a, SETTLE_MS);
             play_move(a, 13);
             a.now = a.play.result_at + 16;
             frame();
         },
         WAKE_NEVER},
    };
    for (const NextChange& c : cases) {
        SCOPED_TRACE(c.state);
        // The first TearDown pairs with the SetUp googletest already ran, and the last SetUp with
        // its closing TearDown. Without the rebuild, a case's hints or auto_throw would leak into
        // the next.
        TearDown();
        SetUp();
        ASSERT_EQ(app().now, T);
        point(5, 5); // on the window, over no control
        c.make(app());
        if (c.expected == NOW)
            EXPECT_LE(app().wake_at, app().now) << "animates";
        else
            EXPECT_EQ(app().wake_at, c.expected) << "now " << app().now;
    }
}

TEST_F(Rest, APersonAgainstTheComputerMissesNothingWhileTheLoopRests) {
    // Needed for the run to get anywhere, as the person's callback does not throw.
    g_settings.auto_throw = 1;
    app().setup_players[0] = HUMAN;
    app().setup_players[1] = EASY;
    start_new_game(app()); // with its toast
    point(5, 5);
    play_as_the_loop(30);
}

TEST_F(Rest, TwoComputersWithADelayMissNothingWhileTheLoopRests) {
    g_settings.ai_delay = 2; // 1000 ms: each waits 500
    position("", "", SIDE_LIGHT, "", EASY, EASY);
    point(5, 5);
    play_as_the_loop(16);
}

TEST(RestWait, TheLoopSleepsUntilTheWakeMomentOrAnEvent) {
    struct Case {
        uint64_t now, wake_at;
        int32_t wait_ms;
    };
    // The overdue row matters because the times are unsigned: 999 - 1000 would wrap to a huge
    // wait. The last row exceeds int32_t and must be capped, not turned into -1, which would drop
    // the timeout.
    const Case cases[] = {
        {1000, 0, 0},                           // animating
        {1000, 1000, 0},                        // due now
        {1000, 999, 0},                         // overdue
        {1000, 1001, 1},                        // a ms away
        {1000, 3200, 2200},                     // a toast's fade
        {1000, WAKE_NEVER, -1},                 // only an event
        {1000, 1000 + (1ull << 40), INT32_MAX}, // far, but not never
    };
    for (const Case& c : cases)
        EXPECT_EQ(loop_wait_ms(c.now, c.wake_at), c.wait_ms) << c.now << " " << c.wake_at;
}

} // namespace
