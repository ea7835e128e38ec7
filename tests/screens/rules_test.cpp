#include "screens_fixture.h"

namespace {

using RulesScreen = ScreensTest;

// The headings are the only text in the highlight colour: find the pixel rows that hold it.
TEST_F(RulesScreen, HeadingsStandAtTheirPlaces) {
    app().screen = SCREEN_RULES;
    frame();
    shot("rules.png");
    Pixels px(app().renderer);
    std::vector<int> tops; // first row of each band of heading rows
    int last = -10;
    for (int y = 130; y < 966; y++) {
        bool heading = false;
        for (int x = 225; x < 700 && !heading; x++)
            heading = near(px.at(x, y), COLOUR_HIGHLIGHT, 20);
        if (heading && y > last + 1) tops.push_back(y);
        if (heading) last = y;
    }
    const int want[] = {156, 370, 510, 724};
    ASSERT_EQ(tops.size(), 4u);
    // Glyphs sit inside their 8 * 2.8 unit line box, the same way in every heading.
    const int inset = tops[0] - want[0];
    EXPECT_GE(inset, 0);
    EXPECT_LT(inset, 22);
    for (int i = 1; i < 4; i++) EXPECT_NEAR(tops[size_t(i)] - want[i], inset, 1) << i;
}

} // namespace
