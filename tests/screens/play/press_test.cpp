// A click acts on the play screen only where its press began: a piece or a button pressed
// and released on itself acts, the press may slide off and back on, and a release that
// lands on another piece or button does nothing.

#include "harness/screen_harness.h"

#include "rules/rules.h"
#include "screens/play/play_internal.h"

#include <filesystem>
#include <vector>

namespace {

constexpr PlayerSetup ANN = {"Ann", 0, 1, 0};
constexpr PlayerSetup BEL = {"Bel", 0, 2, 0};
constexpr float OFF_X = 700, OFF_Y = 60; // on nothing that can be pressed

struct Point {
    float x, y;
};

class Presses : public ScreenHarness {
  protected:
    // Light's pieces on 4 and 6 with a throw of 1 made: each can step on.
    void set_up() {
        app().table.players[0] = ANN;
        app().table.players[1] = BEL;
        ASSERT_TRUE(game_setup(app().table.game, VARIANT_ROYAL, "4 6", "", SIDE_LIGHT, "1"));
        resume_play(app());
        game_throw(app().table.game);
        app().play.thrown_at = 0; // the dice already at rest
        frame();
    }
    Point square(int s) {
        const BoardLayout layout = play_layout(app());
        const BoardPoint p = square_point(&layout, SIDE_LIGHT, s);
        return {p.x, p.y};
    }
    // Down at the first point, held through the middle ones, up at the last.
    void drag(const std::vector<Point>& path) {
        mouse_down(path.front().x, path.front().y);
        for (size_t i = 1; i + 1 < path.size(); ++i) mouse_move(path[i].x, path[i].y);
        mouse_up(path.back().x, path.back().y);
        mouse_move(OFF_X, OFF_Y);
    }
};

TEST_F(Presses, APieceMovesOnlyWhenPressedAndReleasedOnIt) {
    const struct {
        const char* what;
        std::vector<int> path; // squares the pointer visits; -1 is off the board
        int moved;             // from square of the move played, or -1 for none
    } cases[] = {
        {"pressed and released on 6", {6, 6}, 6},
        {"pressed on 4, released on 6", {4, 6}, -1},
        {"pressed on 6, released on 4", {6, 4}, -1},
        {"pressed off the board, released on 6", {-1, 6}, -1},
        {"pressed on 6, off and back on", {6, -1, 4, 6}, 6},
        {"pressed on 6, released off it", {6, -1}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_up();
        std::vector<Point> path;
        for (int s : c.path) path.push_back(s < 0 ? Point{OFF_X, OFF_Y} : square(s));
        drag(path);
        const Game& g = app().table.game;
        if (c.moved < 0) {
            EXPECT_EQ(g.moves_played, 0);
        } else {
            ASSERT_EQ(g.moves_played, 1);
            EXPECT_EQ(g.move_log[0].from, c.moved);
        }
    }
}

TEST_F(Presses, AButtonActsOnlyWhenPressedAndReleasedOnIt) {
    constexpr Point SAVE = {1560 + 165, 900 + 32}, MENU = {1560 + 165, 980 + 32};
    const struct {
        const char* what;
        std::vector<Point> path;
        int menu_open;
    } cases[] = {
        {"pressed and released on Menu", {MENU, MENU}, 1},
        {"pressed on Save, released on Menu", {SAVE, MENU}, 0},
        {"pressed off, released on Menu", {{OFF_X, OFF_Y}, MENU}, 0},
        {"pressed on Menu, off and back on", {MENU, SAVE, MENU}, 1},
        {"pressed on Menu, released on Save", {MENU, SAVE}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_up();
        for (const auto& entry : std::filesystem::directory_iterator(data.path))
            std::filesystem::remove(entry.path());
        drag(c.path);
        EXPECT_EQ(app().play.menu_open, c.menu_open);
        int saves = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data.path))
            saves += entry.path().filename().string().rfind("save-", 0) == 0;
        EXPECT_EQ(saves, 0) << "Save never had both the press and the release";
        app().play.menu_open = 0;
    }
}

} // namespace
