#include "harness/catalogue.h"
#include "screens_fixture.h"

namespace {

class SettingsScreen : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        app().screen = SCREEN_SETTINGS;
        app().back_screen = SCREEN_TITLE;
    }
    // The chosen segment of each row, -1 for none, read from the drawn frame: the chosen one
    // alone is ringed, so the gap just left of its edge shows the ring's colour.
    std::vector<int> chosen(Rgba ring) {
        Pixels px(app().renderer);
        std::vector<int> out;
        for (const Row& r : ROWS) {
            int found = -1;
            for (int i = 0; i < r.count; i++)
                if (near(px.at(int(left(r, i)) - 2, int(r.y) + 28), ring)) found = i;
            out.push_back(found);
        }
        return out;
    }
    struct Row {
        float y, w;
        int count;
    };
    static constexpr Row ROWS[7] = {{190, 260, 2}, {274, 700, 10}, {376, 260, 2}, {478, 260, 2},
                                    {580, 700, 7}, {682, 260, 2},  {784, 260, 2}};
    static float left(const Row& r, int i) {
        const float sw = (r.w - float(r.count - 1) * 10) / float(r.count);
        return 900 + float(i) * (sw + 10);
    }
    void click_segment(int row, int i) {
        const Row& r = ROWS[row];
        click(left(r, i) + 12, r.y + 28);
    }
};

TEST_F(SettingsScreen, RowsShowTheSettings) {
    frame();
    shot("settings.png");
    // "On", "7", "On", "On", "1 s", "Off", "Off"
    EXPECT_EQ(chosen(COLOUR_HIGHLIGHT), (std::vector<int>{1, 6, 1, 1, 2, 0, 0}));
    g_settings = {1, 0, 0, 0, 6, 0, 1, 2, 0, 0, 0, 0};
    frame();
    EXPECT_EQ(chosen(COLOUR_HIGHLIGHT), (std::vector<int>{1, -1, 0, 0, 6, 1, 0}));
}

// Every change goes to the file at once; a click on the chosen segment writes nothing.
TEST_F(SettingsScreen, ChangesAreWrittenAtOnce) {
    frame();
    click_segment(1, 6); // "7", already chosen
    EXPECT_FALSE(exists("settings.txt"));
    g_settings.volume = 0; // as read from a file
    click_segment(1, 3);
    EXPECT_EQ(g_settings.volume, 4);
    EXPECT_NE(read_file("settings.txt").find("volume 4\n"), std::string::npos);
    click_segment(4, 0);
    EXPECT_EQ(g_settings.ai_delay, 0);
    click_segment(5, 1);
    EXPECT_EQ(g_settings.auto_throw, 1);
    const std::string text = read_file("settings.txt");
    EXPECT_NE(text.find("ai_delay 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("auto_throw 1\n"), std::string::npos) << text;
}

// With the sound off the volume row is greyed in the same frame and takes no clicks.
TEST_F(SettingsScreen, VolumeIsGreyWhileTheSoundIsOff) {
    frame();
    click_segment(0, 0);
    EXPECT_EQ(g_settings.sound, 0);
    EXPECT_EQ(chosen(COLOUR_FRAME)[1], 6) << "the old volume, greyed";
    frame();
    shot("settings-sound-off.png");
    click_segment(1, 1);
    EXPECT_EQ(g_settings.volume, 7);
    click_segment(0, 1);
    EXPECT_EQ(chosen(COLOUR_HIGHLIGHT)[1], 6);
    EXPECT_NE(read_file("settings.txt").find("sound 1\n"), std::string::npos);
}

// The coach's rows have a section of their own: each change shows and is written, and the
// game's rows come back as they were.
TEST_F(SettingsScreen, CoachSectionRowsChangeAndAreWritten) {
    constexpr Row COACH[2] = {{190, 260, 2}, {292, 700, 3}};
    constexpr float TAB_GAME_X = 346, TAB_COACH_X = 530, TAB_Y = 78 + 28;
    frame();
    click(TAB_COACH_X, TAB_Y);
    frame();
    shot("settings-coach.png");
    const auto pick = [&](const Row& r, int i) { click(left(r, i) + 12, r.y + 28); };
    pick(COACH[0], 1);
    EXPECT_EQ(g_settings.win_chance, 1);
    pick(COACH[1], 2);
    EXPECT_EQ(g_settings.tutor, 2);
    pick(COACH[1], 1);
    EXPECT_EQ(g_settings.tutor, 1);
    const std::string text = read_file("settings.txt");
    EXPECT_NE(text.find("win_chance 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tutor 1\n"), std::string::npos) << text;
    EXPECT_EQ(g_settings.sound, 1) << "the game's rows take no clicks meanwhile";
    EXPECT_EQ(g_settings.volume, 7);

    click(TAB_GAME_X, TAB_Y);
    frame();
    EXPECT_EQ(chosen(COLOUR_HIGHLIGHT), (std::vector<int>{1, 6, 1, 1, 2, 0, 0}));
}

// A translated name or note longer than the room left of the choices is drawn smaller: the
// gap before the choices stays as the English page leaves it.
TEST_F(SettingsScreen, ALongTranslationStaysLeftOfTheChoices) {
    if (!msgfmt_available()) GTEST_SKIP() << "no msgfmt";
    frame();
    const Pixels english(app().renderer);
    const ShownIn german(LANGUAGE_GERMAN, "de", po_header("nplurals=2; plural=(n != 1);") + R"(
msgid "Offer the Undo button; the dice fall the same way again"
msgstr "Zeigt den Knopf „Rückgängig“; die Würfel fallen danach wieder genau gleich"

msgid "Show possible moves"
msgstr "Mögliche Züge und ihre Ziele auf dem Brett zeigen"
)");
    ASSERT_TRUE(german.ok);
    frame();
    const Pixels translated(app().renderer);
    for (float y : {420.0f, 488.0f}) { // Undo's note, the moves' name
        EXPECT_GT(translated.differing(english, 300, int(y), 500, 26), 500) << y;
        EXPECT_EQ(translated.differing(english, 886, int(y), 12, 26), 0) << y;
    }
}

} // namespace
