// Every text stays within its place, in every language the build carries: every screen and
// the states that show other texts are drawn at the interactive window's first size and at
// the smallest the text still scales to, and each text's drawn pixels are compared with the
// innermost place declared around it (a button's face, a row, a panel; the window where none
// is). The catalogues are the build's own, compiled from po/ into the assets.
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "coach/coach.h"
#include "draw/layers.h"
#include "draw/text.h"
#include "harness/fullest_table.h"
#include "harness/made_up_table.h"
#include "harness/virtual_pad.h"
#include "i18n/i18n.h"
#include "rules/players.h"
#include "screens/play/play.h"
#include "screens/play/play_internal.h"
#include "screens_fixture.h"
#include "solve/solve.h"
#include "tables/tables.h"
#include "tutorial/lessons.h"
#include "tutorial/tutorial.h"

namespace {

constexpr uint64_t LEAP_MS = 1000; // a frame's step of the clock where only the end counts
constexpr float ALLOWED = 1;       // canvas units a text's pixels may pass its place by

struct WindowSize {
    int w, h;
    const char* name;
};
// The interactive window's first size, and the smallest at which text still scales down
// (half the canvas; below it texts keep that size).
constexpr WindowSize SIZES[] = {{960, 540, "960x540"}, {1600, 900, "1600x900"}};

// The settings' tabs (Game, Assists, Perfect play) and the Language tab, by their middles.
constexpr float TAB_Y = 106;
constexpr float TAB_X[] = {346, 530, 713, 1570};

// Light throws 4 with pieces on 11 and 5 while dark's last piece stands on 15: 5 -> 9 is a
// blunder the tutor holds; the coach answers from Twenty's fullest layers in a moment.
constexpr const char* COACH_LIGHT = "17 17 17 11 5";
constexpr const char* COACH_DARK = "17 17 17 17 15";
constexpr int COACH_BLUNDER = 5;

// The tutorial's Show me, below the tray.
constexpr float SHOW_ME_X = 1560 + 79, SHOW_ME_Y = 980 + 32;

class TextFits : public ScreensTest, public testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        const char* root = std::getenv("PELLANI_TEST_ASSETS");
        if (!root || !text_fonts_available()) GTEST_SKIP() << "no fonts";
        const std::string locale = std::string(root) + "/assets/locale";
        i18n_folders(locale.c_str(), "");
        g_settings.language = GetParam();
        if (i18n_use(GetParam()) != GetParam()) GTEST_SKIP() << "no catalogue in " << locale;
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); // the hidden window's pads
        ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
        // Twenty's table ready, so that the setup offers Perfect too.
        ASSERT_TRUE(table_ready(twenty_fullest()));
        tables_use_view(app().tables, VARIANT_TWENTY, twenty_fullest());
        text_record(true);
    }
    void TearDown() override {
        text_record(false);
        i18n_folders("", "");
        i18n_use(LANGUAGE_ENGLISH);
        if (app_holder) SDL_SetWindowSize(app().window, 1920, 1080);
        ScreensTest::TearDown();
    }

    // One frame drawn and every text of it checked against its place.
    void look(const std::string& what) {
        std::string picture;
        text_placed_clear();
        frame();
        EXPECT_EQ(text_bounds_depth(), 0) << what << ": a place pushed and never popped";
        const std::string where = std::string(LANGUAGES[GetParam()].code) + " " + size + " " + what;
        for (int i = 0; i < text_placed_count(); ++i) {
            const TextPlaced& t = text_placed(i);
            const float over = std::max({t.bounds.x - t.ink.x, t.bounds.y - t.ink.y,
                                         t.ink.x + t.ink.w - (t.bounds.x + t.bounds.w),
                                         t.ink.y + t.ink.h - (t.bounds.y + t.bounds.h)});
            if (over <= ALLOWED) continue;
            char line[400];
            std::snprintf(line, sizeof line,
                          "%s: \"%s\" passes its %s (%.0f,%.0f %.0fx%.0f) by %.1f units: ink "
                          "%.0f,%.0f %.0fx%.0f",
                          where.c_str(), t.text, t.declared ? "place" : "window", t.bounds.x,
                          t.bounds.y, t.bounds.w, t.bounds.h, over, t.ink.x, t.ink.y, t.ink.w,
                          t.ink.h);
            // A text that overflows on several screens is told once per screen; the frame
            // is kept as a picture to look at.
            if (!told.insert(where + t.text).second) continue;
            if (picture.empty())
                picture = shot(("fits-" + std::to_string(told.size()) + ".png").c_str());
            ADD_FAILURE() << line << " (the frame: " << picture << ")";
        }
        looked++;
    }

    void walk() {
        title();
        setup();
        saves();
        settings();
        rules();
        play();
        coach();
        tutorial();
        review();
    }

    void title() {
        app().screen = SCREEN_TITLE;
        title_forget_autosave();
        look("title");
        ASSERT_TRUE(write_save("autosave.json", played_game(VARIANT_ROYAL, 12)));
        title_forget_autosave();
        look("title, a game to continue");
        std::filesystem::remove(data.file("autosave.json"));
        title_forget_autosave();
    }

    void setup() {
        app().screen = SCREEN_SETUP;
        const PlayerSetup kept[2] = {app().setup_players[0], app().setup_players[1]};
        for (int v = 0; v < VARIANT_COUNT; ++v) {
            app().setup_variant = v;
            for (int level = 0; level < setup_levels_offered(app()); ++level) {
                app().setup_players[0] = {"", 0, level, 0};
                std::snprintf(app().setup_players[0].name, sizeof app().setup_players[0].name, "%s",
                              tr("Player 1"));
                app().setup_players[1] = {"", 1, level, 1};
                std::snprintf(app().setup_players[1].name, sizeof app().setup_players[1].name, "%s",
                              trc("name", "Computer"));
                look("setup, " + std::string(VARIANTS[v].key) + ", level " + std::to_string(level));
            }
        }
        // The longest names a field takes, both people.
        app().setup_players[0] = {"WWWWWWWWWWWWWWWWWWWWWWW", 0, 1, 0};
        app().setup_players[1] = {"MMMMMMMMMMMMMMMMMMMMMMM", 0, 1, 1};
        look("setup, long names");
        click(480, 246); // the name field, being typed in
        look("setup, a name typed");
        EXPECT_EQ(app().name_edit, 1);
        press(SDLK_RETURN);
        with_pad([&] { look("setup, a pad in use"); });
        app().setup_players[0] = kept[0];
        app().setup_players[1] = kept[1];
    }

    void saves() {
        app().screen = SCREEN_SAVES;
        save_list_reset();
        look("saves, none");
        ASSERT_TRUE(write_save("save-20260102-030400.json", played_game(VARIANT_ROYAL, 0)));
        ASSERT_TRUE(write_save("save-20260103-101500.json", played_game(VARIANT_MASTERS, 40),
                               "WWWWWWWWWWWWWWWWWWWWWWW", "MMMMMMMMMMMMMMMMMMMMMMM"));
        ASSERT_TRUE(write_save("save-20260104-181200.json", played_game(VARIANT_TWENTY, -1)));
        save_list_reset();
        look("saves, three");
        click(1560, 188); // the first row's Delete asks first
        look("saves, delete asked");
        EXPECT_NE(save_list().pending_delete[0], '\0');
        press(SDLK_ESCAPE);
        for (const char* name : {"save-20260102-030400.json", "save-20260103-101500.json",
                                 "save-20260104-181200.json"})
            std::filesystem::remove(data.file(name));
        save_list_reset();
    }

    void settings() {
        app().screen = SCREEN_SETTINGS;
        app().back_screen = SCREEN_TITLE;
        settings_section_reset();
        const char* names[] = {"game", "assists", "perfect play", "language"};
        for (int tab = 0; tab < 4; ++tab) {
            click(TAB_X[tab], TAB_Y);
            look(std::string("settings, ") + names[tab]);
        }
        // Perfect play's rows in their other states: one computing (then cancelling), one
        // waiting for it, one whose file was refused.
        click(TAB_X[2], TAB_Y);
        Tables& t = app().tables;
        const Tables kept = t;
        t.rules[VARIANT_ROYAL].state = TABLE_COMPUTING;
        t.computing = 1 + VARIANT_ROYAL;
        t.share = 0.42;
        t.seconds_left = 7540;
        t.rules[VARIANT_MASTERS].state = TABLE_MISSING;
        t.rules[VARIANT_TWENTY].state = TABLE_REFUSED;
        std::snprintf(t.rules[VARIANT_TWENTY].reason, sizeof t.rules[0].reason, "%s",
                      "table file's count does not match its rule set");
        look("settings, perfect play computing");
        t.cancelling = 1;
        look("settings, perfect play cancelling");
        t = kept;
        with_pad([&] { look("settings, a pad in use"); });
        settings_section_reset();
    }

    // A PlayStation pad in use, whose buttons the hint lines name (Cross, Circle), around what
    // `draw` does.
    template <class Draw> void with_pad(Draw draw) {
        const SDL_JoystickID id = attach_virtual_pad(0x054C, 0x05C4);
        ASSERT_NE(id, 0u) << SDL_GetError();
        input_gather(app()); // the frame opens the added pad
        ASSERT_NE(SDL_GetGamepadFromID(id), nullptr);
        app().input.pad_used = id;
        draw();
        app().input.pad_used = 0;
        SDL_DetachVirtualJoystick(id);
        input_gather(app());
    }

    void rules() {
        app().screen = SCREEN_RULES;
        app().back_screen = SCREEN_TITLE;
        look("rules");
    }

    // A game of two people set up from text, its throws imposed, on the play screen.
    void planted(int variant, const char* light, const char* dark, const char* throws,
                 bool dark_computer = false, bool long_names = false) {
        App& a = app();
        stop_thinking(a);
        a.play = PlayState{};
        a.play.hover_from = -1;
        ASSERT_TRUE(game_setup(a.table.game, variant, light, dark, SIDE_LIGHT, throws));
        a.table.players[SIDE_LIGHT] = {"", 0, 1, 0};
        std::snprintf(a.table.players[SIDE_LIGHT].name, sizeof a.table.players[0].name, "%s",
                      tr("Player 1"));
        a.table.players[SIDE_DARK] = {"", dark_computer ? 1 : 0, 3, 1};
        std::snprintf(a.table.players[SIDE_DARK].name, sizeof a.table.players[1].name, "%s",
                      trc("name", "Computer"));
        if (long_names) {
            std::snprintf(a.table.players[SIDE_LIGHT].name, sizeof a.table.players[0].name, "%s",
                          "WWWWWWWWWWWWWWWWWWWWWWW");
            std::snprintf(a.table.players[SIDE_DARK].name, sizeof a.table.players[1].name, "%s",
                          "MMMMMMMMMMMMMMMMMMMMMMM");
        }
        note_start(a, a.table.game);
        resume_play(a);
        a.toast_since = 0;
        step();
    }
    // Time passed in few frames: what waits for a moment sees it, and no more is drawn.
    void leap(uint64_t ms) {
        const uint64_t end = app().now + ms;
        while (app().now < end) {
            app().now = std::min(app().now + LEAP_MS, end);
            frame();
        }
    }
    void settle() { leap(SETTLE_MS + FRAME_MS); }
    void slide_over() { leap(4000); }

    void play() {
        // Before the throw, and thrown, with Undo taken back to nothing and offered.
        planted(VARIANT_ROYAL, "5 10", "6", "3");
        look("play, before the throw");
        throw_dice(app());
        settle();
        look("play, thrown");
        play_move(app(), 10); // 10 -> 13
        step(100);
        look("play, a move sliding");
        slide_over();
        look("play, after a move, undo offered");
        // A capture, and a rosette's second throw.
        planted(VARIANT_ROYAL, "5", "7", "2", true);
        throw_dice(app());
        settle();
        play_move(app(), 5);
        step(540);
        look("play, a capture");
        planted(VARIANT_ROYAL, "6", "", "2");
        throw_dice(app());
        settle();
        play_move(app(), 6);
        slide_over();
        look("play, the rosette");
        // A lost turn, a computer thinking, two computers paused.
        planted(VARIANT_ROYAL, "", "", "0");
        throw_dice(app());
        settle();
        look("play, nothing thrown");
        planted(VARIANT_ROYAL, "13 10", "", "22", true);
        throw_dice(app());
        settle();
        play_move(app(), 13);
        leap(1000);
        look("play, the computer thinks");
        app().table.players[SIDE_LIGHT].computer = 1;
        app().play.paused = 1;
        look("play, two computers paused");
        // The menu, a toast of each kind.
        planted(VARIANT_ROYAL, "5 10", "6", "3");
        app().play.menu_open = 1;
        look("play, the menu");
        app().play.menu_open = 0;
        toast_show(app(), tr("By lot, %s begins"), "WWWWWWWWWWWWWWWWWWWWWWW");
        look("play, the lot's toast");
        toast_show(app(), tr("No perfect-play table for %s: playing as Expert"),
                   tr(VARIANTS[VARIANT_MASTERS].name));
        look("play, no table toast");
        toast_show(app(), "%s", tr("This move cannot be taken back"));
        look("play, undo refused toast");
        // The result, and the board viewed after it.
        for (int v = 0; v < VARIANT_COUNT; ++v) {
            const int home = VARIANTS[v].path_length + 1;
            std::string light;
            for (int i = 0; i + 1 < VARIANTS[v].pieces; ++i) light += std::to_string(home) + " ";
            light += std::to_string(home - 2);
            planted(v, light.c_str(), "", "2", true, v == VARIANT_TWENTY);
            throw_dice(app());
            settle();
            play_move(app(), home - 2);
            leap(4000);
            look(std::string("play, the result, ") + VARIANTS[v].key);
            EXPECT_EQ(app().table.game.winner, SIDE_LIGHT);
        }
        app().play.view_board = 1;
        look("play, the board viewed after the result");
    }

    void coach() {
        ASSERT_TRUE(table_ready(twenty_fullest()));
        tables_use_view(app().tables, VARIANT_TWENTY, twenty_fullest());
        planted(VARIANT_TWENTY, COACH_LIGHT, COACH_DARK, "42");
        coach_play_reset(app());
        ask_hint(app());
        answered();
        look("play, a hint before the throw");
        throw_dice(app());
        settle();
        answered();
        look("play, the hint's moves");
        g_settings.tutor = 2;
        g_settings.win_chance = 1;
        planted(VARIANT_TWENTY, COACH_LIGHT, COACH_DARK, "42");
        coach_play_reset(app());
        throw_dice(app());
        settle();
        answered();
        const BoardLayout board = {PLAY_BOARD_X, PLAY_BOARD_Y, PLAY_BOARD_W, VARIANT_TWENTY};
        const BoardPoint at = square_point(&board, SIDE_LIGHT, COACH_BLUNDER);
        click(at.x, at.y);
        for (int i = 0; i < 5; ++i) answered();
        look("play, the tutor holds a move");
        EXPECT_TRUE(tutor_holding(app()));
        click(TUTOR_BEST_X + 100, 18 + TUTOR_BUTTON_DROP + 32);
        look("play, the tutor shows the best");
        press(SDLK_ESCAPE);
        g_settings.tutor = 0;
        g_settings.win_chance = 0;
        stop_thinking(app());
        coach_play_reset(app());
    }
    void answered() {
        for (int i = 0; i < 5000 && coach_play_thinking(app()); ++i) SDL_Delay(1);
        frame();
    }

    void tutorial() {
        bool missed = false;
        for (int v = 0; v < VARIANT_COUNT; ++v)
            for (int i = 0; i < lesson_count(v); ++i) {
                const std::string lesson =
                    std::string("lesson ") + VARIANTS[v].key + " " + std::to_string(i + 1);
                tutorial_start(app(), v, i);
                app().screen = SCREEN_TUTORIAL;
                look(lesson);
                // Its first move played, for the verdict's text, right or wrong.
                throw_dice(app());
                settle();
                int moves[MAX_LEGAL];
                if (app().table.game.roll >= 0 && legal_moves(app().table.game, moves) > 0)
                    play_move(app(), moves[0]);
                leap(1200); // the slide over, "Not quite" not yet undone
                look(lesson + ", a move made");
                if (missed || tutorial_state().verdict != -1) continue;
                // Once: the lesson set up again after a miss, with its hint, and Show me.
                missed = true;
                leap(2000);
                throw_dice(app());
                settle();
                look(lesson + ", again after a miss");
                EXPECT_GT(tutorial_state().failures, 0);
                tutorial_start(app(), v, i);
                click(SHOW_ME_X, SHOW_ME_Y);
                leap(4000);
                look(lesson + ", shown");
                EXPECT_TRUE(tutorial_state().demonstration && tutorial_state().verdict == 1);
            }
        EXPECT_TRUE(missed) << "no lesson's first legal move was wrong";
        press(SDLK_ESCAPE); // leaves, giving the game put aside back
        EXPECT_EQ(app().in_lesson, 0);
    }

    void review() {
        ASSERT_TRUE(made_up_twenty(table, true));
        tables_use_view(app().tables, VARIANT_TWENTY, table.view);
        const PlayerSetup players[2] = {{"WWWWWWWWWWWWWWWWWWWWWWW", 0, 1, 0},
                                        {"MMMMMMMMMMMMMMMMMMMMMMM", 1, 2, 3}};
        const int hints[2] = {3, 1};
        app().screen = SCREEN_TITLE;
        review_open(app(), played_game(VARIANT_TWENTY, -1), StartPosition{}, players, hints);
        frame();
        look("review, computing");
        for (int i = 0; i < 6000 && coach_state(app().review.ask) == COACH_THINKING; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            step();
        }
        look("review");
        EXPECT_NE(coach_review(app().review.ask), nullptr);
        press(SDLK_END);
        look("review, the last turn");
        review_leave(app());
        // A game without a throw, and one the coach must estimate (its first frames).
        review_open(app(), played_game(VARIANT_TWENTY, 0), StartPosition{}, players, hints);
        leap(1000);
        look("review, no throw yet");
        review_leave(app());
        review_open(app(), played_game(VARIANT_MASTERS, -1), StartPosition{}, players, hints);
        look("review, being computed");
        review_leave(app());
    }

    std::string size;
    std::set<std::string> told;
    int looked = 0;
    MadeUpTable table;
};

TEST_P(TextFits, EveryScreenAtBothSizes) {
    for (const WindowSize& s : SIZES) {
        SCOPED_TRACE(s.name);
        size = s.name;
        ASSERT_TRUE(SDL_SetWindowSize(app().window, s.w, s.h));
        SDL_SyncWindow(app().window);
        int w = 0, h = 0;
        ASSERT_TRUE(SDL_GetCurrentRenderOutputSize(app().renderer, &w, &h));
        ASSERT_EQ(h, s.h) << "the window did not take its size";
        layers_forget(); // the copies of the other size would only crowd the store
        walk();
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(looked, 100);
}

std::string language_name(const testing::TestParamInfo<int>& info) {
    return LANGUAGES[info.param].code;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFits,
                         testing::Values(LANGUAGE_ENGLISH, LANGUAGE_GERMAN, LANGUAGE_FRENCH,
                                         LANGUAGE_SPANISH, LANGUAGE_ITALIAN, LANGUAGE_PORTUGUESE),
                         language_name);

} // namespace
