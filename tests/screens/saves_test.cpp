#include "screens_fixture.h"

#include <cmath>

namespace {

class LoadScreen : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        app().screen = SCREEN_SAVES;
        app().back_screen = SCREEN_TITLE;
    }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (int i = 0; i < save_list().count; i++)
            names.push_back(save_list().entries[i].file_name);
        return names;
    }
    // A button of row i (top at 140 + 104 i when not scrolled), by its left edge.
    void click_row(int i, float button_x, float button_w) {
        click(button_x + button_w / 2, 140 + 104 * float(i) - save_list().scroll + 48);
    }
};

using Names = std::vector<std::string>;

TEST_F(LoadScreen, NewestFirstByTheStampInTheName) {
    const Game g = played_game(VARIANT_ROYAL, 5);
    for (const char* name : {"save-20241231-235959.json", "save-20250101-000001.json",
                             "save-20250101-000000.json", "save-20240615-120000.json"})
        ASSERT_TRUE(write_save(name, g));
    ASSERT_TRUE(write_save("autosave.json", g)); // Continue's, not listed here
    frame();
    EXPECT_EQ(listed(), (Names{"save-20250101-000001.json", "save-20250101-000000.json",
                               "save-20241231-235959.json", "save-20240615-120000.json"}));
}

// The list scrolls only as far as its rows reach beyond the 800 units of the band.
TEST_F(LoadScreen, ScrollStopsAtTheLastRow) {
    const Game g = played_game(VARIANT_ROYAL, 2);
    struct Case {
        int rows;
        float most;
    };
    for (const Case c : {Case{7, 0}, Case{8, 32}, Case{12, 448}}) {
        SCOPED_TRACE(c.rows);
        for (int i = save_list().count; i < c.rows; i++) {
            char name[64];
            std::snprintf(name, sizeof(name), "save-20250101-%06d.json", i);
            ASSERT_TRUE(write_save(name, g));
        }
        save_list_reset();
        frame();
        ASSERT_EQ(save_list().count, c.rows);
        app().input.wheel = -1;
        frame();
        EXPECT_EQ(save_list().scroll, std::min(60.0f, c.most));
        app().input.wheel = -20;
        frame();
        EXPECT_EQ(save_list().scroll, c.most);
        app().input.wheel = 30;
        frame();
        EXPECT_EQ(save_list().scroll, 0);
    }
}

TEST_F(LoadScreen, DeleteAsksFirstAndNoKeepsTheFile) {
    const Game g = played_game(VARIANT_ROYAL, 2);
    ASSERT_TRUE(write_save("save-20250102-000000.json", g));
    ASSERT_TRUE(write_save("save-20250101-000000.json", g));
    frame();
    click_row(0, 1480, 160); // Delete
    EXPECT_STREQ(save_list().pending_delete, "save-20250102-000000.json");
    click_row(1, 1480, 160); // Delete on another row moves the question there
    EXPECT_STREQ(save_list().pending_delete, "save-20250101-000000.json");
    click_row(1, 1520, 120); // No
    EXPECT_STREQ(save_list().pending_delete, "");
    EXPECT_TRUE(exists("save-20250101-000000.json"));
    click_row(0, 1480, 160);
    click_row(0, 1390, 120); // Yes
    EXPECT_FALSE(exists("save-20250102-000000.json"));
    frame();
    EXPECT_EQ(listed(), Names{"save-20250101-000000.json"});
    // Leaving forgets a pending question.
    click_row(0, 1480, 160);
    press(SDLK_ESCAPE);
    EXPECT_STREQ(save_list().pending_delete, "");
    EXPECT_EQ(app().screen, SCREEN_TITLE);
}

// Rows scrolled out of the band cannot be pressed through their hidden part.
TEST_F(LoadScreen, HiddenPartsOfRowsDoNothing) {
    const Game g = played_game(VARIANT_ROYAL, 2);
    for (int i = 0; i < 9; i++) {
        char name[64];
        std::snprintf(name, sizeof(name), "save-20250101-%06d.json", i);
        ASSERT_TRUE(write_save(name, g));
    }
    frame();
    app().input.wheel = -1;
    frame();
    ASSERT_EQ(save_list().scroll, 60);
    click(1480 + 80, 130); // row 0's Delete, above the band
    EXPECT_STREQ(save_list().pending_delete, "");
    click(1480 + 80, 150); // the same button within the band
    EXPECT_STREQ(save_list().pending_delete, save_list().entries[0].file_name);
}

// The rows' buttons can always be pressed, so they look it wherever the pointer is: outside
// the list as much as within it. Only the one under the pointer lights.
TEST_F(LoadScreen, RowButtonsLookEnabledWithThePointerAnywhere) {
    ASSERT_TRUE(write_save("save-20250101-000000.json", played_game(VARIANT_ROYAL, 2)));
    const struct {
        const char* what;
        float x, y;
        Rgba load, remove;
    } cases[] = {
        {"below the list", 100, 1000, COLOUR_BUTTON, COLOUR_BUTTON},
        {"on Back", 960, 1020, COLOUR_BUTTON, COLOUR_BUTTON},
        {"in the list", 700, 400, COLOUR_BUTTON, COLOUR_BUTTON},
        {"on Load", 1380, 188, COLOUR_BUTTON_HOVER, COLOUR_BUTTON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        point(c.x, c.y);
        frame();
        EXPECT_EQ(pixel(1300 + 14, 140 + 18 + 30), c.load);
        EXPECT_EQ(pixel(1480 + 14, 140 + 18 + 30), c.remove);
    }
}

// Files that are not readable saves are left out, and looking at them changes no file; names
// and "saved" texts from files are shown as they stand.
TEST_F(LoadScreen, OnlyReadableSavesAreListedAndNoFileChanges) {
    const Game g = played_game(VARIANT_MASTERS, 12);
    ASSERT_TRUE(write_save("save-20250101-000000.json", g, "%s%n%x", "%99999d", "%n%n%s"));
    ASSERT_TRUE(write_save("save-20250102-000000.json", played_game(VARIANT_TWENTY, -1, 3)));
    // Edited by hand: the same game with another name typed into the text.
    std::string text = read_file("save-20250101-000000.json");
    const size_t at = text.find("%99999d");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, "Zo\xC3\xAB %s");
    write_file("save-20250103-000000.json", text);
    write_file("save-20250104-000000.json", "");
    write_file("save-20250105-000000.json", "{\"players\": [{\"name\": \"x\"");
    write_file("save-20250106-000000.json", "\xFF\xFE\x00\x01 not json");
    write_file("save-20250107-000000.json", text + std::string(1 << 20, ' ')); // oversized
    write_file("save-.json.bak", text);
    write_file("notes.txt", text);
    std::filesystem::create_directory(data.path / "save-20250108-000000.json");
    const auto before = folder();
    app().table.game = played_game(VARIANT_ROYAL, 3, 42);
    const Game game_before = app().table.game;

    frame();
    EXPECT_EQ(listed(), (Names{"save-20250103-000000.json", "save-20250102-000000.json",
                               "save-20250101-000000.json"}));
    const SaveEntry& edited = save_list().entries[0];
    EXPECT_STREQ(edited.players[1].name, "Zo\xC3\xAB %s");
    EXPECT_EQ(edited.moves, 12);
    EXPECT_EQ(edited.variant, VARIANT_MASTERS);
    EXPECT_EQ(edited.winner, -1);
    EXPECT_STREQ(edited.saved, "%n%n%s");
    EXPECT_NE(save_list().entries[1].winner, -1);
    step(100);
    shot("saves-odd-files.png");
    EXPECT_EQ(folder(), before);
    EXPECT_EQ(std::memcmp(&app().table.game, &game_before, sizeof(Game)), 0);
}

// A file that went bad after it was listed loads nothing: the game in memory stays, the screen
// stays, and the rebuilt list leaves the file out.
TEST_F(LoadScreen, FailedLoadKeepsTheGameAndTheScreen) {
    ASSERT_TRUE(write_save("save-20250101-000000.json", played_game(VARIANT_TWENTY, 8)));
    frame();
    ASSERT_EQ(save_list().count, 1);
    write_file("save-20250101-000000.json", "{}");
    app().table.game = played_game(VARIANT_ROYAL, 3, 42);
    const Game before = app().table.game;
    click_row(0, 1300, 160);
    EXPECT_EQ(app().screen, SCREEN_SAVES);
    EXPECT_EQ(std::memcmp(&app().table.game, &before, sizeof(Game)), 0);
    EXPECT_EQ(std::strncmp(app().toast_text, "Could not load", 14), 0) << app().toast_text;
    frame();
    EXPECT_EQ(save_list().count, 0);
}

// A game saved by name is listed first and loads onto the board.
TEST_F(LoadScreen, ANamedSaveIsListedFirstAndLoads) {
    ASSERT_TRUE(write_save("save-20000101-000000.json", played_game(VARIANT_ROYAL, 2)));
    app().table.game = played_game(VARIANT_MASTERS, 15, 11);
    app().table.players[0] = {"Ann", 0, 1, 2};
    app().table.players[1] = {"Bea", 1, 3, 1};
    ASSERT_TRUE(save_named(app()));
    const Game saved = app().table.game;
    app().table.game = played_game(VARIANT_ROYAL, 1);
    app().screen = SCREEN_SAVES;
    frame();
    ASSERT_EQ(save_list().count, 2);
    EXPECT_STREQ(save_list().entries[0].players[0].name, "Ann");
    click_row(1, 1480, 160);
    point(1380, 140 + 48); // over row 0's Load
    frame();
    shot("saves.png");
    click_row(0, 1300, 160);
    EXPECT_EQ(app().screen, SCREEN_PLAY);
    EXPECT_STREQ(app().toast_text, "Loaded");
    EXPECT_EQ(app().table.game.variant, VARIANT_MASTERS);
    EXPECT_EQ(app().table.game.moves_played, saved.moves_played);
    EXPECT_STREQ(app().table.players[1].name, "Bea");
    EXPECT_TRUE(save_list().rescan);
}

// Tab walks every row's buttons in turn, the list scrolling to keep the focused one's row
// whole in the band, and Return presses the button reached: the focus counts the rows in
// view and the ones just beyond, not only those drawn.
TEST_F(LoadScreen, TheFocusedRowScrollsIntoViewAndReturnPressesIt) {
    const Game g = played_game(VARIANT_ROYAL, 2);
    constexpr int ROWS = 15;
    for (int i = 0; i < ROWS; i++) {
        char name[64], light[32];
        std::snprintf(name, sizeof(name), "save-20250101-%06d.json", i);
        std::snprintf(light, sizeof(light), "Row %d", ROWS - 1 - i); // the row it is listed in
        ASSERT_TRUE(write_save(name, g, light));
    }
    frame();
    ASSERT_EQ(save_list().count, ROWS);
    auto in_view = [&](int row) {
        const float top = 140 + 104 * float(row) - save_list().scroll;
        return top >= 140 && top + 104 <= 940;
    };
    press(SDLK_TAB); // shows the focus on row 0's Review, the first row in view
    const int load_of_row_12 = 12 * 3 + 1;
    for (int k = 1; k <= load_of_row_12; k++) {
        press(SDLK_TAB);
        frame();
        ASSERT_TRUE(in_view(k / 3)) << "place " << k;
    }
    EXPECT_GT(save_list().scroll, 0);
    press(SDLK_RETURN);
    EXPECT_EQ(app().screen, SCREEN_PLAY);
    EXPECT_STREQ(app().table.players[0].name, "Row 12");

    // Back up from Back, which Shift+Tab wraps to: the last row's Delete, the list at its end.
    frame(); // the game's screen
    app().screen = SCREEN_SAVES;
    frame();
    // Scrolled, the first key rings the first row wholly in view: nothing moves.
    const float scrolled = save_list().scroll;
    EXPECT_GT(scrolled, 0);
    press(SDLK_TAB);
    frame();
    EXPECT_EQ(save_list().scroll, scrolled);
    // Shift+Tab on it leads to the row above, scrolled into view.
    const int above = int(std::ceil(scrolled / 104)) - 1;
    press(SDLK_TAB, SDL_KMOD_LSHIFT);
    frame();
    EXPECT_EQ(save_list().scroll, 104.0f * float(above));
}

// Round the ends: from Back, Shift+Tab leads to the last row's Delete and Tab to the first
// row's Review, wherever the list was scrolled.
TEST_F(LoadScreen, FromBackTheFocusLeadsToTheListsEnds) {
    const Game g = played_game(VARIANT_ROYAL, 2);
    constexpr int ROWS = 15;
    for (int i = 0; i < ROWS; i++) {
        char name[64];
        std::snprintf(name, sizeof(name), "save-20250101-%06d.json", i);
        ASSERT_TRUE(write_save(name, g));
    }
    frame();
    press(SDLK_TAB);                  // row 0's Review
    press(SDLK_TAB, SDL_KMOD_LSHIFT); // Back
    press(SDLK_TAB, SDL_KMOD_LSHIFT);
    frame();
    EXPECT_EQ(save_list().scroll, 104.0f * ROWS - 800);
    press(SDLK_TAB); // Back
    press(SDLK_TAB);
    frame();
    EXPECT_EQ(save_list().scroll, 0);
    press(SDLK_TAB, SDL_KMOD_LSHIFT); // Back
    press(SDLK_TAB, SDL_KMOD_LSHIFT);
    press(SDLK_RETURN); // Delete asks first
    EXPECT_STREQ(save_list().pending_delete, "save-20250101-000000.json");
}

// The screens that return to where they were opened from, by their button and by Escape.
struct BackCase {
    int screen;
    float button_y;
};

TEST_F(LoadScreen, BackAndEscapeReturnToTheOpeningScreen) {
    const BackCase cases[] = {{SCREEN_SAVES, 990}, {SCREEN_SETTINGS, 970}, {SCREEN_RULES, 990}};
    for (const BackCase& c : cases)
        for (int back : {SCREEN_TITLE, SCREEN_PLAY})
            for (bool escape : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.screen << " " << back << " " << escape);
                app().screen = c.screen;
                app().back_screen = back;
                frame();
                if (escape)
                    press(SDLK_ESCAPE);
                else
                    click(960, c.button_y + 35);
                EXPECT_EQ(app().screen, back);
                EXPECT_EQ(app().input.key, 0);
                stop_thinking(app());
            }
}

} // namespace
