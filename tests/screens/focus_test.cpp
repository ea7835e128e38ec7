// The keyboard focus on the menus, through the real key path: Tab and Shift+Tab walk every
// enabled control of a screen once in reading order and wrap, the first key focuses the
// screen's main action, Return presses the focused control, the arrows change a focused
// option row, and the ring shows after a key and goes when the pointer moves.

#include "screens_fixture.h"

#include "tutorial/lessons.h"
#include "tutorial/tutorial.h"

#include <vector>

namespace {

// The box a control takes the focus with: its own rectangle (an option row's with the chosen
// segment's frame, a tile's with its highlight). The ring lies 6 to 10 units outside it.
struct Box {
    float x, y, w, h;
    bool below = false; // looked for below the box: a long label may reach the left edge's
};
// Where the ring crosses the box's left edge's middle, or its lower edge's.
struct Sample {
    int x, y;
};
Sample ring_sample(const Box& b) {
    if (b.below) return {int(b.x + b.w / 2), int(b.y + b.h + 8)};
    return {int(b.x - 8), int(b.y + b.h / 2)};
}

constexpr Box title_button(int row) {
    return {1395, 220 + 92.0f * float(row), 460, 74};
}
constexpr Box row_box(float x, float y, float w, float h) {
    return {x - 4, y - 4, w + 8, h + 8};
}

enum class Where { TITLE, SETUP, SETTINGS, RULES, SAVES, TUTORIAL };

struct FocusOrder {
    const char* what;
    Where screen;
    std::vector<Box> order; // every enabled control, in reading order
    int first;              // the one the first Tab focuses: the main action, else the first
};

// The first lesson of the royal rule set: the rule sets' tabs and the lessons down the side
// column, the tray's Throw, then below it Next, Show me and Main menu (Back is disabled; the
// fallback font's "Main menu" reaches out to the left of its button).
std::vector<Box> tutorial_order() {
    std::vector<Box> order;
    for (int i = 0; i < VARIANT_COUNT; ++i) order.push_back({1578 + 101.0f * float(i), 80, 92, 36});
    for (int i = 0; i < lesson_count(VARIANT_ROYAL); ++i)
        order.push_back({1570, 164 + 46.0f * float(i), 310, 42});
    for (const Box b : {Box{1584, 778, 282, 80}, Box{1732, 900, 158, 64}, Box{1560, 980, 158, 64},
                        Box{1732, 980, 158, 64, true}})
        order.push_back(b);
    return order;
}

const FocusOrder FOCUS_ORDERS[] = {
    {"title",
     Where::TITLE,
     {title_button(0), title_button(1), title_button(2), title_button(3), title_button(4),
      title_button(5)},
     0},
    // Light is a person, so light's Level row is disabled and skipped; dark's is not.
    {"setup",
     Where::SETUP,
     {{78, 212, 804, 68},
      row_box(270, 298, 610, 56),
      {76, 462, 193, 240},
      {281, 462, 193, 240},
      {486, 462, 193, 240},
      {691, 462, 193, 240},
      {1038, 212, 804, 68},
      row_box(1230, 298, 610, 56),
      row_box(1230, 372, 610, 56),
      {1036, 462, 193, 240},
      {1241, 462, 193, 240},
      {1446, 462, 193, 240},
      {1651, 462, 193, 240},
      {43, 769, 394, 162},
      {447, 769, 394, 162},
      {851, 769, 394, 162},
      {1320, 780, 550, 110},
      {1320, 920, 550, 70}},
     16},
    {"settings",
     Where::SETTINGS,
     {row_box(260, 78, 540, 56),
      row_box(900, 190, 260, 56),
      row_box(900, 274, 700, 56),
      row_box(900, 376, 260, 56),
      row_box(900, 478, 260, 56),
      row_box(900, 580, 700, 56),
      row_box(900, 682, 260, 56),
      row_box(900, 784, 260, 56),
      row_box(1480, 78, 180, 56), // Language's tab, after the rows of the section shown
      {760, 970, 400, 70}},
     0},
    {"how to play", Where::RULES, {{760, 990, 400, 70}}, 0},
    {"load game (one save)",
     Where::SAVES,
     {{1120, 158, 160, 60}, {1300, 158, 160, 60}, {1480, 158, 160, 60}, {760, 990, 400, 70}},
     0},
    {"tutorial", Where::TUTORIAL, tutorial_order(), 0},
};

class Focusing : public ScreensTest {
  protected:
    void key(SDL_Keycode code, SDL_Keymod mod = SDL_KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.windowID = SDL_GetWindowID(app().window);
        e.key.key = code;
        e.key.mod = mod;
        e.key.down = true;
        input_event(app(), e);
        frame();
        frame(); // the ring moves at the end of the key's frame and shows in the next
    }
    void move_pointer(float x, float y) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.x = x;
        e.motion.y = y;
        input_event(app(), e);
        frame();
    }
    void enter(Where where) {
        App& a = app();
        a.back_screen = SCREEN_TITLE;
        switch (where) {
        case Where::TITLE:
            a.screen = SCREEN_TITLE;
            break;
        case Where::SETUP:
            a.screen = SCREEN_SETUP;
            break;
        case Where::SETTINGS:
            a.screen = SCREEN_SETTINGS;
            break;
        case Where::RULES:
            a.screen = SCREEN_RULES;
            break;
        case Where::SAVES:
            ASSERT_TRUE(write_save("save-20250101-100000.json", played_game(VARIANT_ROYAL, 6)));
            a.screen = SCREEN_SAVES;
            break;
        case Where::TUTORIAL:
            tutorial_start(a, VARIANT_ROYAL, 0);
            break;
        }
        frame();
    }
    bool ring_at(const Box& b) {
        const Sample s = ring_sample(b);
        return pixel(s.x, s.y) == COLOUR_FOCUS;
    }
    // The one control of `order` with the ring, or -1 for none, -2 for more than one.
    int ringed(const std::vector<Box>& order) {
        const Pixels drawn(app().renderer);
        int found = -1;
        for (int i = 0; i < int(order.size()); ++i) {
            const Sample s = ring_sample(order[i]);
            if (drawn.at(s.x, s.y) != COLOUR_FOCUS) continue;
            if (found != -1) return -2;
            found = i;
        }
        return found;
    }
};

TEST_F(Focusing, TabWalksEveryEnabledControlInReadingOrderAndWraps) {
    for (const FocusOrder& c : FOCUS_ORDERS) {
        SCOPED_TRACE(c.what);
        enter(c.screen);
        const int n = int(c.order.size());
        EXPECT_EQ(ringed(c.order), -1) << "no ring before a key";
        for (int i = 0; i <= n; ++i) {
            key(SDLK_TAB);
            EXPECT_EQ(ringed(c.order), (c.first + i) % n) << "after Tab " << i + 1;
        }
        // Back again with Shift+Tab and Up, over the wrap; Down goes on again.
        const int screen = app().screen;
        key(SDLK_TAB, SDL_KMOD_LSHIFT);
        EXPECT_EQ(ringed(c.order), (c.first + n - 1) % n);
        key(SDLK_TAB, SDL_KMOD_RSHIFT);
        EXPECT_EQ(ringed(c.order), (c.first + 2 * n - 2) % n);
        key(SDLK_UP);
        EXPECT_EQ(ringed(c.order), (c.first + 3 * n - 3) % n);
        key(SDLK_DOWN);
        EXPECT_EQ(ringed(c.order), (c.first + 2 * n - 2) % n);
        EXPECT_EQ(app().screen, screen) << "walking presses nothing";
        app().screen = SCREEN_TITLE;
        frame(); // a switch of screen starts the focus afresh
    }
}

// From the title by keys alone: to the set-up, a game started, its menu, back to the title.
TEST_F(Focusing, ReturnPressesTheFocusedControlFromTheTitleToAGameAndBack) {
    app().setup_players[1].computer = 0; // two people: the Throw waits for a key
    enter(Where::TITLE);
    key(SDLK_TAB); // New game, the main action without a game to continue
    key(SDLK_RETURN);
    ASSERT_EQ(app().screen, SCREEN_SETUP);
    key(SDLK_DOWN); // Start game, the main action
    key(SDLK_RETURN);
    ASSERT_EQ(app().screen, SCREEN_PLAY);
    ASSERT_TRUE(app().table.game_on);
    // Nothing focused: Return throws, as it always has.
    key(SDLK_RETURN);
    EXPECT_GE(app().table.game.roll, 0);
    key(SDLK_ESCAPE);
    ASSERT_TRUE(app().play.menu_open);
    // Under the menu every other control is disabled: the menu's eight entries are the order.
    key(SDLK_TAB);
    for (int i = 0; i < 6; ++i) key(SDLK_DOWN); // Resume ... Main menu
    key(SDLK_RETURN);
    EXPECT_EQ(app().screen, SCREEN_TITLE);
    EXPECT_EQ(app().quit, 0);
    // With a game on, Continue is the main action.
    key(SDLK_TAB);
    key(SDLK_SPACE);
    EXPECT_EQ(app().screen, SCREEN_PLAY);
}

// The first key shows the ring on the main action; the pointer's motion hides it, and the
// next key shows it where it was before it moves on; hidden, Return presses nothing.
TEST_F(Focusing, TheRingShowsAfterAKeyAndGoesWhenThePointerMoves) {
    const FocusOrder& title = FOCUS_ORDERS[0];
    enter(Where::TITLE);
    key(SDLK_RETURN); // shows the ring; presses nothing
    EXPECT_EQ(ringed(title.order), 0);
    EXPECT_EQ(app().screen, SCREEN_TITLE);
    key(SDLK_DOWN);
    EXPECT_EQ(ringed(title.order), 1);
    move_pointer(200, 200);
    EXPECT_EQ(ringed(title.order), -1);
    move_pointer(200, 200); // a motion event to the same point is no motion
    key(SDLK_RETURN);       // hidden: shows it again, on Tutorial, and presses nothing
    EXPECT_EQ(ringed(title.order), 1);
    EXPECT_EQ(app().screen, SCREEN_TITLE);
    EXPECT_EQ(app().lesson_asked, 0);
    key(SDLK_DOWN);
    EXPECT_EQ(ringed(title.order), 2);
    // The ring is drawn whole around the button, in the focus colour, nowhere else.
    const Box b = title.order[2];
    const Pixels drawn(app().renderer);
    EXPECT_EQ(drawn.at(int(b.x + b.w / 2), int(b.y - 8)), COLOUR_FOCUS);
    EXPECT_EQ(drawn.at(int(b.x + b.w / 2), int(b.y + b.h + 8)), COLOUR_FOCUS);
    EXPECT_EQ(drawn.at(int(b.x + b.w + 8), int(b.y + b.h / 2)), COLOUR_FOCUS);
    EXPECT_NE(drawn.at(int(b.x + b.w / 2), int(b.y - 2)), COLOUR_FOCUS);
    EXPECT_NE(drawn.at(int(b.x + b.w / 2), int(b.y - 14)), COLOUR_FOCUS);
    key(SDLK_RETURN);
    EXPECT_EQ(app().screen, SCREEN_SAVES);
}

// A focused option row changes with the arrows, stopping at its ends; Return walks round.
// The change is the setting's, written at once.
TEST_F(Focusing, ArrowsChangeAFocusedOptionRow) {
    enter(Where::SETTINGS);
    key(SDLK_TAB); // the sections' tabs
    key(SDLK_TAB); // Sound
    key(SDLK_TAB); // Volume
    const int volume = g_settings.volume;
    ASSERT_GT(volume, 2);
    key(SDLK_LEFT);
    EXPECT_EQ(g_settings.volume, volume - 1);
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    EXPECT_EQ(g_settings.volume, volume + 1);
    EXPECT_NE(read_file("settings.txt").find("volume"), std::string::npos);
    for (int i = 0; i < 12; ++i) key(SDLK_RIGHT);
    EXPECT_EQ(g_settings.volume, 10);
    key(SDLK_RETURN);
    EXPECT_EQ(g_settings.volume, 1);
    EXPECT_EQ(ringed(FOCUS_ORDERS[2].order), 2) << "the focus stays on the row";
    // With the ring hidden, an arrow only shows it again.
    move_pointer(100, 1000);
    key(SDLK_RIGHT);
    EXPECT_EQ(g_settings.volume, 1);
    EXPECT_EQ(ringed(FOCUS_ORDERS[2].order), 2);
    // Sound off disables Volume: Tab from Sound skips it.
    key(SDLK_UP);
    key(SDLK_LEFT);
    EXPECT_EQ(g_settings.sound, 0);
    key(SDLK_TAB);
    EXPECT_EQ(ringed(FOCUS_ORDERS[2].order), 3);
    // The tabs' row changes the section.
    key(SDLK_TAB, SDL_KMOD_LSHIFT);
    key(SDLK_TAB, SDL_KMOD_LSHIFT);
    key(SDLK_RIGHT);
    EXPECT_EQ(app().screen, SCREEN_SETTINGS);
    frame();
    EXPECT_EQ(ringed(FOCUS_ORDERS[2].order), 0);
    EXPECT_TRUE(near(pixel(443 - 2, 78 + 28), COLOUR_HIGHLIGHT)) << "Assists is chosen";
}

// The name field is entered with Return; while typing, Return and Tab are the field's and end
// the editing as before, the focus staying on the field. Tiles are pressed as buttons are.
TEST_F(Focusing, TheNameFieldAndTheTilesTakeKeys) {
    const FocusOrder& setup = FOCUS_ORDERS[1];
    enter(Where::SETUP);
    key(SDLK_TAB); // Start game
    key(SDLK_TAB); // Back
    key(SDLK_TAB); // light's name
    key(SDLK_RETURN);
    ASSERT_EQ(app().name_edit, 1);
    type("Bo");
    key(SDLK_SPACE); // a typed space is text, not a press
    EXPECT_EQ(app().name_edit, 1);
    key(SDLK_RETURN);
    EXPECT_EQ(app().name_edit, 0);
    EXPECT_STREQ(app().setup_players[0].name, "Bo");
    EXPECT_EQ(app().screen, SCREEN_SETUP);
    EXPECT_EQ(ringed(setup.order), 0);
    key(SDLK_RETURN);
    ASSERT_EQ(app().name_edit, 1);
    key(SDLK_TAB); // ends the editing, and only that
    EXPECT_EQ(app().name_edit, 0);
    EXPECT_EQ(ringed(setup.order), 0);
    // Light's third look, then the third rule set.
    for (int i = 0; i < 4; ++i) key(SDLK_TAB);
    key(SDLK_RETURN);
    EXPECT_EQ(app().setup_players[0].look, 2);
    for (int i = 0; i < 11; ++i) key(SDLK_TAB);
    EXPECT_EQ(ringed(setup.order), 15);
    key(SDLK_SPACE);
    EXPECT_EQ(app().setup_variant, 2);
    // Escape still backs out, whatever has the focus.
    key(SDLK_ESCAPE);
    EXPECT_EQ(app().screen, SCREEN_TITLE);
}

// On the play screen Space and Return throw while nothing is focused; a focused control takes
// them instead, and the throw stays for the Throw key.
TEST_F(Focusing, APressGoesToTheFocusedControlNotTheScreen) {
    app().setup_players[1].computer = 0;
    start_new_game(app());
    frame();
    key(SDLK_TAB);  // Throw, the first control
    key(SDLK_DOWN); // Save: Undo, between them, is disabled at the start
    ASSERT_EQ(app().table.game.roll, -1);
    key(SDLK_SPACE);
    EXPECT_EQ(app().table.game.roll, -1) << "Space pressed the focused control, not Throw";
    move_pointer(300, 300);
    key(SDLK_SPACE);
    EXPECT_GE(app().table.game.roll, 0) << "with the ring hidden, Space throws";
}

// The tutorial's rule sets and lessons open by keys as by clicks: Return on a tab opens that
// rule set's first lesson, on a lesson row that lesson.
TEST_F(Focusing, TheTutorialsRuleSetsAndLessonsOpenByKeys) {
    const std::vector<Box> order = tutorial_order();
    enter(Where::TUTORIAL);
    key(SDLK_TAB);
    key(SDLK_TAB); // the second rule set's tab
    EXPECT_EQ(ringed(order), 1);
    key(SDLK_RETURN);
    EXPECT_EQ(tutorial_state().lesson_variant, VARIANT_MASTERS);
    EXPECT_EQ(tutorial_state().lesson_index, 0);
    key(SDLK_TAB);
    key(SDLK_TAB);
    key(SDLK_TAB); // its second lesson: the third tab and the first lesson before it
    key(SDLK_SPACE);
    EXPECT_EQ(tutorial_state().lesson_variant, VARIANT_MASTERS);
    EXPECT_EQ(tutorial_state().lesson_index, 1);
    EXPECT_EQ(app().screen, SCREEN_TUTORIAL);
    EXPECT_EQ(app().table.game.roll, -1) << "Space pressed the lesson row, not Throw";
}

} // namespace
