// The living board drawn headless: pieces, rings, routes, previews and animations, checked
// by pixels at known places, with the built artwork and with the painted stand-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "app/app.h"
#include "board/board.h"
#include "board/canvas.h"
#include "core/settings.h"
#include "rules/rules.h"

namespace {
constexpr Rgba TABLE = 0xFF221616;
constexpr Rgba BODY = 0xFF1E2C46;
constexpr Rgba TILE = 0xFFB4D4E2;
constexpr Rgba ROSETTE = 0xFF2832B4;
constexpr uint64_t NOW = 100000; // a frame time well after the throw has settled

// A position reached by play: dark makes one move, then light throws, so the board shows
// the last move's marks and light can choose.
struct Position {
    int variant;
    const char* light;
    const char* dark;
    const char* throws; // dark's throw, then light's
    int dark_from;      // the move dark makes
    int hover;          // light's piece under the pointer, whose move takes
    int plain;          // one of light's pieces with a plain move
};

constexpr Position POSITIONS[VARIANT_COUNT] = {
    {VARIANT_ROYAL, "3 6 10 13", "2 8 11", "12", 11, 10, 3}, // 10 -> 12 takes dark's piece
    {VARIANT_MASTERS, "2 5 11 13", "3 7 16", "24", 7, 5, 2}, // 5 -> 9 takes
    {VARIANT_TWENTY, "1 6 11 14", "4 7 15", "23", 7, 6, 1},  // 6 -> 9 takes
};

class Scene : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        canvas = new TestCanvas;
        ASSERT_TRUE(canvas->open()) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        free_piece_art();
        free_board_art();
        canvas->close();
        delete canvas;
        SDL_Quit();
    }
    void SetUp() override {
        app = std::make_unique<App>();
        std::memset(app.get(), 0, sizeof(App));
        app->renderer = canvas->renderer;
        app->play.hover_from = -1;
        app->table.game_on = 1;
        app->now = NOW;
        app->table.players[SIDE_LIGHT].look = 0;
        app->table.players[SIDE_DARK].look = 0;
        app->table.players[SIDE_DARK].computer = 1;
        g_settings = SETTINGS_DEFAULTS;
        free_piece_art();
        free_board_art();
    }

    void set_up(const Position& p) {
        ASSERT_TRUE(game_setup(app->table.game, p.variant, p.light, p.dark, SIDE_DARK, p.throws));
        game_throw(app->table.game);
        ASSERT_TRUE(game_play(app->table.game, p.dark_from));
        game_throw(app->table.game);
        ASSERT_EQ(app->table.game.turn, SIDE_LIGHT);
        app->play.thrown_at = NOW - 2000;
        layout = {30, 540, 1500, p.variant};
    }
    void hover(int from) {
        app->play.hover_from = from;
        const BoardPoint at = square_point(&layout, SIDE_LIGHT, from);
        app->input.pointer_x = at.x;
        app->input.pointer_y = at.y;
    }
    void draw() {
        canvas->clear();
        draw_background(app->renderer);
        draw_board_scene(frame_of(*app), app->table, app->play, &layout);
        canvas->read();
    }
    Rgba at(BoardPoint p, float dx = 0, float dy = 0) const {
        return canvas->at(p.x + dx, p.y + dy);
    }
    float p() const { return piece_size(&layout); }
    float c() const { return cell_size(&layout); }

    static TestCanvas* canvas;
    std::unique_ptr<App> app;
    BoardLayout layout{};
};
TestCanvas* Scene::canvas = nullptr;

bool greenish(Rgba c) {
    return rgba_green(c) > 180 && rgba_green(c) > rgba_red(c) + 40 &&
           rgba_green(c) > rgba_blue(c) + 20;
}
bool reddish(Rgba c) {
    return rgba_red(c) > 150 && rgba_red(c) > rgba_green(c) + 60 && rgba_red(c) > rgba_blue(c) + 60;
}
bool goldish(Rgba c) {
    return near_colour(c, COLOUR_HIGHLIGHT, 12);
}

TEST_F(Scene, PointerPicksWithinNearlyHalfACell) {
    set_up(POSITIONS[VARIANT_ROYAL]);
    const BoardPoint at = square_point(&layout, SIDE_LIGHT, 10);
    const struct {
        float dx, dy;
        int expected;
    } cases[] = {
        {0, 0, 10},          {0.47f, 0, 10}, {-0.47f, 0, 10}, {0, 0.47f, 10},
        {0.47f, -0.47f, 10}, {0.49f, 0, -1}, {0, -0.49f, -1},
    };
    for (const auto& k : cases) {
        app->input.pointer_x = at.x + k.dx * c();
        app->input.pointer_y = at.y + k.dy * c();
        EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), k.expected)
            << k.dx << ", " << k.dy;
    }
    // A piece that cannot move is not picked (light's 6 would land on dark's rosette 8).
    const BoardPoint blocked = square_point(&layout, SIDE_LIGHT, 6);
    app->input.pointer_x = blocked.x;
    app->input.pointer_y = blocked.y;
    EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), -1);

    // With dark to move its own row counts: its square 2 lies above the board's middle, and
    // the same square of light's numbering, below, picks nothing.
    ASSERT_TRUE(game_setup(app->table.game, VARIANT_ROYAL, "", "2", SIDE_DARK, "1"));
    game_throw(app->table.game);
    const BoardPoint own = square_point(&layout, SIDE_DARK, 2);
    const BoardPoint mirror = square_point(&layout, SIDE_LIGHT, 2);
    app->input.pointer_x = own.x;
    app->input.pointer_y = own.y;
    EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), 2);
    app->input.pointer_x = mirror.x;
    app->input.pointer_y = mirror.y;
    EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), -1);
}

TEST_F(Scene, AnyWaitingPieceEntersAndOnlyTheMoverIsAsked) {
    set_up(POSITIONS[VARIANT_ROYAL]); // light has three pieces waiting, and 0 -> 2 is legal
    ASSERT_GE(move_target(app->table.game, 0), 1);
    for (int k = 0; k < 3; k++) {
        const BoardPoint slot = tray_point(SIDE_LIGHT, false, k);
        app->input.pointer_x = slot.x + 34;
        app->input.pointer_y = slot.y - 39;
        EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), 0) << "slot " << k;
    }
    const BoardPoint empty = tray_point(SIDE_LIGHT, false, 3); // no fourth waiting piece
    app->input.pointer_x = empty.x + 10;
    app->input.pointer_y = empty.y;
    EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), -1);
    // Dark's waiting row is dark's: with light to move it picks nothing.
    const BoardPoint dark = tray_point(SIDE_DARK, false, 0);
    app->input.pointer_x = dark.x;
    app->input.pointer_y = dark.y;
    EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), -1);
}

TEST_F(Scene, ChoosingWaitsForTheDiceTheSlideAndAHuman) {
    set_up(POSITIONS[VARIANT_ROYAL]);
    EXPECT_TRUE(can_choose(app->table, app->play, app->now));
    app->play.thrown_at = NOW - SETTLE_MS + 1; // dice still tumbling
    EXPECT_FALSE(can_choose(app->table, app->play, app->now));
    app->play.thrown_at = NOW - SETTLE_MS;
    EXPECT_TRUE(can_choose(app->table, app->play, app->now));
    app->play.slide_start = NOW - 1; // dark's slide of one square still running
    app->play.slide_steps = 1;
    EXPECT_FALSE(can_choose(app->table, app->play, app->now));
    app->play.slide_start = NOW - STEP_MS;
    EXPECT_TRUE(can_choose(app->table, app->play, app->now));
    app->table.game.last_move.captured = 12; // had it taken a piece, its flight is waited for too
    EXPECT_FALSE(can_choose(app->table, app->play, app->now));
    app->play.slide_start = NOW - STEP_MS - CAPTURE_MS;
    EXPECT_TRUE(can_choose(app->table, app->play, app->now));
    app->play.menu_open = 1;
    EXPECT_FALSE(can_choose(app->table, app->play, app->now));
    app->play.menu_open = 0;
    app->table.players[SIDE_LIGHT].computer = 1;
    EXPECT_FALSE(can_choose(app->table, app->play, app->now));
    app->table.players[SIDE_LIGHT].computer = 0;
    app->table.game_on = 0;
    EXPECT_FALSE(can_choose(app->table, app->play, app->now));
}

TEST_F(Scene, StandInBoardPiecesAndRings) {
    set_up(POSITIONS[VARIANT_ROYAL]);
    hover(3); // 3 -> 5: a plain move with a ghost
    draw();
    canvas->save("royal-stand-ins-hover.png");
    // The board's shape: a gap in the outer row is body, an empty square a tile, a rosette red.
    const BoardPoint gap = {square_point(&layout, SIDE_LIGHT, 1).x + c(), 708};
    EXPECT_TRUE(near_colour(at(gap), BODY)) << std::hex << at(gap);
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_LIGHT, 2)), TILE));
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_LIGHT, 14)), ROSETTE));
    EXPECT_TRUE(near_colour(at({20, 20}), TABLE));
    // Pieces in their looks' colours.
    EXPECT_TRUE(
        near_colour(at(square_point(&layout, SIDE_LIGHT, 13)), PIECE_SETS[0].look_colours[0]));
    EXPECT_TRUE(
        near_colour(at(square_point(&layout, SIDE_DARK, 2)), PIECE_SETS[1].look_colours[0]));
    // Gold ring round the hovered piece, pulsing green rings round the other movable ones
    // (10 and 13), none round light's 6, which cannot move.
    EXPECT_TRUE(goldish(at(square_point(&layout, SIDE_LIGHT, 3), 0.6f * p())))
        << std::hex << at(square_point(&layout, SIDE_LIGHT, 3), 0.6f * p());
    EXPECT_TRUE(greenish(at(square_point(&layout, SIDE_LIGHT, 13), 0, 0.56f * p())));
    EXPECT_TRUE(greenish(at(square_point(&layout, SIDE_LIGHT, 10), 0, -0.56f * p())));
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_LIGHT, 6), 0, -0.56f * p()), TILE));
    // The route from 3 over 4 to 5 is a green line between the squares; the ghost on 5 is a
    // faint piece with a green ring.
    const BoardPoint s3 = square_point(&layout, SIDE_LIGHT, 3),
                     s4 = square_point(&layout, SIDE_LIGHT, 4);
    EXPECT_TRUE(greenish(canvas->at((s3.x + s4.x) / 2, s3.y)));
    const BoardPoint s5 = square_point(&layout, SIDE_LIGHT, 5);
    EXPECT_TRUE(greenish(at(s5, 0, 0.55f * p())));
    const Rgba ghost = at(s5);
    EXPECT_FALSE(near_colour(ghost, TILE, 10));
    EXPECT_FALSE(near_colour(ghost, PIECE_SETS[0].look_colours[0], 10));
    // Dark's last move, 11 -> 12: a small ring on 11 and a large one round the piece on 12.
    const BoardPoint from = square_point(&layout, SIDE_DARK, 11),
                     to = square_point(&layout, SIDE_DARK, 12);
    EXPECT_GT(rgba_red(at(from, 0.22f * p())), 225);
    EXPECT_GT(rgba_blue(at(to, 0, -0.56f * p())), 225);
}

// The scene reads the frame's clock and nothing else: drawn again at the same moment after
// the wall clock has moved on, every pixel is the same; half a pulse later the rings are not.
// Screenshot runs rely on this for the same pixels from the same command.
TEST_F(Scene, DrawnFromTheFrameClockAlone) {
    set_up(POSITIONS[VARIANT_ROYAL]);
    draw(); // light to choose: the rings pulse
    SDL_Surface* before = SDL_DuplicateSurface(canvas->pixels);
    ASSERT_NE(before, nullptr);
    const auto same_as_before = [&] {
        return std::memcmp(before->pixels, canvas->pixels->pixels,
                           size_t(before->pitch) * size_t(before->h)) == 0;
    };
    SDL_Delay(250);
    draw();
    EXPECT_TRUE(same_as_before()) << "the scene changed with the wall clock";
    app->now = NOW + 630;
    draw();
    EXPECT_FALSE(same_as_before()) << "the rings do not pulse with the frame's clock";
    SDL_DestroySurface(before);
}

TEST_F(Scene, HintsOffLeavesOnlyTheGoldRing) {
    set_up(POSITIONS[VARIANT_ROYAL]);
    g_settings.hints = 0;
    hover(3);
    draw();
    EXPECT_TRUE(goldish(at(square_point(&layout, SIDE_LIGHT, 3), 0.6f * p())));
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_LIGHT, 13), 0, -0.56f * p()), TILE));
}

TEST_F(Scene, DarkToMoveSeesItsRouteAndGhostInItsOwnRow) {
    ASSERT_TRUE(game_setup(app->table.game, VARIANT_ROYAL, "", "1", SIDE_DARK, "2"));
    game_throw(app->table.game);
    app->table.players[SIDE_DARK].computer = 0;
    app->play.thrown_at = NOW - 2000;
    layout = {30, 540, 1500, VARIANT_ROYAL};
    app->play.hover_from = 1; // 1 -> 3
    draw();
    const BoardPoint s1 = square_point(&layout, SIDE_DARK, 1),
                     s2 = square_point(&layout, SIDE_DARK, 2),
                     s3 = square_point(&layout, SIDE_DARK, 3);
    EXPECT_TRUE(goldish(at(s1, 0.6f * p())));
    EXPECT_TRUE(greenish(canvas->at((s1.x + s2.x) / 2, s1.y)));
    EXPECT_TRUE(greenish(at(s3, 0, -0.55f * p())));
    const BoardPoint mirror = square_point(&layout, SIDE_LIGHT, 2);
    EXPECT_TRUE(near_colour(at(mirror), TILE));
}

TEST_F(Scene, CaptureShowsTheRedRingAndNoGhost) {
    for (const Position& pos : POSITIONS) {
        SCOPED_TRACE(VARIANTS[pos.variant].key);
        SetUp();
        set_up(pos);
        hover(pos.hover);
        draw();
        const int target = move_target(app->table.game, pos.hover);
        const BoardPoint place = square_point(&layout, SIDE_LIGHT, target);
        EXPECT_TRUE(reddish(at(place, 0.6f * p()))) << std::hex << at(place, 0.6f * p());
        // The rival still stands there, undimmed: no ghost over it.
        EXPECT_TRUE(near_colour(at(place), PIECE_SETS[1].look_colours[0]));
    }
}

TEST_F(Scene, MoveHomeShowsTheGhostInTheNextHomeSlot) {
    set_up(POSITIONS[VARIANT_ROYAL]);
    hover(13); // 13 + 2 = home
    draw();
    const BoardPoint slot = tray_point(SIDE_LIGHT, true, 0);
    EXPECT_TRUE(greenish(canvas->at(slot.x, slot.y + 0.55f * 64)));
    EXPECT_FALSE(near_colour(canvas->at(slot.x, slot.y), TABLE, 10));
    EXPECT_TRUE(near_colour(canvas->at(slot.x + 70, slot.y), TABLE, 4)); // the slot after
}

TEST_F(Scene, NoChoiceNoRingsRouteOrGhost) {
    set_up(POSITIONS[VARIANT_ROYAL]);
    hover(3);
    app->table.players[SIDE_LIGHT].computer = 1;
    draw();
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_LIGHT, 13), 0, -0.56f * p()), TILE));
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_LIGHT, 3), 0, -0.56f * p()), TILE));
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_LIGHT, 5)), TILE));
}

TEST_F(Scene, TakenPieceWaitsThenFliesHome) {
    set_up(POSITIONS[VARIANT_ROYAL]);
    ASSERT_TRUE(game_play(app->table.game, 10)); // light takes dark's piece on 12
    ASSERT_EQ(app->table.game.last_move.captured, 12);
    app->play.slide_steps = 2;
    const uint64_t start = NOW;
    app->play.slide_start = start;
    const BoardPoint s11 = square_point(&layout, SIDE_LIGHT, 11);
    const BoardPoint s12 = square_point(&layout, SIDE_LIGHT, 12);
    const Rgba light = PIECE_SETS[0].look_colours[0], dark = PIECE_SETS[1].look_colours[0];

    // Half way through the first hop the mover is between 10 and 11, lifted, and the victim
    // still sits on 12; the marks are hidden while the slide runs.
    app->now = start + STEP_MS / 2;
    draw();
    canvas->save("royal-stand-ins-slide.png");
    const BoardPoint s10 = square_point(&layout, SIDE_LIGHT, 10);
    const float lift = 0.35f * p();
    EXPECT_TRUE(near_colour(canvas->at((s10.x + s11.x) / 2, s10.y - lift / 2), light));
    EXPECT_TRUE(near_colour(at(s12), dark));
    EXPECT_TRUE(near_colour(at(s10), TILE)); // no piece left behind, no mark on the from square

    // Mid-flight the victim is half way to dark's last waiting slot, raised 60 at the top.
    app->now = start + 2 * STEP_MS + CAPTURE_MS / 2;
    draw();
    canvas->save("royal-stand-ins-flight.png");
    EXPECT_TRUE(near_colour(at(s12), light)); // the mover has arrived
    const BoardPoint slot = tray_point(SIDE_DARK, false, app->table.game.squares[SIDE_DARK][0] - 1);
    const float mx = (s12.x + slot.x) / 2, my = (s12.y + slot.y) / 2 - 30;
    EXPECT_TRUE(near_colour(canvas->at(mx, my), dark)) << std::hex << canvas->at(mx, my);

    // Afterwards nothing flies: the marks show and the square the victim left is empty.
    app->now = start + 2 * STEP_MS + CAPTURE_MS;
    draw();
    EXPECT_TRUE(near_colour(canvas->at(mx, my), BODY)); // a gap in the top row
}

// In the long way round the two sides number the far end differently: light's 13 is dark's
// 15. The capture preview and the taken piece must both find the victim on that one cell.
TEST_F(Scene, FarEndCaptureFindsTheVictimInItsOwnNumbering) {
    ASSERT_TRUE(game_setup(app->table.game, VARIANT_MASTERS, "11", "15", SIDE_LIGHT, "2"));
    game_throw(app->table.game);
    app->play.thrown_at = NOW - 2000;
    layout = {30, 540, 1500, VARIANT_MASTERS};
    ASSERT_EQ(move_target(app->table.game, 11), 13);
    const BoardPoint cell = square_point(&layout, SIDE_LIGHT, 13);
    ASSERT_FLOAT_EQ(cell.x, square_point(&layout, SIDE_DARK, 15).x);
    ASSERT_FLOAT_EQ(cell.y, square_point(&layout, SIDE_DARK, 15).y);
    const Rgba dark = PIECE_SETS[1].look_colours[0];

    hover(11);
    draw();
    EXPECT_TRUE(reddish(at(cell, 0.6f * p()))) << std::hex << at(cell, 0.6f * p());
    EXPECT_TRUE(near_colour(at(cell), dark)); // no ghost over the victim

    ASSERT_TRUE(game_play(app->table.game, 11));
    ASSERT_EQ(app->table.game.last_move.captured, 15);
    app->play.hover_from = -1;
    app->play.slide_start = NOW;
    app->play.slide_steps = 2;
    app->now = NOW + STEP_MS / 2; // the victim waits on its cell while the mover comes
    draw();
    EXPECT_TRUE(near_colour(at(cell), dark)) << std::hex << at(cell);
    app->now = NOW + 2 * STEP_MS + CAPTURE_MS / 2; // then flies to dark's row, 30 up mid-way
    draw();
    const BoardPoint slot = tray_point(SIDE_DARK, false, app->table.game.squares[SIDE_DARK][0] - 1);
    EXPECT_TRUE(near_colour(canvas->at((cell.x + slot.x) / 2, (cell.y + slot.y) / 2 - 30), dark));
}

TEST_F(Scene, EnteringPieceStartsFromTheWaitingRow) {
    ASSERT_TRUE(game_setup(app->table.game, VARIANT_TWENTY, "", "", SIDE_LIGHT, "3"));
    game_throw(app->table.game);
    ASSERT_TRUE(game_play(app->table.game, 0));
    layout = {30, 540, 1500, VARIANT_TWENTY};
    app->play.slide_start = NOW;
    app->play.slide_steps = 3;
    app->now = NOW; // the first step begins at the slot just after the four still waiting
    draw();
    const BoardPoint start = tray_point(SIDE_LIGHT, false, 4);
    EXPECT_TRUE(near_colour(canvas->at(start.x, start.y), PIECE_SETS[0].look_colours[0]));
    app->now = NOW + 3 * STEP_MS - 1; // almost on square 3
    draw();
    EXPECT_TRUE(
        near_colour(at(square_point(&layout, SIDE_LIGHT, 3)), PIECE_SETS[0].look_colours[0]));
    EXPECT_TRUE(near_colour(canvas->at(start.x, start.y), TABLE, 4));
}

TEST_F(Scene, PieceGoingHomeEndsInItsHomeSlot) {
    // One piece already home: the mover lands in slot 1, at the rows' size, and slot 2 stays
    // empty.
    ASSERT_TRUE(game_setup(app->table.game, VARIANT_ROYAL, "13 15", "", SIDE_LIGHT, "2"));
    game_throw(app->table.game);
    ASSERT_TRUE(game_play(app->table.game, 13));
    ASSERT_EQ(app->table.game.squares[SIDE_LIGHT][15], 2);
    layout = {30, 540, 1500, VARIANT_ROYAL};
    app->play.slide_start = NOW;
    app->play.slide_steps = 2;
    app->now = NOW + 2 * STEP_MS - 1;
    draw();
    const Rgba light = PIECE_SETS[0].look_colours[0];
    const BoardPoint slot = tray_point(SIDE_LIGHT, true, 1);
    EXPECT_TRUE(near_colour(canvas->at(slot.x, slot.y), light));
    EXPECT_TRUE(near_colour(canvas->at(slot.x + 0.4f * 64, slot.y), light));
    EXPECT_FALSE(near_colour(canvas->at(slot.x + 0.6f * 64, slot.y), light));
    EXPECT_TRUE(near_colour(canvas->at(slot.x + 70, slot.y), TABLE, 4));
}

TEST_F(Scene, NoMarksBeforeTheFirstMoveOrAfterAWin) {
    ASSERT_TRUE(game_setup(app->table.game, VARIANT_ROYAL, "5", "", SIDE_LIGHT, "1"));
    layout = {30, 540, 1500, VARIANT_ROYAL};
    draw();
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_LIGHT, 5), 0, -0.56f * p()), TILE));
    game_throw(app->table.game);
    ASSERT_TRUE(game_play(app->table.game, 5));
    draw();
    EXPECT_GT(rgba_blue(at(square_point(&layout, SIDE_LIGHT, 6), 0, -0.56f * p())), 225);
    app->table.game.winner = SIDE_LIGHT;
    draw();
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_LIGHT, 6), 0, -0.56f * p()), TILE));

    // The marks follow the side that moved, not the side to move: light's 2 -> 3 lies in
    // light's own row, though dark is now to move.
    ASSERT_TRUE(game_setup(app->table.game, VARIANT_ROYAL, "2", "", SIDE_LIGHT, "1"));
    game_throw(app->table.game);
    ASSERT_TRUE(game_play(app->table.game, 2));
    ASSERT_EQ(app->table.game.turn, SIDE_DARK);
    draw();
    EXPECT_GT(rgba_blue(at(square_point(&layout, SIDE_LIGHT, 3), 0, -0.56f * p())), 225);
    EXPECT_GT(rgba_blue(at(square_point(&layout, SIDE_LIGHT, 2), 0.22f * p())), 225);
    EXPECT_TRUE(near_colour(at(square_point(&layout, SIDE_DARK, 3), 0, -0.56f * p()), TILE));
}

TEST_F(Scene, RouteRunsSquareBySquare) {
    ASSERT_TRUE(game_setup(app->table.game, VARIANT_MASTERS, "", "", SIDE_LIGHT, ""));
    layout = {30, 540, 1500, VARIANT_MASTERS};
    const BoardPoint s1 = square_point(&layout, SIDE_LIGHT, 1),
                     s2 = square_point(&layout, SIDE_LIGHT, 2);
    const BoardPoint s4 = square_point(&layout, SIDE_LIGHT, 4),
                     s5 = square_point(&layout, SIDE_LIGHT, 5);
    const struct {
        int from, to;
        bool drawn;
    } cases[] = {{3, 3, false}, {0, 1, false}, {5, 2, false}, {0, 4, true}};
    for (const auto& k : cases) {
        canvas->clear();
        draw_board(app->renderer, &layout);
        draw_route(app->renderer, &layout, SIDE_LIGHT, k.from, k.to);
        canvas->read();
        SCOPED_TRACE(testing::Message() << k.from << " to " << k.to);
        EXPECT_EQ(greenish(canvas->at((s1.x + s2.x) / 2, s1.y)), k.drawn);
        EXPECT_EQ(greenish(canvas->at(s1.x, s1.y)), k.drawn); // the dot on square 1
        EXPECT_FALSE(greenish(canvas->at((s4.x + s5.x) / 2, (s4.y + s5.y) / 2)));
    }
    // Light's whole path of the long way round turns the far corner through the rival's row.
    canvas->clear();
    draw_board(app->renderer, &layout);
    draw_route(app->renderer, &layout, SIDE_LIGHT, 1, 16);
    canvas->read();
    canvas->save("masters-route.png");
    const BoardPoint s14 = square_point(&layout, SIDE_LIGHT, 14),
                     s15 = square_point(&layout, SIDE_LIGHT, 15);
    EXPECT_TRUE(greenish(canvas->at(s14.x, (s14.y + s15.y) / 2)));
    EXPECT_TRUE(greenish(canvas->at((s4.x + s5.x) / 2, (s4.y + s5.y) / 2)));
}

// One picture of each board in play, with the built artwork when it exists and with the
// stand-ins, saved for a person to look at; checked at places both kinds must agree on.
TEST_F(Scene, ScreenshotsOfEveryBoard) {
    const std::string root = test_asset_root();
    for (int pass = 0; pass < 2; pass++) {
        const bool artwork = pass == 1;
        if (artwork && root.empty()) GTEST_SKIP() << "no built artwork (PELLANI_TEST_ASSETS)";
        for (const Position& pos : POSITIONS) {
            SetUp();
            if (artwork) {
                load_piece_art(canvas->renderer, root.c_str());
                load_board_art(canvas->renderer, root.c_str());
            }
            const char* key = VARIANTS[pos.variant].key;
            SCOPED_TRACE(testing::Message() << key << (artwork ? " artwork" : " stand-ins"));
            set_up(pos);
            app->table.players[SIDE_LIGHT].look = pos.variant + 1; // show several looks
            app->table.players[SIDE_DARK].look = pos.variant;
            hover(pos.hover);
            draw();
            const std::string name = std::string(key) + (artwork ? "-art" : "-stand-ins") + ".png";
            canvas->save(name.c_str());
            const int target = move_target(app->table.game, pos.hover);
            const BoardPoint from = square_point(&layout, SIDE_LIGHT, pos.hover);
            const BoardPoint to = square_point(&layout, SIDE_LIGHT, target);
            EXPECT_TRUE(goldish(at(from, 0.6f * p())));
            EXPECT_TRUE(reddish(at(to, 0.6f * p())));
            const BoardPoint next = square_point(&layout, SIDE_LIGHT, pos.hover + 1);
            EXPECT_TRUE(greenish(canvas->at((from.x + next.x) / 2, (from.y + next.y) / 2)));

            // A plain move: the ghost on its landing square inside a green ring.
            hover(pos.plain);
            draw();
            canvas->save(
                (std::string(key) + (artwork ? "-art" : "-stand-ins") + "-ghost.png").c_str());
            const BoardPoint land =
                square_point(&layout, SIDE_LIGHT, move_target(app->table.game, pos.plain));
            EXPECT_TRUE(greenish(at(land, 0, -0.55f * p())));
        }
    }
}
} // namespace
