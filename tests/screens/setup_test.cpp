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

// An input method's composition, as the window delivers it: pushed events, gathered and drawn
// as the loop does.
class Composing : public SetupScreen {
  protected:
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicksNS();
        ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
        input_gather(app());
        screen_frame(app());
    }
    void compose(const char* text, int caret) {
        SDL_Event e{};
        e.type = SDL_EVENT_TEXT_EDITING;
        e.edit.windowID = SDL_GetWindowID(app().window);
        e.edit.text = text;
        e.edit.start = caret;
        e.edit.length = 0;
        push(e);
    }
    void commit(const char* text) {
        SDL_Event e{};
        e.type = SDL_EVENT_TEXT_INPUT;
        e.text.windowID = SDL_GetWindowID(app().window);
        e.text.text = text;
        push(e);
    }
    // Pixels of the text's own colour along the composition's underline in light's field.
    static int underlined(const Drawn& drawn) {
        return drawn.count(int(FIELD_X[0]), UNDERLINE_Y, 800, 1, COLOUR_TEXT);
    }
    static constexpr int UNDERLINE_Y = 268;
};

// The composed text shows at the caret, underlined, before it is part of the name; typed, it
// replaces the composition in the name. The caret's place goes to SDL as it moves.
TEST_F(Composing, ShowsAtTheCaretUnderlinedAndTypedJoinsTheName) {
    click(FIELD_X[0] + 400, FIELD_CY);
    type("Ann");
    const Drawn plain(app().renderer);
    EXPECT_EQ(underlined(plain), 0);
    SDL_Rect area{};
    int plain_cursor = -1;
    ASSERT_TRUE(SDL_GetTextInputArea(app().window, &area, &plain_cursor));

    compose("k\xC3\xA4k", 3);
    EXPECT_STREQ(app().setup_players[0].name, "Ann") << "not yet part of the name";
    const Drawn composed(app().renderer);
    const int name_end = int(FIELD_X[0] + 20 + measure_text("Ann", 2.6f)) + 4;
    EXPECT_GT(composed.differing(plain, name_end, 224, 880 - 8 - name_end, 40), 100)
        << "the composition is drawn after the name";
    const int underline = int(measure_text("k\xC3\xA4k", 2.6f));
    EXPECT_GE(underlined(composed), underline - 2);
    EXPECT_LE(underlined(composed), underline + 2);
    int end_cursor = -1;
    ASSERT_TRUE(SDL_GetTextInputArea(app().window, &area, &end_cursor));
    EXPECT_GT(end_cursor, plain_cursor + underline / 2) << "the caret after the composition";

    shot("setup-composing.png");

    compose("k\xC3\xA4k", 1); // the input method moves its caret back
    int moved_cursor = -1;
    ASSERT_TRUE(SDL_GetTextInputArea(app().window, &area, &moved_cursor));
    EXPECT_GT(moved_cursor, plain_cursor);
    EXPECT_LT(moved_cursor, end_cursor);

    commit("K\xC3\xA4k");
    EXPECT_STREQ(app().setup_players[0].name, "AnnK\xC3\xA4k");
    EXPECT_STREQ(app().input.composing, "");
    EXPECT_EQ(underlined(Drawn(app().renderer)), 0);
    shot("setup-composition-typed.png");
}

// SDL hears where the field is in the window, the canvas scaled and letterboxed into it.
TEST_F(Composing, TheFieldsPlaceFollowsTheWindowsSize) {
    const struct {
        int w, h;
        SDL_Rect field; // light's name field in window coordinates
    } cases[] = {
        {1920, 1080, {80, 214, 800, 64}},
        {960, 540, {40, 107, 400, 32}},
        {1920, 1280, {80, 314, 800, 64}}, // bands of 100 above and below
        {2400, 1080, {320, 214, 800, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_SetWindowSize(app().window, c.w, c.h);
        SDL_SyncWindow(app().window);
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
        click(FIELD_X[0] + 400, FIELD_CY);
        ASSERT_EQ(app().name_edit, 1);
        compose("x", 1);
        SDL_Rect area{};
        int cursor = -1;
        ASSERT_TRUE(SDL_GetTextInputArea(app().window, &area, &cursor));
        EXPECT_NEAR(area.x, c.field.x, 1);
        EXPECT_NEAR(area.y, c.field.y, 1);
        EXPECT_NEAR(area.w, c.field.w, 1);
        EXPECT_NEAR(area.h, c.field.h, 1);
        const float scale = float(c.field.w) / 800.0f;
        EXPECT_NEAR(cursor, (22 + measure_text("x", 2.6f)) * scale, 2);
        press(SDLK_ESCAPE); // the composition goes,
        press(SDLK_ESCAPE); // then the editing
        ASSERT_EQ(app().name_edit, 0);
    }
}

// However long the composition, nothing is drawn past the field: it scrolls, keeping its
// end and the caret in view.
TEST_F(Composing, ALongCompositionStaysInsideTheField) {
    click(FIELD_X[0] + 400, FIELD_CY);
    type("Ann");
    const Drawn plain(app().renderer);
    compose(std::string(60, 'W').c_str(), 60);
    const Drawn composed(app().renderer);
    shot("setup-composing-long.png");
    // Beside and below the field, the panel is as it was.
    EXPECT_EQ(composed.differing(plain, 880, 200, 30, 90), 0) << "right of the field";
    EXPECT_EQ(composed.differing(plain, 50, 200, 28, 90), 0) << "left of the field";
    EXPECT_EQ(composed.differing(plain, 80, 280, 800, 12), 0) << "below the field";
    // The underline reaches the end of the field's text, where the caret is, and no further.
    EXPECT_GE(composed.count(800, UNDERLINE_Y, 60, 1, COLOUR_TEXT), 58);
    EXPECT_EQ(composed.count(872, UNDERLINE_Y, 8, 1, COLOUR_TEXT), 0);
    SDL_Rect area{};
    int cursor = -1;
    ASSERT_TRUE(SDL_GetTextInputArea(app().window, &area, &cursor));
    EXPECT_GT(cursor, 700);
    EXPECT_LE(cursor, 800);
}

// Escape drops the composition and keeps the editing; a click away ends both.
TEST_F(Composing, EscapeAndLeavingTheFieldDropIt) {
    click(FIELD_X[0] + 400, FIELD_CY);
    type("Ann");
    compose("ka", 2);
    press(SDLK_ESCAPE);
    EXPECT_EQ(app().name_edit, 1);
    EXPECT_STREQ(app().input.composing, "");
    EXPECT_EQ(underlined(Drawn(app().renderer)), 0);
    compose("ka", 2);
    type("", 1); // a Backspace is the input method's while it composes
    EXPECT_STREQ(app().setup_players[0].name, "Ann");
    click(960, 740);
    EXPECT_EQ(app().name_edit, 0);
    EXPECT_STREQ(app().input.composing, "");
    EXPECT_STREQ(app().setup_players[0].name, "Ann");
    click(FIELD_X[0] + 400, FIELD_CY);
    EXPECT_EQ(underlined(Drawn(app().renderer)), 0);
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
