// The tutorial at rest: the next change each of its waits names, and Show me and a retry
// driven as the main loop drives them, sleeping whenever the frame says nothing moves.

#include "harness/loop_harness.h"

#include "tutorial/tutorial.h"

namespace {

const int R = VARIANT_ROYAL;
constexpr float SHOW_X = 1639, SHOW_Y = 1012; // Show me
constexpr uint64_t SLIDE_2_MS = 2 * STEP_MS;  // lesson 3's moves slide 2 squares
constexpr uint64_t T = 100000;                // the harness's clock at the start

class TutorRest : public LoopHarness {
  protected:
    void SetUp() override {
        LoopHarness::SetUp();
        tutorial_state() = Tutorial{};
        tutorial_start(app(), R, 2);
        point(5, 5); // on the window, over no control
        frame();
    }
    Tutorial& tut() { return tutorial_state(); }
    // The learner's throw of the lesson's first throw, settled.
    void learner_throw() {
        throw_dice(app());
        app().now += SETTLE_MS;
        frame();
    }
};

TEST_F(TutorRest, EachWaitNamesItsNextChange) {
    EXPECT_EQ(app().wake_at, WAKE_NEVER) << "a lesson waiting for the learner's throw";

    click(SHOW_X, SHOW_Y);
    ASSERT_TRUE(tut().demonstration);
    frame(); // as the loop draws one after every input
    EXPECT_EQ(app().wake_at, T + 400) << "Show me's throw";
    app().now = T + 400;
    frame();
    ASSERT_GE(app().table.game.roll, 0);
    EXPECT_LE(app().wake_at, app().now) << "the tumble";

    tutorial_start(app(), R, 2); // the lesson afresh
    learner_throw();
    play_move(app(), 5); // not the lesson's move
    app().now += SLIDE_2_MS;
    frame();
    ASSERT_EQ(tut().verdict, -1);
    EXPECT_EQ(app().wake_at, tut().verdict_at + 1501) << "\"Not quite\", then the retry";
}

// With hints the rings pulse while Show me waits to move; without, the loop rests then.
TEST_F(TutorRest, ShowMeMissesNothingWhileTheLoopRests) {
    for (const int hints : {1, 0}) {
        SCOPED_TRACE(hints ? "with hints" : "without hints");
        g_settings.hints = hints;
        tutorial_start(app(), R, 2);
        frame();
        click(SHOW_X, SHOW_Y);
        ASSERT_TRUE(tut().demonstration);
        const int rests =
            run_as_the_loop([&] { return tut().verdict != 0; }, [] { return false; }, 2000);
        EXPECT_EQ(tut().verdict, 1);
        EXPECT_EQ(rests, hints ? 1 : 2) << "before the throw, and before the move";
        frame();
        EXPECT_EQ(app().wake_at, WAKE_NEVER) << "\"Like this\" stands still";
    }
}

TEST_F(TutorRest, AWrongMoveIsTakenBackWhileTheLoopRests) {
    learner_throw();
    play_move(app(), 5);
    run_as_the_loop([&] { return tut().verdict == -1; }, [] { return false; }, 2000);
    const int rests =
        run_as_the_loop([&] { return tut().verdict == 0; }, [] { return false; }, 2000);
    EXPECT_EQ(app().table.game.moves_played, 0) << "the lesson set up again";
    EXPECT_EQ(rests, 1);
}

} // namespace
