#include "screens_fixture.h"
#include "sound/sound.h"
#include "tutorial/tutorial.h"

namespace {

using Title = ScreensTest;

constexpr float BUTTON_CX = 1395 + 230; // middle of the button column
constexpr float half = 37;              // half a button's height

enum Autosave { NO_AUTOSAVE, UNFINISHED, FINISHED, BROKEN };

struct ContinueCase {
    const char* name;
    Autosave autosave;
    int game_on;
    bool open_game_won;
    float click_y; // top of the button clicked
    int screen;    // where the click leads
    int quit;
    bool loads_autosave; // the board now holds the autosave's game
};

// Which button stands where, told by where a click on it leads.
constexpr ContinueCase CONTINUE_CASES[] = {
    {"no autosave: New game first", NO_AUTOSAVE, 0, false, 220, SCREEN_SETUP, 0, false},
    {"no autosave: Quit at 680", NO_AUTOSAVE, 0, false, 680, SCREEN_TITLE, 1, false},
    {"finished autosave counts as none", FINISHED, 0, false, 220, SCREEN_SETUP, 0, false},
    {"broken autosave counts as none", BROKEN, 0, false, 680, SCREEN_TITLE, 1, false},
    {"unfinished autosave: Continue loads it", UNFINISHED, 0, false, 220, SCREEN_PLAY, 0, true},
    {"unfinished autosave: New game one lower", UNFINISHED, 0, false, 312, SCREEN_SETUP, 0, false},
    {"unfinished autosave: How to play at 680", UNFINISHED, 0, false, 680, SCREEN_RULES, 0, false},
    {"unfinished autosave: Quit at 772", UNFINISHED, 0, false, 772, SCREEN_TITLE, 1, false},
    {"open game: Continue resumes it", NO_AUTOSAVE, 1, false, 220, SCREEN_PLAY, 0, false},
    {"open game: Quit at 772", NO_AUTOSAVE, 1, false, 772, SCREEN_TITLE, 1, false},
    {"won open game, no autosave", NO_AUTOSAVE, 1, true, 220, SCREEN_SETUP, 0, false},
    {"won open game falls back to the autosave", UNFINISHED, 1, true, 220, SCREEN_PLAY, 0, true},
};

TEST_F(Title, ContinueStandsFirstOnlyForAGameToGoBackTo) {
    const Game saved = played_game(VARIANT_MASTERS, 9);
    const Game open = played_game(VARIANT_ROYAL, 4, 99);
    const Game won = played_game(VARIANT_TWENTY, -1, 5);
    ASSERT_NE(won.winner, -1);
    for (const ContinueCase& c : CONTINUE_CASES) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(data.file("autosave.json"));
        if (c.autosave == UNFINISHED) {
            ASSERT_TRUE(write_save("autosave.json", saved));
        } else if (c.autosave == FINISHED) {
            ASSERT_TRUE(write_save("autosave.json", won));
        }
        if (c.autosave == BROKEN) write_file("autosave.json", "{\"players\": [");
        title_forget_autosave();
        app().screen = SCREEN_TITLE;
        app().quit = 0;
        app().table.game_on = c.game_on;
        app().table.game = c.open_game_won ? won : open;
        frame();
        click(BUTTON_CX, c.click_y + half);
        EXPECT_EQ(app().screen, c.screen);
        EXPECT_EQ(app().quit, c.quit);
        if (c.loads_autosave) {
            EXPECT_EQ(app().table.game.variant, VARIANT_MASTERS);
            EXPECT_EQ(app().table.game.moves_played, saved.moves_played);
            EXPECT_EQ(title_autosave_answer(), -1); // looked at afresh on the next visit
        } else if (c.screen == SCREEN_PLAY) {
            EXPECT_EQ(app().table.game.moves_played, open.moves_played);
        }
        stop_thinking(app());
    }
}

// The file is read while there is no answer and on frames with a click, never otherwise.
TEST_F(Title, AutosaveIsLookedAtOnlyWithoutAnAnswerOrOnAClick) {
    point(100, 1000);
    frame();
    EXPECT_EQ(title_autosave_answer(), 0);
    ASSERT_TRUE(write_save("autosave.json", played_game(VARIANT_ROYAL, 3)));
    step(200);
    EXPECT_EQ(title_autosave_answer(), 0) << "read again without a click";
    click(100, 1000); // on nothing
    EXPECT_EQ(title_autosave_answer(), 1);
    EXPECT_EQ(app().screen, SCREEN_TITLE);
    std::filesystem::remove(data.file("autosave.json"));
    click(100, 1000);
    EXPECT_EQ(title_autosave_answer(), 0);
}

// An autosave gone bad since it was looked at is noticed on the click itself: the button it
// would have pressed is New game by then, and the game in memory is untouched.
TEST_F(Title, AutosaveGoneBadIsNoticedOnTheClick) {
    ASSERT_TRUE(write_save("autosave.json", played_game(VARIANT_ROYAL, 3)));
    frame();
    ASSERT_EQ(title_autosave_answer(), 1);
    write_file("autosave.json", "not a save");
    app().table.game = played_game(VARIANT_TWENTY, 6);
    const Game before = app().table.game;
    click(BUTTON_CX, 220 + half);
    EXPECT_EQ(app().screen, SCREEN_SETUP);
    EXPECT_EQ(std::memcmp(&app().table.game, &before, sizeof(Game)), 0);
}

struct MenuCase {
    float y; // with no autosave
    int screen;
};

TEST_F(Title, MenuButtonsOpenTheirScreensReturningToTheTitle) {
    const MenuCase cases[] = {{404, SCREEN_SAVES}, {496, SCREEN_SETTINGS}, {588, SCREEN_RULES}};
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.screen);
        app().screen = SCREEN_TITLE;
        app().back_screen = SCREEN_PLAY;
        frame();
        click(BUTTON_CX, c.y + half);
        EXPECT_EQ(app().screen, c.screen);
        EXPECT_EQ(app().back_screen, SCREEN_TITLE);
    }
}

// The title cannot reach the tutorial, beside it: it asks through the record, and the same
// frame opens the first lesson of the chosen rule set, with the game open before put aside.
TEST_F(Title, TutorialOpensTheFirstLessonOfTheChosenRuleSet) {
    start_new_game(app());
    const Game open_game = app().table.game;
    app().screen = SCREEN_TITLE;
    app().setup_variant = VARIANT_MASTERS;
    frame();
    const uint64_t clicks = sound_requests(SOUND_CLICK);
    click(BUTTON_CX, 312 + 92 + half); // Continue stands first with a game open
    EXPECT_EQ(app().screen, SCREEN_TUTORIAL);
    EXPECT_EQ(app().lesson_asked, 0);
    EXPECT_EQ(tutorial_state().lesson_variant, VARIANT_MASTERS);
    EXPECT_EQ(tutorial_state().lesson_index, 0);
    EXPECT_EQ(app().in_lesson, 1);
    EXPECT_EQ(sound_requests(SOUND_CLICK) - clicks, 1u);
    EXPECT_EQ(std::memcmp(&tutorial_state().saved.table.game, &open_game, sizeof(Game)), 0);
}

TEST_F(Title, EscapeQuits) {
    frame();
    press(SDLK_ESCAPE);
    EXPECT_EQ(app().quit, 1);
}

// The backdrop is the board of the rule set last chosen; for a person to look at.
TEST_F(Title, BackdropShowsTheChosenRuleSet) {
    const char* shots[VARIANT_COUNT] = {"title-royal.png", "title-masters.png", "title-twenty.png"};
    for (int v = 0; v < VARIANT_COUNT; v++) {
        app().setup_variant = v;
        app().setup_players[0].look = v;
        frame();
        shot(shots[v]);
    }
    EXPECT_EQ(app().screen, SCREEN_TITLE);
}

} // namespace
