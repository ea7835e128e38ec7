// The review screen: the chart's marks where the turns' values put them, the board stepped
// by the arrow keys and shown at a clicked row, the computation dropped on the way out, and
// the load screen's Review, which opens nothing for a save that does not read. Exact values
// come from a view of Twenty Squares over values in memory; without one the coach estimates.
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "coach/coach.h"
#include "harness/made_up_table.h"
#include "screens_fixture.h"
#include "solve/solve.h"
#include "tables/tables.h"

namespace {

constexpr PlayerSetup PLAYERS[2] = {{"Ann", 0, 1, 0}, {"Computer", 1, 2, 3}};
constexpr int HINTS[2] = {3, 1};

class ReviewScreen : public ScreensTest {
  protected:
    // Twenty's table over values that spread the moves' classes.
    void twenty_ready() {
        ASSERT_TRUE(made_up_twenty(table, true));
        tables_use_view(app().tables, VARIANT_TWENTY, table.view);
    }
    // The review screen on `game`, opened from the title, and its first frame drawn.
    void open(const Game& game) {
        app().screen = SCREEN_TITLE;
        review_open(app(), game, StartPosition{}, PLAYERS, HINTS);
        frame();
    }
    // Frames, in real time, until the coach has answered; the review, or null after a minute.
    const Review* answered() {
        for (int i = 0; i < 6000 && coach_state(app().review.ask) == COACH_THINKING; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            step();
        }
        step();
        return coach_review(app().review.ask);
    }
    MadeUpTable table;
};

float mark_x(int turn, int count) {
    return REVIEW_PLOT.x + REVIEW_PLOT.w * float(turn + 1) / float(count);
}
float mark_y(double light) {
    return REVIEW_PLOT.y + REVIEW_PLOT.h * float(1.0 - light);
}

// Two turns with a move, well off the middle line and of different classes where the game
// has them: each mark is drawn in its class's colour at its turn and light's chance, and not
// at the chance mirrored about the middle.
TEST_F(ReviewScreen, TheChartsMarksSitWhereTheValuesPutThem) {
    twenty_ready();
    const Game game = played_game(VARIANT_TWENTY, 24);
    open(game);
    const Review* review = answered();
    ASSERT_NE(review, nullptr);
    ASSERT_EQ(review->source, SOURCE_EXACT);
    const int count = int(review->turns.size());
    ASSERT_EQ(count, game.moves_played);

    std::vector<int> picked;
    for (int i = 0; i < count && picked.size() < 2; ++i) {
        const ReviewTurn& t = review->turns[size_t(i)];
        if (t.from < 0 || std::fabs(t.light - 0.5) < 0.1) continue;
        if (!picked.empty() && review->turns[size_t(picked[0])].klass == t.klass && i + 1 < count)
            continue; // another class, while the game may still have one
        picked.push_back(i);
    }
    if (picked.size() < 2) // one class only: any second mark off the middle
        for (int i = 0; i < count && picked.size() < 2; ++i)
            if (review->turns[size_t(i)].from >= 0 &&
                std::fabs(review->turns[size_t(i)].light - 0.5) >= 0.1 && i != picked[0])
                picked.push_back(i);
    ASSERT_EQ(picked.size(), 2u) << "the game has too few moves off the middle line";

    shot("review-exact.png");
    const Pixels drawn(app().renderer);
    for (int i : picked) {
        const ReviewTurn& t = review->turns[size_t(i)];
        SCOPED_TRACE("turn " + std::to_string(i) + ", class " + std::to_string(t.klass));
        const int x = int(std::lround(mark_x(i, count)));
        const Rgba colour = REVIEW_CLASS_COLOURS[t.klass];
        EXPECT_TRUE(near(drawn.at(x, int(std::lround(mark_y(t.light)))), colour));
        EXPECT_FALSE(near(drawn.at(x, int(std::lround(mark_y(1.0 - t.light)))), colour));
    }
}

// ← and → step through the turns, never past either end, and the board holds the stepped
// turn's position with its throw; a click on a row shows that row's turn, and End's turn
// scrolls the list to it.
TEST_F(ReviewScreen, ArrowsStepTheBoardAndARowShowsItsTurn) {
    twenty_ready();
    const Game game = played_game(VARIANT_TWENTY, 40);
    open(game);
    ASSERT_NE(answered(), nullptr);
    const ReviewView& r = app().review;
    auto board_is_turn = [&](int turn) {
        EXPECT_EQ(r.board.moves_played, turn);
        EXPECT_EQ(r.board.roll, int(game.move_log[turn].roll)) << "the turn's throw made";
    };
    ASSERT_EQ(r.shown, 0);
    const Pixels first(app().renderer);
    press(SDLK_LEFT);
    EXPECT_EQ(r.shown, 0) << "no turn before the first";
    press(SDLK_RIGHT);
    press(SDLK_RIGHT);
    EXPECT_EQ(r.shown, 2);
    board_is_turn(2);
    press(SDLK_LEFT);
    EXPECT_EQ(r.shown, 1);
    board_is_turn(1);
    const Pixels second(app().renderer);
    EXPECT_GT(second.differing(first, 40, 560, 1120, 400), 0) << "the board panel changed";

    click(REVIEW_LIST_X + 300, REVIEW_LIST_TOP + REVIEW_ROW_H * 7.5f);
    EXPECT_EQ(r.shown, 7);
    frame();
    board_is_turn(7);

    press(SDLK_END);
    frame();
    EXPECT_EQ(r.shown, game.moves_played - 1);
    board_is_turn(game.moves_played - 1);
    EXPECT_GT(r.scroll, 0.0f) << "the list follows the turn shown";
    press(SDLK_RIGHT);
    EXPECT_EQ(r.shown, game.moves_played - 1) << "no turn after the last";
    // The arrows are the turns' alone: they ring nothing, so Space after them presses nothing.
    press(SDLK_LEFT);
    press(SDLK_HOME);
    press(SDLK_SPACE);
    EXPECT_EQ(app().screen, SCREEN_REVIEW);
    EXPECT_EQ(r.shown, 0);
}

// A whole game estimated takes a while: Escape or Back while it is being computed cancels
// and joins the coach's thread and returns where the review was opened from.
TEST_F(ReviewScreen, LeavingDuringTheComputationCancelsIt) {
    const Game game = played_game(VARIANT_MASTERS, -1);
    ASSERT_GE(game.winner, 0);
    for (bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "Escape" : "Back");
        app().screen = SCREEN_SAVES;
        review_open(app(), game, StartPosition{}, PLAYERS, HINTS);
        EXPECT_EQ(app().screen, SCREEN_REVIEW);
        frame();
        ASSERT_EQ(coach_state(app().review.ask), COACH_THINKING);
        EXPECT_LE(app().wake_at, app().now + 250) << "the progress bar moves";
        shot("review-computing.png");
        if (by_key)
            press(SDLK_ESCAPE);
        else
            click(960, 1025);
        EXPECT_EQ(app().screen, SCREEN_SAVES);
        EXPECT_EQ(app().review.ask.job, nullptr) << "the thread was joined and its job freed";
        EXPECT_EQ(coach_state(app().review.ask), COACH_IDLE);
    }
}

// Without a thread the review is worked out in slices at the end of the screen's frames: each
// frame asks for the next at once, the bar grows across them, and Escape midway cancels it
// and frees its job.
TEST_F(ReviewScreen, InSlicesTheBarGrowsFrameByFrameAndLeavingCancels) {
    app().ai.cooperative = 1;
    const Game game = played_game(VARIANT_MASTERS, -1);
    ASSERT_GE(game.winner, 0);
    app().screen = SCREEN_SAVES;
    review_open(app(), game, StartPosition{}, PLAYERS, HINTS);
    frame();
    const CoachAsk& ask = app().review.ask;
    double last = coach_progress(ask);
    int grown = 0, frames = 0;
    while (coach_progress(ask) < 0.3 && frames < 100000) {
        ASSERT_EQ(coach_state(ask), COACH_THINKING);
        ASSERT_LE(app().wake_at, app().now) << "a slice to come: the next frame at once";
        step();
        ++frames;
        const double now = coach_progress(ask);
        ASSERT_GE(now, last);
        if (now > last) ++grown;
        last = now;
    }
    EXPECT_GT(grown, 5) << "the bar moved in many frames";
    EXPECT_LT(coach_progress(ask), 1);
    shot("review-slices.png");
    press(SDLK_ESCAPE);
    EXPECT_EQ(app().screen, SCREEN_SAVES);
    EXPECT_EQ(app().review.ask.job, nullptr);
    EXPECT_EQ(coach_state(app().review.ask), COACH_IDLE);
}

// Review on a row of the load screen: a save that reads opens its review (finished or not,
// with its hints) and Back returns to the list; one that no longer reads says so and leaves
// the screen and the review as they were.
TEST_F(ReviewScreen, TheLoadScreensReviewOpensASaveThatReadsAndNothingElse) {
    const struct {
        const char* name;
        bool broken;
    } cases[] = {{"a save that reads", false}, {"a save that no longer reads", true}};
    const Game game = played_game(VARIANT_ROYAL, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save_list_reset();
        std::filesystem::remove(data.file("save-20250101-100000.json"));
        char error[128] = "";
        ASSERT_TRUE(save_write(data.file("save-20250101-100000.json").c_str(), game, PLAYERS,
                               "2025-01-01 10:00", error, sizeof error, nullptr, HINTS))
            << error;
        app().screen = SCREEN_SAVES;
        app().back_screen = SCREEN_TITLE;
        app().toast_text[0] = '\0';
        frame();
        ASSERT_EQ(save_list().count, 1);
        if (c.broken) write_file("save-20250101-100000.json", "{\"game\": \"pellani\", \"mo");
        click(1120 + 80, 140 + 18 + 30); // the first row's Review
        if (c.broken) {
            EXPECT_EQ(app().screen, SCREEN_SAVES);
            EXPECT_EQ(std::string(app().toast_text).rfind("Could not review: ", 0), 0u)
                << app().toast_text;
            EXPECT_EQ(app().review.asked, 0);
            EXPECT_EQ(app().review.ask.job, nullptr);
            continue;
        }
        ASSERT_EQ(app().screen, SCREEN_REVIEW);
        const ReviewView& r = app().review;
        EXPECT_EQ(r.game.moves_played, game.moves_played);
        EXPECT_EQ(std::memcmp(r.game.move_log, game.move_log, sizeof game.move_log), 0);
        EXPECT_STREQ(r.players[1].name, "Computer");
        EXPECT_EQ(r.hints[0], HINTS[0]);
        EXPECT_EQ(r.hints[1], HINTS[1]);
        frame();
        EXPECT_EQ(r.asked, 1);
        press(SDLK_ESCAPE);
        EXPECT_EQ(app().screen, SCREEN_SAVES);
        EXPECT_EQ(app().back_screen, SCREEN_TITLE) << "the list still returns to the title";
    }
}

} // namespace
