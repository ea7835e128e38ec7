// The dice tray: its sizes, its three looks, the Throw button's place and halo, and every way
// a throw is asked for.
#include "screens/play/play_fixture.h"

#include "core/settings.h"

namespace {

constexpr Rgba SPENT = 0xFF827E82;
constexpr float TOP = 250, HEIGHT = 580; // the play screen's tray
// Where the dice and the number of the play screen's tray are drawn, apart from each other.
constexpr int DICE_X = 1580, DICE_Y = 270, DICE_W = 290, DICE_H = 300;
constexpr int NUMBER_X = 1680, NUMBER_Y = 600, NUMBER_W = 90, NUMBER_H = 80;

using Tray = PlayFixture;

TEST_F(Tray, SizesFollowTheHeight) {
    struct Case {
        float height, die, scale;
    };
    constexpr Case CASES[] = {
        {400, 80, 5.5f}, {449, 89.8f, 5.5f}, {450, 90, 8}, {580, 116, 8}, {600, 118, 8},
    };
    for (const Case& c : CASES) {
        const TrayMetrics m = tray_metrics(c.height);
        EXPECT_FLOAT_EQ(m.die, c.die) << c.height;
        EXPECT_FLOAT_EQ(m.number_scale, c.scale) << c.height;
    }
}

TEST_F(Tray, ThrowButtonCentreOnThePlayScreen) {
    start_new_game(app());
    step();
    EXPECT_FLOAT_EQ(app().play.throw_button_y, 766);
    app().play.menu_open = 1; // drawn disabled, in the same place
    app().play.throw_button_y = 0;
    step();
    EXPECT_FLOAT_EQ(app().play.throw_button_y, 766);
}

// Idle (blank dice, no number), tumbling (no number), at rest (the kept faces with the
// number bright while pending and dim once spent), and idle again at the next game.
TEST_F(Tray, ThreeLooks) {
    App& a = app();
    auto draw = [&](const char* shot_name) {
        clear();
        dice_tray(a, TOP, HEIGHT, true);
        shot(shot_name);
        return std::make_unique<Drawn>(a.renderer);
    };
    auto number = [](const Drawn& d, Rgba colour) {
        return d.count(NUMBER_X, NUMBER_Y, NUMBER_W, NUMBER_H, colour);
    };
    auto dice_differ = [](const Drawn& x, const Drawn& y) {
        return x.differing(y, DICE_X, DICE_Y, DICE_W, DICE_H);
    };

    set_up("", "", SIDE_LIGHT, "44");
    throw_dice(a);
    a.now += 100;
    const auto tumbling = draw("tray-tumbling.png");
    EXPECT_EQ(number(*tumbling, COLOUR_HIGHLIGHT), 0);
    a.now += 700;
    const auto pending = draw("tray-pending.png");
    EXPECT_GT(number(*pending, COLOUR_HIGHLIGHT), 20);
    EXPECT_GT(dice_differ(*tumbling, *pending), 100);

    play_move(a, 0); // onto the rosette: the same side throws again
    a.now += 1000;
    const auto spent = draw("tray-spent.png");
    EXPECT_EQ(number(*spent, COLOUR_HIGHLIGHT), 0);
    EXPECT_GT(number(*spent, SPENT), 20);
    throw_dice(a); // a second 4, at the same slant as the spent one
    a.now += 800;
    const auto again = draw("tray-again.png");
    EXPECT_EQ(dice_differ(*spent, *again), 0) << "the spent throw keeps its faces";

    set_up("", "", SIDE_LIGHT, "0"); // a new game
    const auto idle = draw("tray-idle.png");
    EXPECT_EQ(number(*idle, COLOUR_HIGHLIGHT), 0);
    EXPECT_EQ(number(*idle, SPENT), 0);
    throw_dice(a);
    a.now += 800;
    const auto zero = draw("tray-zero.png");
    EXPECT_GT(number(*zero, COLOUR_HIGHLIGHT), 20) << "a throw of 0 is shown bright";
    EXPECT_EQ(dice_differ(*idle, *zero), 0) << "idle dice are blank, as four blanks thrown";
    EXPECT_GT(dice_differ(*idle, *pending), 100) << "four marked tips differ from blanks";
}

enum class Ask { NONE, SPACE, RETURN, OTHER_KEY, CLICK };

struct ThrowCase {
    const char* what;
    Ask ask;
    bool thrown;    // a throw is made
    int auto_throw; // the setting
    int in_lesson;
    uint64_t since_turn; // ms from turn_clock to the frame
};

constexpr ThrowCase THROW_CASES[] = {
    {"Space", Ask::SPACE, true, 0, 0, 0},
    {"Return", Ask::RETURN, true, 0, 0, 0},
    {"the button", Ask::CLICK, true, 0, 0, 0},
    {"another key", Ask::OTHER_KEY, false, 0, 0, 0},
    {"nothing asked", Ask::NONE, false, 0, 0, 10000},
    {"auto_throw, not yet due", Ask::NONE, false, 1, 0, 449},
    {"auto_throw, due", Ask::NONE, true, 1, 0, 450},
    {"auto_throw in a lesson", Ask::NONE, false, 1, 1, 10000},
    {"Space in a lesson", Ask::SPACE, true, 1, 1, 0},
};

// Only an enabled button throws, by click, Space, Return or auto_throw (never in a lesson);
// the throw spends the frame's key so that nothing later in the frame acts on it.
TEST_F(Tray, WaysToAskForAThrow) {
    for (const ThrowCase& c : THROW_CASES) {
        SCOPED_TRACE(c.what);
        set_up("", "", SIDE_LIGHT, "3");
        App& a = app();
        g_settings.auto_throw = c.auto_throw;
        a.in_lesson = c.in_lesson;
        a.play.turn_clock = a.now - c.since_turn;
        const int key = c.ask == Ask::SPACE       ? SDLK_SPACE
                        : c.ask == Ask::RETURN    ? SDLK_RETURN
                        : c.ask == Ask::OTHER_KEY ? SDLK_A
                                                  : 0;
        a.input.key = key;
        if (c.ask == Ask::CLICK)
            click_input(1725, 766);
        else
            point(100, 766);
        dice_tray(a, TOP, HEIGHT, true);
        EXPECT_EQ(can_throw(a), !c.thrown);
        EXPECT_EQ(a.table.game.roll >= 0, c.thrown);
        if (c.thrown) {
            EXPECT_EQ(a.table.game.roll, 3);
            EXPECT_EQ(a.play.thrown_at, a.now);
            EXPECT_EQ(a.input.key, 0);
        } else {
            EXPECT_EQ(a.input.key, key) << "a key that throws nothing is left for the frame";
        }
        reset_input();
    }
}

struct EnabledCase {
    const char* what;
    bool dark_computer;
    int turn;
    bool thrown;  // the turn's throw is made already
    bool sliding; // the last move is still sliding
    bool menu_open;
    bool interactive;
    bool won;
    bool enabled;
};

constexpr EnabledCase ENABLED_CASES[] = {
    {"a person waiting to throw", false, SIDE_LIGHT, false, false, false, true, false, true},
    {"a computer to move", true, SIDE_DARK, false, false, false, true, false, false},
    {"the throw made", false, SIDE_LIGHT, true, false, false, true, false, false},
    {"the last move still sliding", false, SIDE_DARK, false, true, false, true, false, false},
    {"the menu open", false, SIDE_LIGHT, false, false, true, true, false, false},
    {"an inert board", false, SIDE_LIGHT, false, false, false, false, false, false},
    {"a won game", false, SIDE_LIGHT, false, false, false, true, true, false},
};

// The halo behind the Throw button shows exactly when Space would throw.
TEST_F(Tray, ThrowEnabledOnlyWhenAPersonMayThrow) {
    for (const EnabledCase& c : ENABLED_CASES) {
        SCOPED_TRACE(c.what);
        App& a = app();
        if (c.won) {
            set_up("15 15 15 15 15 15 13", "", SIDE_LIGHT, "2");
            throw_dice(a);
            play_move(a, 13);
            a.now += 5000;
        } else if (c.sliding) {
            set_up("", "", SIDE_LIGHT, "3");
            throw_dice(a);
            play_move(a, 0); // now dark, a person too, waits for the slide's end
            a.now += 3 * 170 - 1;
        } else {
            set_up("", "", c.turn, "3", false, c.dark_computer);
            if (c.thrown) throw_dice(a);
        }
        a.play.menu_open = c.menu_open;
        EXPECT_EQ(can_throw(a), c.enabled || !c.interactive); // an inert board aside
        const int roll = a.table.game.roll;
        a.input.key = SDLK_SPACE;
        clear();
        dice_tray(a, TOP, HEIGHT, c.interactive);
        const Drawn drawn(a.renderer);
        EXPECT_EQ(drawn.at(1581, 766) == COLOUR_HIGHLIGHT, c.enabled) << "halo";
        EXPECT_EQ(a.table.game.roll != roll, c.enabled) << "Space throws";
        EXPECT_EQ(a.input.key == 0, c.enabled) << "the key is spent only on a throw";
        reset_input();
    }
}

} // namespace
