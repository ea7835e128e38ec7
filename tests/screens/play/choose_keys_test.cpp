// Choosing a piece without the mouse: after the throw the arrows step a ring along the
// movable pieces in their order on the path, the digits name one by its place, the ring and
// the destination are drawn where the keys put them, and Return plays it. A whole game
// against the computer by keys alone, and its result's first key on Rematch.

#include "screens/play/game_fixture.h"
#include "screens/play/play_fixture.h"

#include "board/board.h"
#include "draw/shapes.h"
#include "screens/play/play.h"
#include "screens/play/play_internal.h"

#include <vector>

namespace {

class ChooseKeys : public PlayFixture {
  protected:
    // Light to move with `light` on the board and the throw `throws` made, the dice at rest.
    void thrown(const char* light, const char* throws) {
        set_up(light, "", SIDE_LIGHT, throws);
        g_settings.hints = 0;
        throw_dice(app());
        app().now += SETTLE_MS;
        frame();
        ASSERT_TRUE(can_choose(app().table, app().play, app().now));
    }
    BoardPoint at(int square) {
        const BoardLayout layout = play_layout(app());
        return square_point(&layout, SIDE_LIGHT, square);
    }
};

struct PickCase {
    const char* what;
    const char* light; // light's squares, waiting pieces the rest
    const char* throws;
    std::vector<int> keys; // pressed in turn
    int ringed;            // the from square ringed after them, -1 none
};

const PickCase PICK_CASES[] = {
    {"→ first rings the waiting pile", "6 3 10", "2", {SDLK_RIGHT}, 0},
    {"→ steps along the path", "6 3 10", "2", {SDLK_RIGHT, SDLK_RIGHT}, 3},
    {"→ wraps from the last to the pile", "6 3 10", "2", {SDLK_LEFT, SDLK_RIGHT}, 0},
    {"← first rings the farthest piece", "6 3 10", "2", {SDLK_LEFT}, 10},
    {"← steps back", "6 3 10", "2", {SDLK_LEFT, SDLK_LEFT}, 6},
    {"1 is the pile", "10 3 6", "2", {SDLK_1}, 0},
    {"3 is the second piece on the path", "10 3 6", "2", {SDLK_3}, 6},
    {"4 is the farthest", "10 6 3", "2", {SDLK_4}, 10},
    {"the keypad's digits too", "10 6 3", "2", {SDLK_KP_2}, 3},
    {"a digit past the pieces rings nothing", "10 6 3", "2", {SDLK_5}, -1},
    {"a digit past them keeps the ring", "10 6 3", "2", {SDLK_2, SDLK_7}, 3},
    {"a piece that cannot move is passed over", "6 4 10", "2", {SDLK_RIGHT, SDLK_RIGHT}, 6},
    {"two of six on the path", "1 2 3 5 6 7", "1", {SDLK_2}, 7},
};

TEST_F(ChooseKeys, ArrowsAndDigitsRingThePiecesInPathOrder) {
    for (const PickCase& c : PICK_CASES) {
        SCOPED_TRACE(c.what);
        thrown(c.light, c.throws);
        for (int k : c.keys) press(k);
        frame();
        EXPECT_EQ(app().play.hover_from, c.ringed);
        EXPECT_EQ(app().table.game.moves_played, 0); // only rung, not played
    }
}

TEST_F(ChooseKeys, ReturnPlaysTheRingedPieceAndNothingElse) {
    thrown("6 3 10", "2");
    press(SDLK_RETURN); // nothing ringed: no move
    EXPECT_EQ(app().table.game.moves_played, 0);
    press(SDLK_3);
    press(SDLK_RETURN);
    ASSERT_EQ(app().table.game.moves_played, 1);
    EXPECT_EQ(app().table.game.last_move.from, 6);
    EXPECT_EQ(app().table.game.last_move.to, 8);
    EXPECT_EQ(app().play.hover_from, -1);
}

TEST_F(ChooseKeys, PointerMotionTakesTheRingBack) {
    thrown("6 3 10", "2");
    press(SDLK_4);
    ASSERT_EQ(app().play.hover_from, 10);
    const BoardPoint p = at(3);
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.windowID = SDL_GetWindowID(app().window);
    float wx = 0, wy = 0;
    SDL_RenderCoordinatesToWindow(app().renderer, p.x, p.y, &wx, &wy);
    e.motion.x = wx;
    e.motion.y = wy;
    input_event(app(), e);
    frame();
    frame();
    EXPECT_EQ(app().play.hover_from, 3); // the pointer's piece, no longer the keys'
    press(SDLK_RETURN);
    EXPECT_EQ(app().table.game.moves_played, 0);
}

TEST_F(ChooseKeys, RingAndDestinationDrawnWhereTheKeysPutThem) {
    thrown("6 3 10", "2");
    const BoardLayout layout = play_layout(app());
    const float size = piece_size(&layout);
    const int box = int(1.1f * size); // clear of the neighbouring squares
    auto highlight_near = [&](int square) {
        const BoardPoint p = at(square);
        return Drawn(app().renderer)
            .count(int(p.x) - box / 2, int(p.y) - box / 2, box, box, COLOUR_HIGHLIGHT);
    };
    frame();
    const Drawn before(app().renderer);
    EXPECT_EQ(highlight_near(6), 0);
    const int near_3 = highlight_near(3), near_10 = highlight_near(10);
    press(SDLK_3);
    frame();
    EXPECT_GT(highlight_near(6), 200) << shot("keys-ring.png");
    EXPECT_EQ(highlight_near(3), near_3);
    EXPECT_EQ(highlight_near(10), near_10);
    // The destination, two squares on, shows the landing preview; another piece's does not.
    const Drawn after(app().renderer);
    const BoardPoint to = at(8), other = at(12);
    EXPECT_GT(after.differing(before, int(to.x) - 30, int(to.y) - 30, 60, 60), 400);
    EXPECT_EQ(after.differing(before, int(other.x) - 30, int(other.y) - 30, 60, 60), 0);
    // The pile's ring, on the waiting piece a key brings on.
    press(SDLK_1);
    frame();
    EXPECT_EQ(highlight_near(6), 0);
}

class KeysOnlyGame : public GameFixture {};

// A person against the computer, every move of theirs by keys alone: Space or Return
// throws, then arrows or digits ring a piece and Return plays it.
TEST_F(KeysOnlyGame, AWholeGameAgainstTheComputerThenRematchByKeys) {
    seeded(5, HUMAN, EASY);
    frame();
    int person_moves = 0, turn = 0;
    const Game& g = app().table.game;
    for (int i = 0; i < 200000 && g.winner < 0; i++) {
        app().now += FRAME_MS;
        const bool person = !app().table.players[g.turn].computer;
        if (person && g.roll < 0 && !slide_running(app())) {
            press(turn++ % 2 ? SDLK_SPACE : SDLK_RETURN);
            continue;
        }
        if (person && can_choose(app().table, app().play, app().now)) {
            const int before = g.moves_played;
            // Alternately by an arrow and by a digit; the arrow may take a step or two.
            if (turn % 2)
                press(SDLK_RIGHT);
            else
                press(SDLK_1);
            if (turn % 3 == 0) press(SDLK_RIGHT);
            press(SDLK_RETURN);
            ASSERT_EQ(g.moves_played, before + 1);
            person_moves++;
            continue;
        }
        wait_for_answer();
        app().now += 100; // the computer's pauses pass in big steps
        frame();
    }
    ASSERT_GE(g.winner, 0);
    EXPECT_GT(person_moves, 10);
    ASSERT_TRUE(run_until([&] { return app().now >= app().play.result_at; }, 5000));
    frame();
    const uint64_t seed = g.seed;
    press(SDLK_RETURN); // the first key rings Rematch
    EXPECT_EQ(app().screen, SCREEN_PLAY);
    EXPECT_GE(app().table.game.winner, 0);
    press(SDLK_RETURN);
    EXPECT_EQ(app().table.game.winner, -1);
    EXPECT_EQ(app().table.game.moves_played, 0);
    EXPECT_NE(app().table.game.seed, seed);
}

} // namespace
