// The in-game menu: every entry, and the screens it leads to and back from. Away from the play
// screen the game stands still as it was, its timers and the computer's search included; a
// load hands its players and rule set to the setup screen.

#include "screens/play/game_fixture.h"

#include "saves/saves.h"
#include "screens/play/play.h"
#include "screens/screens.h"

#include <filesystem>

namespace {

constexpr float ENTRY_X = 700 + 260; // the menu's buttons, 72 high
constexpr Spot SAVES_BACK = {760 + 200, 990 + 35};
constexpr Spot SETTINGS_DONE = {760 + 200, 970 + 35};
constexpr Spot RULES_BACK = {760 + 200, 990 + 35};
constexpr Spot SETUP_BACK = {1320 + 275, 920 + 35};
constexpr Spot SETUP_START = {1320 + 275, 780 + 55};
constexpr Spot TITLE_CONTINUE = {1395 + 230, 220 + 37};

struct EntryCase {
    const char* label;
    float top;
    int screen;     // where the entry leads
    int quits;      // ends the program
    int saves;      // named saves it writes
    Spot way_back;  // the control there that returns to the game
    bool keeps_all; // the way back keeps the timers and the worker (not the title's Continue)
};
constexpr EntryCase ENTRY_CASES[] = {
    {"Resume", 190, SCREEN_PLAY, 0, 0, {}, true},
    {"Save game", 278, SCREEN_PLAY, 0, 1, {}, true},
    {"Load game", 366, SCREEN_SAVES, 0, 0, SAVES_BACK, true},
    {"New game", 454, SCREEN_SETUP, 0, 0, SETUP_BACK, true},
    {"Settings", 542, SCREEN_SETTINGS, 0, 0, SETTINGS_DONE, true},
    {"How to play", 630, SCREEN_RULES, 0, 0, RULES_BACK, true},
    {"Main menu", 718, SCREEN_TITLE, 0, 0, TITLE_CONTINUE, false},
    {"Quit", 806, SCREEN_PLAY, 1, 0, {}, true},
};

class Menu : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        title_forget_autosave();
        save_list_reset();
    }
    int named_saves() {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(data.path))
            n += e.path().filename().string().rfind("save-", 0) == 0;
        return n;
    }
    // A person against the computer, the computer's dice thrown and its search begun.
    void computer_thinking() {
        seeded(51, HUMAN, EASY);
        ASSERT_TRUE(run_until(
            [&] {
                Game& g = app().table.game;
                if (g.turn == SIDE_LIGHT && g.roll < 0 && !slide_running(app())) human_turn();
                return g.turn == SIDE_DARK && g.roll >= 0 && app().ai.thread != nullptr &&
                       first_legal() >= 0;
            },
            600000));
    }
};

// Each entry does what it says, once, and leaves the game on the board alone; the screens it
// leads to return to the same game.
TEST_F(Menu, EveryEntryActsAndTheGameComesBackAsItWas) {
    for (const EntryCase& c : ENTRY_CASES) {
        SCOPED_TRACE(c.label);
        computer_thinking();
        click_at(MENU);
        ASSERT_EQ(app().play.menu_open, 1);
        const Game before = app().table.game;
        const uint64_t thrown_at = app().play.thrown_at, turn_clock = app().play.turn_clock;
        SDL_Thread* const worker = app().ai.thread;
        const int saves = named_saves();

        click(ENTRY_X, c.top + 36);
        if (c.quits) {
            EXPECT_EQ(app().quit, 1) << "the main loop ends after this frame";
            EXPECT_TRUE(same_game(app().table.game, before));
            continue;
        }
        EXPECT_EQ(app().play.menu_open, 0);
        EXPECT_EQ(app().screen, c.screen);
        EXPECT_EQ(app().quit, c.quits);
        EXPECT_EQ(named_saves(), saves + c.saves);
        if (c.screen != SCREEN_PLAY) {
            EXPECT_EQ(app().back_screen, SCREEN_PLAY);
        }
        EXPECT_TRUE(same_game(app().table.game, before));
        EXPECT_EQ(app().ai.thread, worker) << "the search goes on";

        if (c.screen != SCREEN_PLAY) {
            // A while away: the computer's answer, due meanwhile, is not played there.
            wait_for_answer();
            step(3000);
            EXPECT_TRUE(same_game(app().table.game, before)) << "nothing moves away from the board";
            EXPECT_EQ(app().ai.thread, worker);
            click_at(c.way_back);
            ASSERT_EQ(app().screen, SCREEN_PLAY);
            EXPECT_TRUE(same_game(app().table.game, before));
            if (c.keeps_all) {
                EXPECT_EQ(app().play.thrown_at, thrown_at);
                EXPECT_EQ(app().play.turn_clock, turn_clock);
                EXPECT_EQ(app().ai.thread, worker);
            }
        }
        // Back on the board the computer's turn ends with its move.
        ASSERT_TRUE(run_until(
            [&] {
                wait_for_answer();
                return app().table.game.moves_played > before.moves_played;
            },
            20000));
        EXPECT_EQ(app().table.game.move_sides[before.moves_played], SIDE_DARK);
    }
}

// A loaded game's players and rule set become the setup screen's, so "New game" there starts
// a game like it.
TEST_F(Menu, ALoadHandsItsPlayersAndRuleSetToTheSetupScreen) {
    const PlayerSetup saved[2] = {{"Zed", 0, 2, 1}, {"Yan", 1, 3, 2}};
    Game game;
    game_new(game, VARIANT_MASTERS, 77);
    game_throw(game);
    int from[MAX_LEGAL];
    game_play(game, legal_moves(game, from) ? from[0] : -1);
    char error[128] = "";
    ASSERT_TRUE(save_write(data.file("save-masters.json").c_str(), game, saved, "2025-01-01 10:00",
                           error, sizeof error))
        << error;
    app().setup_variant = VARIANT_TWENTY;
    ASSERT_TRUE(load_game(app(), "save-masters.json"));
    EXPECT_EQ(app().setup_variant, VARIANT_MASTERS);
    for (int side = 0; side < 2; ++side) {
        EXPECT_STREQ(app().setup_players[side].name, saved[side].name) << "side " << side;
        EXPECT_EQ(app().setup_players[side].computer, saved[side].computer) << "side " << side;
        EXPECT_EQ(app().setup_players[side].level, saved[side].level) << "side " << side;
        EXPECT_EQ(app().setup_players[side].look, saved[side].look) << "side " << side;
    }
    frame();
    click_at(MENU);
    click(ENTRY_X, 454 + 36);
    ASSERT_EQ(app().screen, SCREEN_SETUP);
    frame();
    shot("setup-after-load.png");
    click_at(SETUP_START);
    ASSERT_EQ(app().screen, SCREEN_PLAY);
    EXPECT_EQ(app().table.game.variant, VARIANT_MASTERS);
    EXPECT_EQ(app().table.game.moves_played, 0);
    for (int side = 0; side < 2; ++side) {
        EXPECT_STREQ(app().table.players[side].name, saved[side].name) << "side " << side;
        EXPECT_EQ(app().table.players[side].computer, saved[side].computer) << "side " << side;
        EXPECT_EQ(app().table.players[side].level, saved[side].level) << "side " << side;
    }
}

} // namespace
