#include "harness/catalogue.h"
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

// A translated paragraph line longer than the panel's room is drawn smaller: nothing reaches
// past the panel's right edge, where the English page leaves only the background.
TEST_F(RulesScreen, ALongTranslationStaysInsideThePanel) {
    if (!msgfmt_available()) GTEST_SKIP() << "no msgfmt";
    app().screen = SCREEN_RULES;
    frame();
    const Pixels english(app().renderer);

    const ShownIn french(LANGUAGE_FRENCH, "fr", po_header("nplurals=2; plural=(n > 1);") + R"(
msgid "Throw the four dice. Each shows a white tip half of the time; the number of white tips, 0 to 4, is how far one piece must go."
msgstr "Lancez les quatre dés. Chacun montre une pointe blanche une fois sur deux ; le nombre de pointes blanches, de 0 à 4, dit de combien de cases un pion doit avancer, ni plus ni moins."
)");
    ASSERT_TRUE(french.ok);
    frame();
    const Pixels translated(app().renderer);

    // The paragraph's own row changed (the translation is drawn) ...
    EXPECT_GT(translated.differing(english, 225, 239, 1400, 37), 1000);
    // ... and right of the panel nothing did.
    EXPECT_EQ(translated.differing(english, 1741, 130, 179, 836), 0);
}

} // namespace
