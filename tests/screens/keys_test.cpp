// Keys as the window delivers them, through the real event path: a key acts once per press
// however long it is held, Backspace repeats as text editing does, and a chord keeps the
// modifiers of its own event however quickly it was let go.

#include "screens_fixture.h"

#include "tutorial/tutorial.h"

namespace {

enum class Start { TITLE, SETTINGS, RULES, SAVES, SETUP, TUTORIAL, GAME, GAME_MENU, COMPUTERS };

struct KeyCase {
    const char* what;
    Start start;
    SDL_Keycode key;
    int screen, quit, menu_open, paused; // after the press, and after it is held as long
};

constexpr KeyCase KEY_CASES[] = {
    {"Escape on the title quits", Start::TITLE, SDLK_ESCAPE, SCREEN_TITLE, 1, 0, 0},
    {"Escape leaves the settings", Start::SETTINGS, SDLK_ESCAPE, SCREEN_TITLE, 0, 0, 0},
    {"Escape leaves how to play", Start::RULES, SDLK_ESCAPE, SCREEN_TITLE, 0, 0, 0},
    {"Escape leaves the load screen", Start::SAVES, SDLK_ESCAPE, SCREEN_TITLE, 0, 0, 0},
    {"Escape leaves the set-up", Start::SETUP, SDLK_ESCAPE, SCREEN_TITLE, 0, 0, 0},
    {"Escape leaves the tutorial", Start::TUTORIAL, SDLK_ESCAPE, SCREEN_TITLE, 0, 0, 0},
    {"Escape opens the game's menu", Start::GAME, SDLK_ESCAPE, SCREEN_PLAY, 0, 1, 0},
    {"Escape closes the game's menu", Start::GAME_MENU, SDLK_ESCAPE, SCREEN_PLAY, 0, 0, 0},
    {"Space pauses the computers", Start::COMPUTERS, SDLK_SPACE, SCREEN_PLAY, 0, 0, 1},
};

class Keys : public ScreensTest {
  protected:
    void key(SDL_Keycode code, SDL_Keymod mod, bool repeat) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.windowID = SDL_GetWindowID(app().window);
        e.key.key = code;
        e.key.mod = mod;
        e.key.down = true;
        e.key.repeat = repeat;
        input_event(app(), e);
        frame();
    }
    void enter(Start start) {
        App& a = app();
        a.screen = SCREEN_TITLE;
        a.back_screen = SCREEN_TITLE;
        a.quit = a.play.menu_open = a.play.paused = 0;
        a.setup_players[0].computer = a.setup_players[1].computer = 0;
        switch (start) {
        case Start::TITLE:
            break;
        case Start::SETTINGS:
            a.screen = SCREEN_SETTINGS;
            break;
        case Start::RULES:
            a.screen = SCREEN_RULES;
            break;
        case Start::SAVES:
            a.screen = SCREEN_SAVES;
            break;
        case Start::SETUP:
            a.screen = SCREEN_SETUP;
            break;
        case Start::TUTORIAL:
            tutorial_start(a, VARIANT_ROYAL, 0);
            break;
        case Start::GAME:
            start_new_game(a);
            break;
        case Start::GAME_MENU:
            start_new_game(a);
            a.play.menu_open = 1;
            break;
        case Start::COMPUTERS:
            a.setup_players[0].computer = a.setup_players[1].computer = 1;
            start_new_game(a);
            break;
        }
        frame();
    }
    int saves_made() {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data.path))
            n += entry.path().filename().string().rfind("save-", 0) == 0;
        return n;
    }
};

// Each key once, then pressed and held for three repeats in the frames after: the same end.
TEST_F(Keys, AHeldKeyActsOnceAsItsPress) {
    for (const KeyCase& c : KEY_CASES)
        for (const int repeats : {0, 3}) {
            SCOPED_TRACE(testing::Message() << c.what << ", repeats " << repeats);
            enter(c.start);
            key(c.key, SDL_KMOD_NONE, false);
            for (int i = 0; i < repeats; ++i) key(c.key, SDL_KMOD_NONE, true);
            EXPECT_EQ(app().screen, c.screen);
            EXPECT_EQ(app().quit, c.quit);
            EXPECT_EQ(app().play.menu_open, c.menu_open);
            EXPECT_EQ(app().play.paused, c.paused);
            stop_thinking(app());
        }
}

// In the name field, Tab ends the editing once; held Backspace keeps deleting.
TEST_F(Keys, BackspaceRepeatsInTheNameField) {
    enter(Start::SETUP);
    click(80 + 400, 214 + 32);
    ASSERT_EQ(app().name_edit, 1);
    type("Annabel");
    key(SDLK_BACKSPACE, SDL_KMOD_NONE, false);
    for (int i = 0; i < 3; ++i) key(SDLK_BACKSPACE, SDL_KMOD_NONE, true);
    EXPECT_STREQ(app().setup_players[0].name, "Ann");
    key(SDLK_TAB, SDL_KMOD_NONE, false);
    EXPECT_EQ(app().name_edit, 0);
    key(SDLK_TAB, SDL_KMOD_NONE, true);
    EXPECT_EQ(app().screen, SCREEN_SETUP);
    EXPECT_STREQ(app().setup_players[0].name, "Ann");
}

// Ctrl+S and Ctrl+Z pressed and let go within one frame: the keyboard shows no Ctrl by the
// time the frame reads the key, yet the key's own event had it. Held, each acts once.
TEST_F(Keys, QuickChordsKeepTheirCtrl) {
    const struct {
        const char* what;
        SDL_Keycode key;
        SDL_Keymod mod;
        int repeats;
        int saves;
        bool undone;
    } cases[] = {
        {"Ctrl+S", SDLK_S, SDL_KMOD_LCTRL, 0, 1, false},
        {"Ctrl+S held", SDLK_S, SDL_KMOD_RCTRL, 3, 1, false},
        {"plain S", SDLK_S, SDL_KMOD_NONE, 0, 0, false},
        {"Ctrl+Z", SDLK_Z, SDL_KMOD_LCTRL, 0, 0, true},
        {"Ctrl+Z held", SDLK_Z, SDL_KMOD_LCTRL, 3, 0, true},
        {"plain Z", SDLK_Z, SDL_KMOD_NONE, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(data.path))
            std::filesystem::remove(entry.path());
        enter(Start::GAME);
        // Two people, each with a move played: one Ctrl+Z takes back one move.
        Game& g = app().table.game;
        for (int moved = 0; moved < 2;) {
            game_throw(g);
            int from[MAX_LEGAL];
            const int n = legal_moves(g, from);
            game_play(g, n > 0 ? from[0] : -1);
            moved += n > 0;
        }
        ASSERT_EQ(g.winner, -1);
        const int before = g.moves_played;
        const int one_undo = undo_count(app()); // the last move, with any lost turns after it
        ASSERT_GT(one_undo, 0);
        ASSERT_LT(one_undo, before);
        SDL_SetModState(SDL_KMOD_NONE);
        key(c.key, c.mod, false);
        for (int i = 0; i < c.repeats; ++i) key(c.key, c.mod, true);
        EXPECT_EQ(saves_made(), c.saves);
        EXPECT_EQ(app().table.game.moves_played, c.undone ? before - one_undo : before);
    }
}

} // namespace
