// Perfect play in the game: the settings' section of tables (each state, Compute, Cancel, too
// little memory, a refused file), the Perfect level offered only where its table is ready, a
// save naming Perfect without its table, and a Perfect computer playing the table's choice.
// Tables are views over values in memory, or the fullest layers of twenty, computed in a moment.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "harness/made_up_table.h"
#include "screens_fixture.h"
#include "solve/solve.h"
#include "tables/tables.h"

namespace {

class PerfectPlay : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ASSERT_TRUE(tables_init(app().tables, (data.str() + "/").c_str(), ""));
        app().tables.min_home = 4; // twenty's fullest layers only
        app().tables.threads = 2;
        free_memory("64000000");
    }
    void free_memory(const char* kb) {
        write_file("meminfo", std::string("MemTotal: 9 kB\nMemAvailable: ") + kb + " kB\n");
        std::snprintf(app().tables.meminfo, sizeof app().tables.meminfo, "%s",
                      data.file("meminfo").c_str());
    }
    void open_section() {
        app().screen = SCREEN_SETTINGS;
        app().back_screen = SCREEN_TITLE;
        frame();
        click(713, 106); // the "Perfect play" tab
        frame();
    }
    std::string line(int variant) {
        char text[256];
        perfect_play_line(app(), variant, text, sizeof text);
        return text;
    }
    std::string button_of(int variant, bool* enabled = nullptr) {
        bool on = false;
        const char* label = perfect_play_button(app(), variant, &on);
        if (enabled) *enabled = on;
        return label ? label : "";
    }
    static float row_y(int variant) { return 200 + 210 * float(variant); }
    void press_button(int variant) { click(1450, row_y(variant) + 22); }
    // Frames, in real time, until the computation ends; false after a minute.
    bool finish() {
        for (int i = 0; i < 6000 && app().tables.computing; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            step();
        }
        return app().tables.computing == 0;
    }
    bool starts_with(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }
    // A view of twenty over values of its own: zeros, or a pattern that spreads the choices.
    void twenty_ready(bool pattern) {
        ASSERT_TRUE(made_up_twenty(table, pattern));
        tables_use_view(app().tables, VARIANT_TWENTY, table.view);
    }
    MadeUpTable table;
};

// Each state in its row, the progress bar while computing, and Compute ending Ready with the
// file in the data folder's tables and the view open.
TEST_F(PerfectPlay, SectionShowsEachStateAndComputeEndsReady) {
    open_section();
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        EXPECT_TRUE(starts_with(line(v), "Not computed, about ")) << line(v);
        EXPECT_NE(line(v).find("GB of memory"), std::string::npos) << line(v);
        EXPECT_EQ(button_of(v), "Compute");
    }
    shot("settings-perfect.png");
    // The game's rows are not drawn in this section: no option ring where Sound's "On" is.
    EXPECT_FALSE(near(pixel(1000 - 2, 190 + 28), COLOUR_HIGHLIGHT));

    press_button(VARIANT_TWENTY);
    ASSERT_EQ(app().tables.rules[VARIANT_TWENTY].state, TABLE_COMPUTING);
    EXPECT_TRUE(starts_with(line(VARIANT_TWENTY), "Computing ")) << line(VARIANT_TWENTY);
    bool enabled = false;
    EXPECT_EQ(button_of(VARIANT_TWENTY, &enabled), "Cancel");
    EXPECT_TRUE(enabled);
    EXPECT_EQ(button_of(VARIANT_ROYAL, &enabled), "Compute");
    EXPECT_FALSE(enabled) << "one at a time";
    EXPECT_NE(line(VARIANT_ROYAL).find("waits for Twenty Squares"), std::string::npos);
    frame();
    // The bar's track runs under twenty's state line, and the frame wakes to move it.
    EXPECT_TRUE(near(pixel(300 + 880, int(row_y(VARIANT_TWENTY)) + 96 + 11), 0xFF3A2420) ||
                app().tables.computing == 0);
    EXPECT_TRUE(app().wake_at <= app().now + 250 || app().tables.computing == 0);
    shot("settings-perfect-computing.png");

    ASSERT_TRUE(finish());
    EXPECT_EQ(line(VARIANT_TWENTY), "Ready: the Perfect level plays by it");
    EXPECT_EQ(button_of(VARIANT_TWENTY), "");
    EXPECT_TRUE(tables_ready(app().tables, VARIANT_TWENTY));
    EXPECT_TRUE(std::filesystem::exists(data.path / "tables" / "perfect-twenty.table"));
    EXPECT_STREQ(app().toast_text, "Perfect play for Twenty Squares is ready");
    EXPECT_EQ(button_of(VARIANT_ROYAL, &enabled), "Compute");
    EXPECT_TRUE(enabled);
}

TEST_F(PerfectPlay, CancelStopsAndLeavesNoFile) {
    app().tables.min_home = 0; // the whole table: minutes, unless cancelled
    open_section();
    press_button(VARIANT_TWENTY);
    ASSERT_EQ(app().tables.rules[VARIANT_TWENTY].state, TABLE_COMPUTING);
    press_button(VARIANT_TWENTY); // Cancel
    EXPECT_TRUE(starts_with(line(VARIANT_TWENTY), "Cancelling at ") || app().tables.computing == 0)
        << line(VARIANT_TWENTY);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(starts_with(line(VARIANT_TWENTY), "Not computed")) << line(VARIANT_TWENTY);
    EXPECT_EQ(button_of(VARIANT_TWENTY), "Compute");
    EXPECT_FALSE(std::filesystem::exists(data.path / "tables" / "perfect-twenty.table"));
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::is_empty(data.path / "tables", ignored) ||
                !std::filesystem::exists(data.path / "tables"));
}

TEST_F(PerfectPlay, TooLittleMemorySaysSoAndDoesNotStart) {
    free_memory("1000");
    open_section();
    bool enabled = true;
    EXPECT_EQ(button_of(VARIANT_TWENTY, &enabled), "Too little memory");
    EXPECT_FALSE(enabled);
    press_button(VARIANT_TWENTY);
    EXPECT_EQ(app().tables.computing, 0);
    EXPECT_EQ(app().tables.rules[VARIANT_TWENTY].state, TABLE_MISSING);
    shot("settings-perfect-memory.png");
}

// A file cut short is refused: the row says so, the level is not offered, and it can be
// computed again.
TEST_F(PerfectPlay, RefusedFileIsReportedAndNotUsed) {
    std::filesystem::create_directories(data.path / "tables");
    write_file("tables/perfect-twenty.table", "PELLANI");
    ASSERT_TRUE(tables_init(app().tables, (data.str() + "/").c_str(), ""));
    app().tables.min_home = 4;
    free_memory("64000000");
    open_section();
    EXPECT_EQ(app().tables.rules[VARIANT_TWENTY].state, TABLE_REFUSED);
    EXPECT_NE(app().tables.rules[VARIANT_TWENTY].reason[0], '\0');
    EXPECT_EQ(button_of(VARIANT_TWENTY), "Compute");
    EXPECT_FALSE(tables_ready(app().tables, VARIANT_TWENTY));
    app().setup_variant = VARIANT_TWENTY;
    EXPECT_EQ(setup_levels_offered(app()), LEVEL_PERFECT);
    shot("settings-perfect-refused.png");
}

// The level row of the dark side: four levels without a table, five with one. The click lands
// where Perfect's segment is when offered, inside Expert's otherwise.
TEST_F(PerfectPlay, PerfectOfferedOnlyWhereTheTableIsReady) {
    app().screen = SCREEN_SETUP;
    app().setup_players[1].computer = 1;
    app().setup_variant = VARIANT_TWENTY;
    frame();
    EXPECT_EQ(setup_levels_offered(app()), LEVEL_PERFECT);
    click(1780, 400);
    EXPECT_EQ(app().setup_players[1].level, LEVEL_EXPERT);

    twenty_ready(false);
    frame();
    EXPECT_EQ(setup_levels_offered(app()), LEVEL_COUNT);
    click(1780, 400);
    EXPECT_EQ(app().setup_players[1].level, LEVEL_PERFECT);
    frame();
    shot("setup-perfect.png");

    app().setup_variant = VARIANT_ROYAL; // no table there: back to Expert
    frame();
    EXPECT_EQ(app().setup_players[1].level, LEVEL_EXPERT);
}

// A save naming Perfect loads with or without its table; without, it says so once and the
// computer searches as Expert.
TEST_F(PerfectPlay, SaveNamingPerfectLoadsAndSaysSoOnceWithoutItsTable) {
    g_settings.ai_delay = 0; // computers play each other at once
    const struct {
        int variant;
        bool table;
        const char* toast; // right after loading
    } cases[] = {
        {VARIANT_ROYAL, false, "No perfect-play table for The Royal Game: playing as Expert"},
        {VARIANT_TWENTY, false, "No perfect-play table for Twenty Squares: playing as Expert"},
        {VARIANT_TWENTY, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(VARIANTS[c.variant].name);
        if (c.table) twenty_ready(false);
        Game game;
        game_new(game, c.variant, 11);
        PlayerSetup players[2] = {{"Ann", 1, 0, 0}, {"Bo", 1, LEVEL_PERFECT, 1}};
        char error[128] = "";
        ASSERT_TRUE(save_write(data.file("p.json").c_str(), game, players, "2025-01-01 10:00",
                               error, sizeof error))
            << error;
        app().toast_since = 0;
        app().toast_text[0] = '\0';
        ASSERT_TRUE(load_game(app(), "p.json"));
        EXPECT_EQ(app().table.players[1].level, LEVEL_PERFECT);
        if (c.toast)
            EXPECT_STREQ(app().toast_text, c.toast);
        else
            EXPECT_EQ(std::string(app().toast_text).find("No perfect-play"), std::string::npos);
        app().toast_text[0] = '\0';
        // Play on until Perfect has moved twice: no second word of it.
        int perfect_moves = 0;
        for (int i = 0; i < 20000 && perfect_moves < 2 && app().table.game.winner < 0; ++i) {
            const int before = app().table.game.moves_played;
            if (app().ai.thread && app().ai.game.turn == 1) {
                EXPECT_EQ(app().ai.perfect != nullptr, c.table);
            }
            wait_for_answer();
            step();
            if (app().table.game.moves_played > before && app().table.game.move_sides[before] == 1)
                ++perfect_moves;
        }
        EXPECT_EQ(perfect_moves, 2);
        EXPECT_EQ(std::string(app().toast_text).find("No perfect-play"), std::string::npos);
        stop_thinking(app());
    }
}

// A Perfect computer plays perfect_move's choice of the table, move after move.
TEST_F(PerfectPlay, PerfectComputerPlaysTheTablesChoice) {
    g_settings.ai_delay = 0;
    twenty_ready(true);
    const TableView* view = tables_view(app().tables, VARIANT_TWENTY);
    ASSERT_NE(view, nullptr);
    app().table.players[0] = {"Ann", 1, LEVEL_PERFECT, 0};
    app().table.players[1] = {"Bo", 1, LEVEL_PERFECT, 1};
    game_new(app().table.game, VARIANT_TWENTY, 5);
    note_start(app(), app().table.game);
    resume_play(app());
    int checked = 0;
    Game before = app().table.game;
    for (int i = 0; i < 40000 && checked < 12 && app().table.game.winner < 0; ++i) {
        if (app().table.game.roll >= 0) before = app().table.game;
        const int played = app().table.game.moves_played;
        wait_for_answer();
        step();
        if (app().table.game.moves_played == played) continue;
        int moves[MAX_LEGAL];
        if (legal_moves(before, moves) < 2) continue;
        EXPECT_EQ(int(app().table.game.move_log[played].from), perfect_move(*view, before))
            << "move " << played;
        ++checked;
    }
    EXPECT_EQ(checked, 12);
}

} // namespace

// The panel names what plays: Perfect without its table is shown as Expert, with it as Perfect.
TEST_F(PerfectPlay, PanelNamesExpertForPerfectWithoutItsTable) {
    auto panel_with = [&](int level) {
        app().table.players[0] = {"Ann", 0, 0, 0};
        app().table.players[1] = {"Bo", 1, level, 1};
        game_new(app().table.game, VARIANT_TWENTY, 4);
        app().table.game.turn = 0; // the human's turn: nobody searches
        note_start(app(), app().table.game);
        resume_play(app());
        frame();
        return std::make_unique<Drawn>(app().renderer);
    };
    const auto expert = panel_with(LEVEL_EXPERT);
    const auto untabled = panel_with(LEVEL_PERFECT);
    EXPECT_EQ(untabled->differing(*expert, 160, 80, 460, 40), 0);
    twenty_ready(false);
    const auto tabled = panel_with(LEVEL_PERFECT);
    EXPECT_GT(tabled->differing(*expert, 160, 80, 460, 40), 0);
}

// A table being computed waits while the picture moves (its sweeps would take the drawing's
// memory bandwidth) and goes on once the window rests: on a play screen where a person is
// choosing a move, the pieces that can move pulse every frame.
TEST_F(PerfectPlay, AComputationWaitsWhileThePictureMoves) {
    app().table.players[0] = {"Ann", 0, 0, 0};
    app().table.players[1] = {"Bo", 0, 0, 1};
    ASSERT_TRUE(game_setup(app().table.game, VARIANT_ROYAL, "", "", SIDE_LIGHT, "2"));
    note_start(app(), app().table.game);
    resume_play(app());
    throw_dice(app());
    app().now += 5000; // the dice have settled: the person chooses
    frame();
    ASSERT_LE(app().wake_at, app().now) << "the choice pulses";
    EXPECT_EQ(app().tables.held, 1);
    // Started while the picture moves, it waits from the first: two seconds of real time at
    // the frame rate leave it where it began.
    app().tables.min_home = 3;
    char why[160] = "";
    ASSERT_TRUE(tables_start(app().tables, VARIANT_TWENTY, why, sizeof why)) << why;
    for (int i = 0; i < 125; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        step();
    }
    EXPECT_EQ(app().tables.computing, 1 + VARIANT_TWENTY);
    EXPECT_EQ(app().tables.share, 0.0);
    // At rest on the title the computation goes on, and ends.
    app().screen = SCREEN_TITLE;
    frame();
    EXPECT_EQ(app().tables.held, 0);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(tables_ready(app().tables, VARIANT_TWENTY));
}
