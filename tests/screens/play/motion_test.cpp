// Reduced motion: the dice show their faces as soon as they are thrown and a moved piece
// stands on its destination from the next frame, while the pauses of the turn stay as they
// are; full motion tumbles and slides. A toast goes at its time without fading.

#include "screens/play/play_fixture.h"

#include "board/board.h"
#include "core/settings.h"
#include "screens/play/play.h"
#include "screens/play/play_internal.h"

namespace {

class Motion : public PlayFixture {
  protected:
    void TearDown() override {
        g_settings = SETTINGS_DEFAULTS;
        PlayFixture::TearDown();
    }
    BoardPoint at(int square) {
        const BoardLayout layout = play_layout(app());
        return square_point(&layout, SIDE_LIGHT, square);
    }
    // Pixels that differ between two frames in the square around a board square.
    static int changed_at(const Drawn& a, const Drawn& b, BoardPoint p) {
        return a.differing(b, int(p.x) - 50, int(p.y) - 50, 100, 100);
    }
};

struct MotionCase {
    int motion;
    bool in_place; // the first frame shows what the last one does
};
constexpr MotionCase MOTION_CASES[] = {{1, true}, {0, false}};

TEST_F(Motion, ThrowShowsItsFacesAtOnceWhenReduced) {
    for (const MotionCase& c : MOTION_CASES) {
        SCOPED_TRACE(c.motion ? "reduced" : "full");
        set_up("5", "", SIDE_LIGHT, "3");
        g_settings.hints = 0;
        g_settings.motion = c.motion;
        throw_dice(app());
        app().now += FRAME_MS;
        frame();
        const Drawn first(app().renderer);
        // Not yet time to pick: the pause after a throw is the same.
        EXPECT_FALSE(can_choose(app().table, app().play, app().now));
        app().now = app().play.thrown_at + SETTLE_MS;
        frame();
        const Drawn settled(app().renderer);
        EXPECT_TRUE(can_choose(app().table, app().play, app().now));
        const int tray = first.differing(settled, 1584, PLAY_TRAY_TOP, 282, PLAY_TRAY_H - 110);
        if (c.in_place)
            EXPECT_EQ(tray, 0);
        else
            EXPECT_GT(tray, 1000);
    }
}

TEST_F(Motion, MovedPieceStandsOnItsDestinationNextFrameWhenReduced) {
    for (const MotionCase& c : MOTION_CASES) {
        SCOPED_TRACE(c.motion ? "reduced" : "full");
        set_up("5", "", SIDE_LIGHT, "2");
        g_settings.hints = 0;
        g_settings.motion = c.motion;
        throw_dice(app());
        app().now += SETTLE_MS;
        frame();
        play_move(app(), 5);
        ASSERT_EQ(app().table.game.last_move.to, 7);
        const uint64_t ends = app().now + uint64_t(slide_total_ms(app()));
        app().now += FRAME_MS;
        frame();
        const Drawn first(app().renderer);
        // The turn waits for the move's time either way.
        EXPECT_TRUE(slide_running(app()));
        app().now = ends + 1;
        frame();
        const Drawn after(app().renderer);
        const int moved = changed_at(first, after, at(7)) + changed_at(first, after, at(6));
        if (c.in_place)
            EXPECT_EQ(moved, 0);
        else
            EXPECT_GT(moved, 1000);
    }
}

TEST_F(Motion, ToastGoesWithoutFadingWhenReduced) {
    set_up("5", "", SIDE_LIGHT, "2");
    for (const MotionCase& c : MOTION_CASES) {
        SCOPED_TRACE(c.motion ? "reduced" : "full");
        g_settings.motion = c.motion;
        toast_show(app(), "Hello");
        app().now += (TOAST_FULL_MS + TOAST_MS) / 2;
        EXPECT_EQ(toast_alpha(app()) == 1.0f, c.in_place);
        app().now += TOAST_MS;
        EXPECT_EQ(toast_alpha(app()), 0.0f);
    }
}

} // namespace
