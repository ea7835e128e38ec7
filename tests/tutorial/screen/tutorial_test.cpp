#include "app/options.h"
#include "harness/screen_harness.h"
#include "tutorial/tutorial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const int R = VARIANT_ROYAL, M = VARIANT_MASTERS, T = VARIANT_TWENTY;
constexpr uint64_t SLIDE_2_MS = 2 * STEP_MS; // every single-move lesson here slides 2 squares

// Button centres.
constexpr float BACK_X = 1639, BACK_Y = 932;
constexpr float NEXT_X = 1811, NEXT_Y = 932;
constexpr float SHOW_X = 1639, SHOW_Y = 1012;
constexpr float MENU_X = 1811, MENU_Y = 1012;

constexpr Rgba GOOD = 0xFF91EB8C;

bool near(uint32_t pixel, Rgba colour, int tolerance = 12) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((pixel >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

bool greenish(uint32_t pixel) {
    const int r = int(pixel & 0xFF), g = int((pixel >> 8) & 0xFF), b = int((pixel >> 16) & 0xFF);
    return g > 150 && g > r + 40 && g > b + 40;
}

class Tutor : public ScreenHarness {
  protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        tutorial_state() = Tutorial{};
    }
    Tutorial& tut() { return tutorial_state(); }
    Game& game() { return app().table.game; }
    BoardLayout layout() const { return {30, 540, 1500, tutorial_state().lesson_variant}; }

    void open(int variant, int index) {
        tutorial_start(app(), variant, index);
        frame();
    }
    // One frame `ms` later: frames are costly to draw, and nothing here counts them.
    void jump(uint64_t ms) {
        app().now += ms;
        frame();
    }
    // The learner's throw, as the tray takes it, then the tumble.
    void learner_throw() {
        press(SDLK_SPACE);
        jump(SETTLE_MS);
    }
    // Show me, as far as its first move.
    void show_first_move() {
        click(SHOW_X, SHOW_Y);
        ASSERT_TRUE(run_until([&] { return game().moves_played > 0; }, 5000, 200));
    }
    void click_square(int square) {
        if (square == 0) {
            const BoardPoint p = tray_point(SIDE_LIGHT, false, 0);
            click(p.x, p.y);
        } else {
            const BoardLayout l = layout();
            const BoardPoint p = square_point(&l, SIDE_LIGHT, square);
            click(p.x, p.y);
        }
        point(5, 5); // off the board, so later frames hover nothing
    }
    // Pixels of a canvas rectangle that differ between two captures.
    std::vector<uint32_t> capture(int x, int y, int w, int h) {
        std::vector<uint32_t> out;
        SDL_Surface* s = SDL_RenderReadPixels(app().renderer, nullptr);
        if (!s) return out;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                Uint8 r = 0, g = 0, b = 0, a = 0;
                SDL_ReadSurfacePixel(s, i, j, &r, &g, &b, &a);
                out.push_back(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16);
            }
        SDL_DestroySurface(s);
        return out;
    }
};

int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

} // namespace

// Show me: the throw 400 ms after the press, the move 1250 ms after the throw, then "Like
// this" with its tick, no tick in the list, and an enabled Again that sets the lesson up anew.
TEST_F(Tutor, ShowMePlaysTheListedMoveOnItsTimings) {
    open(R, 2);
    // The strip of shadow under the button's face, as one enabled button leaves it.
    const std::vector<uint32_t> one_shadow = capture(1580, 1045, 118, 2);
    click(SHOW_X, SHOW_Y);
    const uint64_t pressed = app().now;
    ASSERT_TRUE(tut().demonstration);
    EXPECT_EQ(tut().started_at, pressed);
    jump(399);
    EXPECT_EQ(game().roll, -1);
    jump(1);
    ASSERT_EQ(game().roll, 2);
    EXPECT_EQ(app().play.thrown_at, pressed + 400);
    jump(1249);
    EXPECT_EQ(game().moves_played, 0);
    jump(1);
    ASSERT_EQ(game().moves_played, 1);
    EXPECT_EQ(game().last_move.from, 2);
    jump(SLIDE_2_MS - 1);
    EXPECT_EQ(tut().verdict, 0) << "no verdict while the piece slides";
    jump(1);
    EXPECT_EQ(tut().verdict, 1);
    EXPECT_FALSE(tut().lessons_done[R][2]);
    jump(16);
    EXPECT_TRUE(greenish(pixel(73, 106))) << "the panel's tick";
    EXPECT_FALSE(greenish(pixel(1865, 164 + 46 * 2 + 20))) << "no tick in the list";
    shot("tutorial-show-me.png");
    EXPECT_EQ(differing(one_shadow, capture(1580, 1045, 118, 2)), 0) << "Again drawn once";
    click(SHOW_X, SHOW_Y); // Again, enabled once Show me has its verdict
    EXPECT_EQ(game().moves_played, 0);
    EXPECT_EQ(tut().verdict, 0);
    EXPECT_FALSE(tut().demonstration);
}

// A wrong move: "Not quite" once the slide ends, controls dead while it slides, the
// position back after 1500 ms, and the hint under the instruction after the next throw.
TEST_F(Tutor, WrongMoveIsTakenBackAndHinted) {
    open(R, 2);
    Game fresh{};
    ASSERT_TRUE(lesson_setup(fresh, R, 2));
    jump(16);
    const std::vector<uint32_t> before_hint = capture(58, 160, 900, 40);
    learner_throw();
    EXPECT_EQ(differing(before_hint, capture(58, 160, 900, 40)), 0) << "no hint before a failure";
    click_square(5);
    ASSERT_EQ(game().moves_played, 1);
    EXPECT_EQ(game().turn, SIDE_DARK);
    click(SHOW_X, SHOW_Y); // Again is disabled while the piece slides
    EXPECT_EQ(game().moves_played, 1);
    jump(SLIDE_2_MS);
    EXPECT_EQ(tut().verdict, -1);
    EXPECT_EQ(tut().failures, 1);
    const uint64_t judged = tut().verdict_at;
    jump(16);
    shot("tutorial-not-quite.png");
    jump(judged + 1500 - app().now);
    EXPECT_EQ(game().moves_played, 1) << "still shown at 1500 ms";
    jump(1);
    EXPECT_EQ(tut().verdict, 0);
    EXPECT_EQ(std::memcmp(&game(), &fresh, sizeof fresh), 0);
    EXPECT_EQ(tut().failures, 1);
    jump(16);
    const std::vector<uint32_t> no_throw = capture(58, 160, 900, 40);
    learner_throw();
    EXPECT_GT(differing(no_throw, capture(58, 160, 900, 40)), 100) << "the hint";
    shot("tutorial-hint.png");
}

// A lesson's piece is chosen by keys as a game's: → rings the first movable piece along the
// path, a digit names one, Return plays it and the lesson judges it.
TEST_F(Tutor, KeysRingAndPlayALessonsPiece) {
    open(R, 2);
    jump(16);
    learner_throw();
    int moves[MAX_LEGAL];
    const int count = legal_moves(game(), moves);
    ASSERT_GE(count, 2);
    std::sort(moves, moves + count);
    press(SDLK_RIGHT);
    EXPECT_EQ(app().play.hover_from, moves[0]);
    press(SDLK_2);
    EXPECT_EQ(app().play.hover_from, moves[1]);
    press(SDLK_RETURN);
    ASSERT_EQ(game().moves_played, 1);
    EXPECT_EQ(game().last_move.from, moves[1]);
}

// Solving: the tick, the list's tick, Next ringed; a lesson of two moves says nothing
// until the last piece is home.
TEST_F(Tutor, SolvingTicksTheLessonAndWinningWaitsForTheLastMove) {
    open(R, 2);
    learner_throw();
    click_square(2);
    jump(SLIDE_2_MS);
    EXPECT_EQ(tut().verdict, 1);
    EXPECT_TRUE(tut().lessons_done[R][2]);
    jump(16);
    EXPECT_TRUE(greenish(pixel(1865, 164 + 46 * 2 + 20)));
    EXPECT_TRUE(near(pixel(1729, 932), COLOUR_HIGHLIGHT)) << "Next ringed";
    shot("tutorial-solved.png");

    open(R, 6);
    learner_throw();
    click_square(12);
    jump(SLIDE_2_MS);
    EXPECT_EQ(tut().verdict, 0);
    EXPECT_EQ(game().turn, SIDE_LIGHT);
    learner_throw();
    click_square(14);
    jump(STEP_MS);
    EXPECT_EQ(tut().verdict, 1);
    EXPECT_EQ(game().winner, SIDE_LIGHT);
}

// Leaving brings back the game that was open, byte for byte, and nothing was saved.
TEST_F(Tutor, LeavingRestoresThePutAsideGame) {
    struct Case {
        const char* how;
        int variant, index; // lesson to leave from
        int screen;
    };
    const Case cases[] = {
        {"menu", R, 2, SCREEN_TITLE},
        {"escape", T, 0, SCREEN_TITLE},
        {"play", M, 5, SCREEN_SETUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        App& a = app();
        game_new(a.table.game, VARIANT_TWENTY, 77);
        game_throw(a.table.game);
        int moves[MAX_LEGAL];
        game_play(a.table.game, legal_moves(a.table.game, moves) ? moves[0] : -1);
        a.table.players[0] = {"Ann", 0, 0, 2};
        a.table.players[1] = {"Computer", 1, 3, 1};
        a.table.game_on = 1;
        a.in_lesson = 0;
        a.setup_variant = R;
        const Game open_game = a.table.game;
        open(R, 0);
        tutorial_start(a, c.variant, c.index); // again inside: the first copy stays
        EXPECT_EQ(a.table.players[1].computer, 0);
        show_first_move();
        if (std::strcmp(c.how, "menu") == 0)
            click(MENU_X, MENU_Y);
        else if (std::strcmp(c.how, "escape") == 0)
            press(SDLK_ESCAPE);
        else
            click(NEXT_X, NEXT_Y);
        EXPECT_EQ(a.screen, c.screen);
        EXPECT_EQ(std::memcmp(&a.table.game, &open_game, sizeof open_game), 0);
        EXPECT_STREQ(a.table.players[0].name, "Ann");
        EXPECT_EQ(a.table.players[1].level, 3);
        EXPECT_EQ(a.table.game_on, 1);
        EXPECT_EQ(a.in_lesson, 0);
        EXPECT_EQ(a.setup_variant, c.screen == SCREEN_SETUP ? c.variant : R);
        EXPECT_FALSE(std::filesystem::exists(data.file("autosave.json")));
    }
}

// Tabs, rows, Back and Next choose lessons; a new lesson forgets the wrong tries, the same
// one keeps them.
TEST_F(Tutor, NavigationChoosesLessons) {
    struct Case {
        int variant, index;
        float x, y;
        int to_variant, to_index;
        int failures_after; // from 2
    };
    const Case cases[] = {
        {R, 3, 1578 + 101 * 2 + 46, 98, T, 0, 0}, // another rule set's tab
        {R, 3, 1578 + 46, 98, R, 3, 2},           // the current tab does nothing
        {R, 3, 1700, 164 + 46 * 5 + 21, R, 5, 0}, // a row
        {R, 3, 1700, 164 + 46 * 3 + 21, R, 3, 2}, // the current row: set up anew
        {R, 3, BACK_X, BACK_Y, R, 2, 0},
        {R, 0, BACK_X, BACK_Y, R, 0, 2}, // Back is disabled on the first lesson
        {M, 4, NEXT_X, NEXT_Y, M, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " " + std::to_string(c.index) + " -> " +
                     std::to_string(c.to_variant) + " " + std::to_string(c.to_index));
        open(c.variant, c.index);
        tut().failures = 2;
        click(c.x, c.y);
        EXPECT_EQ(tut().lesson_variant, c.to_variant);
        EXPECT_EQ(tut().lesson_index, c.to_index);
        EXPECT_EQ(tut().failures, c.failures_after);
        EXPECT_EQ(app().screen, SCREEN_TUTORIAL);
    }
}

// A tab, a lesson row or a piece acts only when the click's press began on it too.
TEST_F(Tutor, ChoicesActOnlyWhenPressedAndReleasedOnThem) {
    struct Spot {
        float x, y;
    };
    constexpr Spot TAB_M = {1578 + 101 + 46, 98}, TAB_T = {1578 + 202 + 46, 98};
    constexpr Spot ROW_5 = {1700, 164 + 46 * 5 + 21}, ROW_6 = {1700, 164 + 46 * 6 + 21};
    constexpr Spot AWAY = {700, 20};
    const struct {
        const char* what;
        Spot from, to;
        int variant, index;
    } cases[] = {
        {"a tab, pressed and released on it", TAB_T, TAB_T, T, 0},
        {"pressed on a tab, released on another", TAB_M, TAB_T, R, 3},
        {"pressed away, released on a tab", AWAY, TAB_T, R, 3},
        {"a row, pressed and released on it", ROW_5, ROW_5, R, 5},
        {"pressed on a row, released on another", ROW_5, ROW_6, R, 3},
        {"pressed on a tab, released on a row", TAB_M, ROW_6, R, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(R, 3);
        mouse_down(c.from.x, c.from.y);
        mouse_up(c.to.x, c.to.y);
        EXPECT_EQ(tut().lesson_variant, c.variant);
        EXPECT_EQ(tut().lesson_index, c.index);
    }

    // Two pieces that can move: pressed on one and released on the other, neither moves.
    open(R, 2);
    learner_throw();
    int from[MAX_LEGAL];
    ASSERT_GE(legal_moves(game(), from), 2);
    const auto spot = [&](int square) {
        if (square == 0) return tray_point(SIDE_LIGHT, false, 0);
        const BoardLayout l = layout();
        return square_point(&l, SIDE_LIGHT, square);
    };
    const BoardPoint a = spot(from[0]), b = spot(from[1]);
    mouse_down(a.x, a.y);
    mouse_up(b.x, b.y);
    EXPECT_EQ(game().moves_played, 0);
    mouse_down(b.x, b.y);
    mouse_up(b.x, b.y);
    ASSERT_EQ(game().moves_played, 1);
    EXPECT_EQ(game().move_log[0].from, from[1]);
}

// The first two lessons of a rule set draw light's path until the first move; the others
// never do.
TEST_F(Tutor, PathShownOnTheFirstTwoLessonsOnly) {
    struct Case {
        int variant, index;
        bool path;
    };
    const Case cases[] = {{R, 0, true}, {R, 1, true}, {R, 2, false}, {M, 1, true}, {T, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " " + std::to_string(c.index));
        open(c.variant, c.index);
        const BoardLayout l = layout();
        const BoardPoint a = square_point(&l, SIDE_LIGHT, 6), b = square_point(&l, SIDE_LIGHT, 7);
        EXPECT_EQ(greenish(pixel(int((a.x + b.x) / 2), int(a.y))), c.path);
        if (!c.path) continue;
        show_first_move();
        jump(16);
        EXPECT_FALSE(greenish(pixel(int((a.x + b.x) / 2), int(a.y))));
    }
}

// --lesson n opens lesson n of the chosen rule set, limited to the lessons there are.
TEST_F(Tutor, LessonOptionOpensTheTutorial) {
    struct Case {
        std::vector<const char*> args;
        int variant, index;
    };
    const Case cases[] = {
        {{"pellani", "--lesson", "3"}, R, 2},
        {{"pellani", "--lesson", "99"}, R, 6},
        {{"pellani", "--lesson", "-4"}, R, 0},
        {{"pellani", "--variant", "twenty", "--lesson", "7"}, T, 5},
        {{"pellani", "--lesson", "-2147483648"}, R, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        app().in_lesson = 0;
        app().setup_variant = R;
        std::vector<char*> argv;
        for (const char* s : c.args) argv.push_back(const_cast<char*>(s));
        prepare_from_options(app(), parse_options(int(argv.size()), argv.data()));
        EXPECT_EQ(app().screen, SCREEN_TUTORIAL);
        EXPECT_EQ(app().in_lesson, 1);
        EXPECT_EQ(tut().lesson_variant, c.variant);
        EXPECT_EQ(tut().lesson_index, c.index);
    }
}

// Every line of the longest lesson text stays inside the panel's 1444 units, in the body
// face, the display face and the debug font.
TEST_F(Tutor, WrappedTextStaysInsideItsWidth) {
    const char* longest = "";
    for (int v = 0; v < VARIANT_COUNT; ++v)
        for (int i = 0; i < lesson_count(v); ++i) {
            const Lesson l = lesson_get(v, i);
            if (std::strlen(l.instruction) > std::strlen(longest)) longest = l.instruction;
            if (std::strlen(l.success) > std::strlen(longest)) longest = l.success;
        }
    struct Case {
        const char* font;
        float scale;
    };
    const Case cases[] = {{"fonts", 2.2f}, {"fonts", 3.0f}, {"debug", 2.2f}, {"debug", 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.scale));
        text_shutdown();
        text_init(std::strcmp(c.font, "debug") == 0 ? "" : app().asset_root);
        SDL_SetRenderDrawColor(app().renderer, 0, 0, 0, 255);
        SDL_RenderClear(app().renderer);
        const float top = 100;
        const float end = draw_wrapped(app(), top, c.scale, 0xFFFFFFFF, longest);
        const float advance = text_line_height(c.scale) * 1.12f;
        const float lines = (end - top) / advance;
        EXPECT_GT(lines, 1.99f);
        EXPECT_NEAR(lines, std::round(lines), 1e-3);
        const std::vector<uint32_t> inside = capture(0, 0, 1502, 1080);
        const std::vector<uint32_t> outside = capture(1502, 0, 418, 1080);
        int lit_inside = 0, lit_outside = 0, lowest = 0;
        for (size_t i = 0; i < inside.size(); ++i)
            if (inside[i] != 0) {
                ++lit_inside;
                lowest = int(i / 1502);
            }
        for (uint32_t p : outside) lit_outside += p != 0;
        EXPECT_GT(lit_inside, 1000);
        EXPECT_EQ(lit_outside, 0);
        EXPECT_LT(lowest, int(end));
    }
    text_shutdown();
    text_init(app().asset_root);
}

// One lesson of each rule set, for a person to look at.
TEST_F(Tutor, ShotsOfEachRuleSet) {
    const int lessons[][2] = {{R, 3}, {M, 1}, {T, 5}};
    for (const auto& l : lessons) {
        open(l[0], l[1]);
        learner_throw();
        EXPECT_GE(game().roll, 0);
        shot((std::string("tutorial-") + VARIANTS[l[0]].key + ".png").c_str());
    }
}

// The title's Tutorial opens the first lesson of the rule set chosen for the next game; Main
// menu brings the open game back, and the title offers to continue it.
TEST_F(Tutor, TitleOpensTheTutorialAndContinuesTheGameAfterwards) {
    constexpr float TITLE_X = 1625;                     // the title's button column
    constexpr float CONTINUE_Y = 257, TUTORIAL_Y = 441; // with Continue shown
    App& a = app();
    game_new(a.table.game, R, 5);
    a.table.game_on = 1;
    a.table.players[0] = {"Ann", 0, 0, 0};
    a.table.players[1] = {"Bo", 0, 0, 0};
    const Game open_game = a.table.game;
    a.setup_variant = T;
    a.screen = SCREEN_TITLE;
    frame();
    click(TITLE_X, TUTORIAL_Y);
    ASSERT_EQ(a.screen, SCREEN_TUTORIAL);
    EXPECT_EQ(tut().lesson_variant, T);
    EXPECT_EQ(tut().lesson_index, 0);
    EXPECT_EQ(lesson_count(T), 6);
    frame();
    shot("tutorial-from-title.png");
    click(MENU_X, MENU_Y);
    ASSERT_EQ(a.screen, SCREEN_TITLE);
    frame();
    click(TITLE_X, CONTINUE_Y);
    EXPECT_EQ(a.screen, SCREEN_PLAY);
    EXPECT_EQ(std::memcmp(&a.table.game, &open_game, sizeof open_game), 0);
}

// The way back from the tutorial to a game of two computers that was paused: Menu, Main menu,
// Tutorial, Next to the last lesson and a throw there, Play, and the setup screen's Back. The
// game comes back paused, its own dice in the tray, and only Resume sets it going again.
TEST_F(Tutor, APausedGameComesBackPausedWithItsOwnDice) {
    constexpr float TITLE_X = 1625, TUTORIAL_Y = 441; // with Continue shown
    constexpr float PLAY_MENU_X = 1725, PLAY_MENU_Y = 1012, MAIN_MENU_X = 960, MAIN_MENU_Y = 754;
    constexpr float SETUP_BACK_X = 1595, SETUP_BACK_Y = 955;
    constexpr int TRAY_X = 1560, TRAY_Y = 250, TRAY_W = 330, TRAY_H = 470; // above its button
    App& a = app();
    a.setup_players[0] = {"Ada", 1, 0, 0};
    a.setup_players[1] = {"Bob", 1, 0, 0};
    a.setup_variant = R;
    start_new_game(a);
    // Between turns, the last move's dice spent in the tray: pause there.
    ASSERT_TRUE(run_until(
        [&] { return game().moves_played >= 2 && game().roll == -1 && !slide_running(a); }, 120000,
        100));
    press(SDLK_SPACE);
    ASSERT_EQ(a.play.paused, 1);
    jump(3000);
    const Game paused_game = game();
    const std::vector<uint32_t> tray = capture(TRAY_X, TRAY_Y, TRAY_W, TRAY_H);

    click(PLAY_MENU_X, PLAY_MENU_Y);
    ASSERT_EQ(a.play.menu_open, 1);
    click(MAIN_MENU_X, MAIN_MENU_Y);
    ASSERT_EQ(a.screen, SCREEN_TITLE);
    frame();
    click(TITLE_X, TUTORIAL_Y);
    ASSERT_EQ(a.screen, SCREEN_TUTORIAL);
    while (tut().lesson_index < lesson_count(R) - 1) click(NEXT_X, NEXT_Y);
    learner_throw();
    ASSERT_GE(game().roll, 0) << "the lesson's own dice are in the tray";
    click(NEXT_X, NEXT_Y); // Play
    ASSERT_EQ(a.screen, SCREEN_SETUP);
    frame();
    click(SETUP_BACK_X, SETUP_BACK_Y);
    ASSERT_EQ(a.screen, SCREEN_PLAY);

    jump(10000);
    EXPECT_EQ(a.play.paused, 1);
    EXPECT_EQ(std::memcmp(&a.table.game, &paused_game, sizeof paused_game), 0) << "it ran on";
    EXPECT_EQ(a.table.players[1].computer, 1);
    shot("tutorial-back-to-paused.png");
    EXPECT_EQ(differing(capture(TRAY_X, TRAY_Y, TRAY_W, TRAY_H), tray), 0) << "not the game's dice";
    press(SDLK_SPACE);
    EXPECT_EQ(a.play.paused, 0);
    EXPECT_TRUE(
        run_until([&] { return game().moves_played > paused_game.moves_played; }, 60000, 100));
}
