// The language on screen: the settings' Language row switches the texts from the very next
// frame and keeps the choice in the settings file; with the System choice the environment
// decides, and a language nobody has gives English. The catalogue is the test's own.
#include <cstdlib>

#include "draw/button.h"
#include "harness/catalogue.h"
#include "i18n/i18n.h"
#include "screens_fixture.h"

namespace {

const std::string GERMAN = po_header("nplurals=2; plural=(n != 1);") + R"(
msgid "Settings"
msgstr "Einstellungen"

msgid "Language"
msgstr "Sprache"

msgid "New game"
msgstr "Neues Spiel"

msgid "Player 1"
msgstr "Spieler 1"

msgctxt "name"
msgid "Computer"
msgstr "Rechner"
)";

constexpr float LANGUAGE_TAB_X = 1570, LANGUAGE_TAB_Y = 106;
// The Language row: seven choices from x 300 over 1320 units, 10 apart.
float choice_x(int language) {
    return 300 + float(language) * 190 + 90;
}
constexpr float CHOICE_Y = 298;

class LanguageScreen : public ScreensTest {
  protected:
    TempDir catalogues;
    std::string kept[4];
    bool was_set[4] = {};
    static constexpr const char* NAMES[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        ScreensTest::SetUp();
        if (!msgfmt_available()) GTEST_SKIP() << "no msgfmt";
        for (int i = 0; i < 4; ++i)
            if (const char* v = std::getenv(NAMES[i])) {
                kept[i] = v;
                was_set[i] = true;
            }
        ASSERT_TRUE(make_catalogue(catalogues.str(), "de", GERMAN));
        i18n_folders(catalogues.str().c_str(), "");
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) {
            if (was_set[i])
                setenv(NAMES[i], kept[i].c_str(), 1);
            else
                unsetenv(NAMES[i]);
        }
        i18n_folders("", "");
        g_settings = SETTINGS_DEFAULTS;
        i18n_use(LANGUAGE_ENGLISH);
        ScreensTest::TearDown();
    }
    void environment(const char* lang) {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
        setenv("LANG", lang, 1);
    }
};

TEST_F(LanguageScreen, ChoosingDeutschRedrawsTheNextFrameInGerman) {
    environment("en_US.UTF-8");
    app().screen = SCREEN_SETTINGS;
    app().back_screen = SCREEN_TITLE;
    settings_apply(app());
    click(LANGUAGE_TAB_X, LANGUAGE_TAB_Y);
    frame();
    EXPECT_TRUE(text_cached("Settings", 6.0f));
    EXPECT_FALSE(text_cached("Sprache", 2.6f));

    click(choice_x(LANGUAGE_GERMAN), CHOICE_Y);
    EXPECT_EQ(g_settings.language, LANGUAGE_GERMAN);
    EXPECT_NE(read_file("settings.txt").find("language 2\n"), std::string::npos);
    frame();
    EXPECT_TRUE(text_cached("Sprache", 2.6f)); // the row's name, in the frame after the click
    EXPECT_TRUE(text_cached("Sprache", button_label_scale(56))); // and its tab

    // And back: English from the next frame on, the setting written again.
    click(choice_x(LANGUAGE_ENGLISH), CHOICE_Y);
    EXPECT_NE(read_file("settings.txt").find("language 1\n"), std::string::npos);
    EXPECT_STREQ(tr("Settings"), "Settings");
}

TEST_F(LanguageScreen, TheSystemsLanguageWithoutASetting) {
    struct Case {
        const char* lang;
        const char* new_game; // the title's button
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "Neues Spiel"},
        {"xx_YY.UTF-8", "New game"}, // a language nobody has
        {"C", "New game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        environment(c.lang);
        write_file("settings.txt", "sound 0\n"); // no language: the system's
        g_settings = SETTINGS_DEFAULTS;
        settings_read(app());
        settings_apply(app());
        EXPECT_STREQ(tr("New game"), c.new_game);
        app().screen = SCREEN_TITLE;
        frame();
        EXPECT_TRUE(text_cached(c.new_game, button_label_scale(74)));
    }
}

// The names the setup gives out are the language's, and give way to another language's when
// it changes; a player's own name stays as it is.
TEST_F(LanguageScreen, TheGivenNamesFollowTheLanguage) {
    setup_defaults(app());
    app().screen = SCREEN_SETUP;
    const PlayerSetup& light = app().setup_players[0];
    const PlayerSetup& dark = app().setup_players[1];
    struct Step {
        int language;
        const char *light, *dark;
    };
    const Step steps[] = {
        {LANGUAGE_GERMAN, "Spieler 1", "Rechner"},
        {LANGUAGE_ENGLISH, "Player 1", "Computer"},
        {LANGUAGE_GERMAN, "Spieler 1", "Rechner"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(LANGUAGES[step.language].name);
        i18n_use(step.language);
        frame();
        EXPECT_STREQ(light.name, step.light);
        EXPECT_STREQ(dark.name, step.dark);
    }
    std::snprintf(app().setup_players[0].name, sizeof light.name, "%s", "Ann");
    i18n_use(LANGUAGE_ENGLISH);
    frame();
    EXPECT_STREQ(light.name, "Ann");
    EXPECT_STREQ(dark.name, "Computer");
}

} // namespace
