// The panels and the tray in the whole play screen, frame by frame: a person's turn from the
// throw to a capture, the computer's answer, and a won game.
#include "screens/play/play_fixture.h"

namespace {

class PanelsOnScreen : public PlayFixture {
  protected:
    // Software drawing is slow: jump the clock and draw one frame there.
    void jump(uint64_t ms) {
        app().now += ms;
        frame();
    }
};

// The name is outside text: drawn as it is, never read as a format.
constexpr const char* ODD_NAME = "%s%n%d Wilhelmina Bramble";

TEST_F(PanelsOnScreen, AThrowACaptureAndTheReply) {
    App& a = app();
    set_up("5", "7", SIDE_LIGHT, "20", false, true);
    std::snprintf(a.table.players[SIDE_LIGHT].name, sizeof a.table.players[SIDE_LIGHT].name, "%s",
                  ODD_NAME);
    resume_play(a);
    step();
    shot("play-throw-the-dice.png");
    EXPECT_STREQ(status_text(a, SIDE_LIGHT).text, "Throw the dice");

    press(SDLK_SPACE); // through the tray, once
    EXPECT_EQ(a.table.game.roll, 2);
    EXPECT_EQ(a.play.paused, 0);
    jump(300);
    shot("play-tumbling.png");
    jump(500);
    EXPECT_STREQ(status_text(a, SIDE_LIGHT).text, "Choose a piece");
    const BoardLayout layout = {30, 540, 1500, 0};
    const BoardPoint five = square_point(&layout, SIDE_LIGHT, 5);
    point(five.x, five.y);
    step();
    shot("play-choose.png");
    click(five.x, five.y); // 5 -> 7 takes dark's piece
    ASSERT_EQ(a.table.game.last_move.captured, 7);
    jump(400);
    shot("play-capture-in-flight.png");
    EXPECT_EQ(piece_row_counts(a, SIDE_DARK).waiting, 6);
    EXPECT_STREQ(status_text(a, SIDE_DARK).text, "");

    ASSERT_TRUE(run_until([&] { return a.table.game.roll == 0; }, 2000, 100));
    EXPECT_EQ(piece_row_counts(a, SIDE_DARK).waiting, 7);
    jump(800);
    shot("play-threw-nothing.png");
    EXPECT_STREQ(status_text(a, SIDE_DARK).text, "Threw nothing");
}

TEST_F(PanelsOnScreen, AWonGame) {
    App& a = app();
    set_up("15 15 15 15 15 15 13", "4 9", SIDE_LIGHT, "2");
    resume_play(a);
    press(SDLK_RETURN);
    jump(800);
    const BoardLayout layout = {30, 540, 1500, 0};
    const BoardPoint at = square_point(&layout, SIDE_LIGHT, 13);
    click(at.x, at.y);
    ASSERT_EQ(a.table.game.winner, SIDE_LIGHT);
    jump(200);
    shot("play-winning-slide.png");
    EXPECT_EQ(piece_row_counts(a, SIDE_LIGHT).home, 6);
    jump(1000);
    shot("play-won.png");
    EXPECT_EQ(piece_row_counts(a, SIDE_LIGHT).home, 7);
    EXPECT_STREQ(status_text(a, SIDE_LIGHT).text, "Winner!");
}

} // namespace
