#include "screens_fixture.h"

namespace {

class SetupScreen : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        app().screen = SCREEN_SETUP;
    }
};

constexpr float FIELD_X[2] = {80, 1040};
constexpr float FIELD_CY = 214 + 32;
constexpr float ROW_Y[2] = {298 + 28, 372 + 28}; // middle of "Plays as" and "Level"

// Middle of segment i of a row of `count` in a 610-wide option row of side s's panel.
float segment_cx(int side, int i, int count) {
    const float w = (610.0f - float(count - 1) * 10.0f) / float(count);
    return FIELD_X[side] + 190 + float(i) * (w + 10) + w / 2;
}

struct NamingCase {
    int light_computer, dark_computer;
    const char* light;
    const char* dark;
    int name_edit;
    const char* want_light;
    const char* want_dark;
};

constexpr NamingCase NAMING_CASES[] = {
    {0, 0, "Computer", "Computer 2", 0, "Player 1", "Player 2"},
    {0, 1, "Player 2", "Player 1", 0, "Player 1", "Computer"},
    {1, 0, "Player 1", "Player 2", 0, "Computer", "Player 1"},
    {1, 1, "Player 1", "Computer", 0, "Computer 1", "Computer 2"},
    {1, 1, "", "", 0, "Computer 1", "Computer 2"},
    {0, 0, "Ann", "Computer 1", 0, "Ann", "Player 2"},           // a name of one's own stays
    {1, 1, "Ann", "Bea", 0, "Ann", "Bea"},                       //
    {0, 0, "player 1", "Player 1 ", 0, "player 1", "Player 1 "}, // compared exactly
    {0, 1, "", "Player 1", 1, "", "Computer"},                   // the edited side is skipped
    {0, 1, "Computer", "", 2, "Player 1", ""},                   //
};

TEST_F(SetupScreen, DefaultNamesFollowWhoPlaysEachSide) {
    for (const NamingCase& c : NAMING_CASES) {
        SCOPED_TRACE(std::string(c.light) + " / " + c.dark);
        PlayerSetup* p = app().setup_players;
        p[0].computer = c.light_computer;
        p[1].computer = c.dark_computer;
        std::snprintf(p[0].name, sizeof(p[0].name), "%s", c.light);
        std::snprintf(p[1].name, sizeof(p[1].name), "%s", c.dark);
        app().name_edit = c.name_edit;
        ensure_default_names(app());
        EXPECT_STREQ(p[0].name, c.want_light);
        EXPECT_STREQ(p[1].name, c.want_dark);
    }
}

// The names follow the "Plays as" rows by the next frame, and typed names survive them.
TEST_F(SetupScreen, PlaysAsClicksRenameByTheNextFrame) {
    PlayerSetup* p = app().setup_players;
    frame();
    EXPECT_STREQ(p[0].name, "Player 1");
    EXPECT_STREQ(p[1].name, "Computer");
    click(segment_cx(0, 1, 2), ROW_Y[0]);
    frame();
    EXPECT_STREQ(p[0].name, "Computer 1");
    EXPECT_STREQ(p[1].name, "Computer 2");
    click(segment_cx(1, 0, 2), ROW_Y[0]);
    frame();
    EXPECT_STREQ(p[0].name, "Computer");
    EXPECT_STREQ(p[1].name, "Player 1");
    click(segment_cx(0, 0, 2), ROW_Y[0]);
    frame();
    EXPECT_STREQ(p[0].name, "Player 1");
    EXPECT_STREQ(p[1].name, "Player 2");
    // Level is only for a computer: a click on it for a person changes nothing.
    click(segment_cx(0, 3, 4), ROW_Y[1]);
    EXPECT_EQ(p[0].level, 1);
    click(segment_cx(1, 1, 2), ROW_Y[0]);
    click(segment_cx(1, 3, 4), ROW_Y[1]);
    EXPECT_EQ(p[1].level, 3);
    std::snprintf(p[0].name, sizeof(p[0].name), "Ann");
    click(segment_cx(0, 1, 2), ROW_Y[0]);
    frame();
    EXPECT_STREQ(p[0].name, "Ann");
    EXPECT_STREQ(p[1].name, "Computer 2");
}

struct TypingCase {
    const char* name;     // before the field is clicked
    const char* typed[3]; // one frame each
    int backspaces;       // in the frame after the typing
    const char* want;
};

const std::string LETTERS_30(30, 'a');
const std::string LETTERS_23(23, 'b');

TEST_F(SetupScreen, TypedNamesKeepWholeCharactersWithin24Bytes) {
    const TypingCase cases[] = {
        {"Player 1", {"Zo\xC3\xAB"}, 1, "Zo"}, // "Zoë": the ë goes whole
        {"Player 1", {"Zo\xC3\xAB"}, 2, "Z"},  //
        {"Player 1", {LETTERS_30.c_str()}, 0, "aaaaaaaaaaaaaaaaaaaaaaaa"}, // the first 24
        {"Player 1", {LETTERS_23.c_str(), "\xC3\xA9"}, 0, "bbbbbbbbbbbbbbbbbbbbbbb"},
        {"Player 1", {LETTERS_23.c_str(), "\xC3\xA9", "c"}, 0, "bbbbbbbbbbbbbbbbbbbbbbbc"},
        {"Player 1", {}, 3, ""},       // backspaces on an empty name do nothing
        {"Ann", {"a"}, 0, "Anna"},     // the player's own name stays for editing
        {"Computer", {"Bo"}, 0, "Bo"}, // a default name is replaced
        {"B\xE2\x82\xAC", {}, 1, "B"}, // a three-byte character
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> " + c.want);
        std::snprintf(app().setup_players[0].name, 28, "%s", c.name);
        click(FIELD_X[0] + 400, FIELD_CY);
        ASSERT_EQ(app().name_edit, 1);
        EXPECT_TRUE(SDL_TextInputActive(app().window));
        for (const char* t : c.typed)
            if (t) type(t);
        type("", c.backspaces);
        EXPECT_STREQ(app().setup_players[0].name, c.want);
        EXPECT_LE(std::strlen(app().setup_players[0].name), 24u);
        press(SDLK_RETURN);
        EXPECT_EQ(app().name_edit, 0);
    }
}

TEST_F(SetupScreen, EditingEndsWithItsKeysAndAnEmptyNameGetsItsDefault) {
    const int keys[] = {SDLK_RETURN, 0x40000058 /* keypad Enter */, SDLK_TAB, SDLK_ESCAPE};
    for (int key : keys) {
        SCOPED_TRACE(key);
        click(FIELD_X[1] + 400, FIELD_CY);
        ASSERT_EQ(app().name_edit, 2);
        EXPECT_STREQ(app().setup_players[1].name, "");
        press(key);
        EXPECT_EQ(app().name_edit, 0);
        EXPECT_FALSE(SDL_TextInputActive(app().window));
        EXPECT_EQ(app().screen, SCREEN_SETUP) << "the key belonged to the field";
        frame();
        EXPECT_STREQ(app().setup_players[1].name, "Computer");
    }
    press(SDLK_ESCAPE);
    EXPECT_EQ(app().screen, SCREEN_TITLE);
}

// A click outside the edited field ends the editing and still presses what it lands on;
// one on the other field moves the editing there.
TEST_F(SetupScreen, ClickOutsideEndsEditingWithoutEatingTheClick) {
    click(FIELD_X[0] + 400, FIELD_CY);
    type("Ann");
    click(1040 + 2 * 205 + 92, 466 + 116); // dark's third look
    EXPECT_EQ(app().name_edit, 0);
    EXPECT_FALSE(SDL_TextInputActive(app().window));
    EXPECT_EQ(app().setup_players[1].look, 2);
    EXPECT_STREQ(app().setup_players[0].name, "Ann");

    click(FIELD_X[0] + 400, FIELD_CY);
    click(FIELD_X[1] + 400, FIELD_CY);
    EXPECT_EQ(app().name_edit, 2);
    EXPECT_TRUE(SDL_TextInputActive(app().window));
    click(segment_cx(0, 1, 2), ROW_Y[0]); // a "Plays as" change ends it too
    EXPECT_EQ(app().name_edit, 0);
    EXPECT_EQ(app().setup_players[0].computer, 1);
    EXPECT_FALSE(SDL_TextInputActive(app().window));
}

TEST_F(SetupScreen, RuleSetTilesChooseTheVariant) {
    for (int v : {2, 1, 0}) {
        click(50 + 404 * v + 190, 776 + 74);
        EXPECT_EQ(app().setup_variant, v);
    }
}

// Every control of the set-up acts only when the click's press began on it too: a press on
// one tile, field or segment released on another changes nothing.
TEST_F(SetupScreen, AControlActsOnlyWhenPressedAndReleasedOnIt) {
    struct Spot {
        float x, y;
    };
    constexpr Spot LOOK_0 = {80 + 92, 466 + 116}, LOOK_2 = {80 + 2 * 205 + 92, 466 + 116};
    constexpr Spot RULES_1 = {50 + 404 + 190, 776 + 74}, RULES_2 = {50 + 808 + 190, 776 + 74};
    constexpr Spot FIELD = {FIELD_X[0] + 400, FIELD_CY}, AWAY = {960, 740};
    const Spot human = {segment_cx(0, 0, 2), ROW_Y[0]}, computer = {segment_cx(0, 1, 2), ROW_Y[0]};
    const struct {
        const char* what;
        Spot from, to;
        int look, variant, name_edit, computer;
    } cases[] = {
        {"a look, pressed and released on it", LOOK_2, LOOK_2, 2, 0, 0, 0},
        {"pressed on a look, released on another", LOOK_0, LOOK_2, 1, 0, 0, 0},
        {"a rule set, pressed and released on it", RULES_2, RULES_2, 1, 2, 0, 0},
        {"pressed on a rule set, released on another", RULES_1, RULES_2, 1, 0, 0, 0},
        {"the name field, pressed and released on it", FIELD, FIELD, 1, 0, 1, 0},
        {"pressed away, released on the name field", AWAY, FIELD, 1, 0, 0, 0},
        {"pressed on Human, released on Computer", human, computer, 1, 0, 0, 0},
        {"pressed on Computer, slid off and back", computer, computer, 1, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app().setup_players[0].look = 1;
        app().setup_players[0].computer = 0;
        app().setup_variant = 0;
        frame();
        mouse_down(c.from.x, c.from.y);
        mouse_move(AWAY.x, AWAY.y);
        mouse_up(c.to.x, c.to.y);
        EXPECT_EQ(app().setup_players[0].look, c.look);
        EXPECT_EQ(app().setup_variant, c.variant);
        EXPECT_EQ(app().name_edit, c.name_edit);
        EXPECT_EQ(app().setup_players[0].computer, c.computer);
        press(SDLK_TAB); // ends any editing
    }
}

TEST_F(SetupScreen, BackReturnsToTheOpenGameOrTheTitle) {
    for (int game_on : {0, 1}) {
        for (bool escape : {false, true}) {
            SCOPED_TRACE(game_on * 10 + escape);
            app().screen = SCREEN_SETUP;
            app().table.game_on = game_on;
            click(FIELD_X[0] + 400, FIELD_CY); // Back also ends an editing
            if (escape) press(SDLK_ESCAPE);    // the first Escape ends only the editing
            if (escape)
                press(SDLK_ESCAPE);
            else
                click(1320 + 275, 920 + 35);
            EXPECT_EQ(app().screen, game_on ? SCREEN_PLAY : SCREEN_TITLE);
            EXPECT_EQ(app().name_edit, 0);
            EXPECT_FALSE(SDL_TextInputActive(app().window));
        }
    }
}

// Start game hands the choices to a new game, and a computer on both sides plays it.
TEST_F(SetupScreen, StartGameOpensANewGameThatTheComputerPlays) {
    g_settings.ai_delay = 0;
    PlayerSetup* p = app().setup_players;
    click(segment_cx(0, 1, 2), ROW_Y[0]);
    click(segment_cx(0, 0, 4), ROW_Y[1]);
    click(segment_cx(1, 0, 4), ROW_Y[1]);
    click(50 + 404 * 2 + 190, 776 + 74);
    click(FIELD_X[1] + 400, FIELD_CY);
    type("Bea");
    click(1320 + 275, 780 + 55);
    EXPECT_EQ(app().screen, SCREEN_PLAY);
    EXPECT_EQ(app().name_edit, 0);
    EXPECT_FALSE(SDL_TextInputActive(app().window));
    ASSERT_TRUE(app().table.game_on);
    EXPECT_EQ(app().table.game.variant, VARIANT_TWENTY);
    EXPECT_STREQ(app().table.players[0].name, "Computer 1");
    EXPECT_STREQ(app().table.players[1].name, "Bea");
    EXPECT_EQ(app().table.players[0].computer + app().table.players[1].computer, 2);
    EXPECT_EQ(p[0].level, 0);
    EXPECT_TRUE(run_until([&] { return app().table.game.moves_played >= 2; }, 60000, 250));
}

TEST_F(SetupScreen, Screenshots) {
    frame();
    shot("setup.png");
    click(FIELD_X[0] + 400, FIELD_CY);
    type("Zo\xC3\xAB");
    point(50 + 404 + 190, 776 + 74); // hovering the second rule set
    frame();
    shot("setup-editing.png");
    EXPECT_EQ(app().name_edit, 1);
}

} // namespace
