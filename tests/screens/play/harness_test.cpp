#include "harness/screen_harness.h"

using Harness = ScreenHarness;

// The harness itself: the clock moves only when the test says so, and a click lasts one frame.
TEST_F(Harness, ClockAndClickAreTheTestsOwn) {
    const uint64_t start = app().now;
    step(100);
    EXPECT_EQ(app().now, start + 100);
    app().input.released = 1;
    frame();
    EXPECT_EQ(app().input.released, 0);
}
