// A gamepad through SDL's virtual joystick, attached in the test, as the window would deliver
// it: the D-pad and the stick move the focus, A presses, B backs out, Start opens the game's
// menu, X throws whatever has the focus; a pad attached mid-run works at once, and detaching
// it changes nothing else. The mapping and the held direction's repeat are checked as tables.

#include "harness/virtual_pad.h"
#include "screens_fixture.h"

namespace {

class Gamepad : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The hidden window never has the keyboard focus, without which SDL drops a pad's
        // presses as meant for another program.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
    }
    void TearDown() override {
        detach();
        ScreensTest::TearDown();
    }
    void attach(Uint16 vendor = 0, Uint16 product = 0) {
        id = attach_virtual_pad(vendor, product);
        ASSERT_NE(id, 0u) << SDL_GetError();
        stick = SDL_OpenJoystick(id);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        pump();
        ASSERT_NE(SDL_GetGamepadFromID(id), nullptr) << "the frame opened the added pad";
    }
    void detach() {
        if (!id) return;
        SDL_CloseJoystick(stick);
        SDL_DetachVirtualJoystick(id);
        id = 0;
        stick = nullptr;
        pump();
    }
    // A frame as the loop makes it: the events gathered, then the screen; and the next, where
    // a moved focus shows.
    void pump() {
        input_gather(app());
        screen_frame(app());
        input_gather(app());
        screen_frame(app());
    }
    void tap(SDL_GamepadButton button) {
        EXPECT_TRUE(SDL_SetJoystickVirtualButton(stick, button, true)) << SDL_GetError();
        pump();
        SDL_SetJoystickVirtualButton(stick, button, false);
        pump();
    }
    SDL_JoystickID id = 0;
    SDL_Joystick* stick = nullptr;
};

bool ringed_left_of(const Drawn& drawn, float x, float y) {
    return drawn.at(int(x - 8), int(y)) == COLOUR_FOCUS;
}

TEST_F(Gamepad, PadAttachedMidRunWalksTheMenusAndPlays) {
    app().setup_players[1].computer = 0;
    app().screen = SCREEN_TITLE;
    frame();
    attach();                          // plugged in while the title shows
    tap(SDL_GAMEPAD_BUTTON_DPAD_DOWN); // shows the focus on New game
    tap(SDL_GAMEPAD_BUTTON_DPAD_DOWN); // Tutorial
    {
        const Drawn drawn(app().renderer);
        EXPECT_TRUE(ringed_left_of(drawn, 1395, 312 + 37));
        EXPECT_FALSE(ringed_left_of(drawn, 1395, 220 + 37));
    }
    // The left stick leans up, and back to the middle: one step.
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_LEFTY, -32767);
    pump();
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_LEFTY, 0);
    pump();
    EXPECT_TRUE(ringed_left_of(Drawn(app().renderer), 1395, 220 + 37));
    tap(SDL_GAMEPAD_BUTTON_EAST); // B on the title: nothing to back out of, and no quit
    EXPECT_EQ(app().quit, 0);
    EXPECT_EQ(app().screen, SCREEN_TITLE);
    tap(SDL_GAMEPAD_BUTTON_SOUTH);
    ASSERT_EQ(app().screen, SCREEN_SETUP);
    tap(SDL_GAMEPAD_BUTTON_EAST); // B backs out as Escape does
    ASSERT_EQ(app().screen, SCREEN_TITLE);
    tap(SDL_GAMEPAD_BUTTON_SOUTH); // A: shows the focus on New game
    tap(SDL_GAMEPAD_BUTTON_SOUTH);
    ASSERT_EQ(app().screen, SCREEN_SETUP);
    tap(SDL_GAMEPAD_BUTTON_START); // Start presses off the play screen: shows Start game
    tap(SDL_GAMEPAD_BUTTON_SOUTH);
    ASSERT_EQ(app().screen, SCREEN_PLAY);

    // X throws even while the focus is on another control (Save), which it leaves alone.
    tap(SDL_GAMEPAD_BUTTON_DPAD_DOWN); // Throw
    tap(SDL_GAMEPAD_BUTTON_DPAD_DOWN); // Save
    tap(SDL_GAMEPAD_BUTTON_WEST);
    EXPECT_GE(app().table.game.roll, 0);
    for (const auto& file : folder()) EXPECT_NE(file.first.rfind("save-", 0), 0u) << file.first;
    tap(SDL_GAMEPAD_BUTTON_START);
    EXPECT_EQ(app().play.menu_open, 1);
    tap(SDL_GAMEPAD_BUTTON_EAST);
    EXPECT_EQ(app().play.menu_open, 0);

    // Unplugged mid-game: the game, its screen and the keys go on as they were.
    const Game game = app().table.game;
    detach();
    EXPECT_EQ(app().screen, SCREEN_PLAY);
    EXPECT_EQ(app().play.menu_open, 0);
    EXPECT_EQ(app().table.game.moves_played, game.moves_played);
    EXPECT_EQ(app().table.game.roll, game.roll);
    EXPECT_EQ(app().quit, 0);
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = SDLK_ESCAPE;
    e.key.down = true;
    SDL_PushEvent(&e);
    pump();
    EXPECT_EQ(app().play.menu_open, 1);
}

// In a game the D-pad's left and right ring the pieces as the arrows do, and A plays the
// ringed one.
TEST_F(Gamepad, DPadRingsAPieceAndAPlaysIt) {
    ASSERT_TRUE(game_setup(app().table.game, VARIANT_ROYAL, "4", "", SIDE_LIGHT, "2"));
    app().table.players[0] = {"Ann", 0, 1, 0};
    app().table.players[1] = {"Bel", 0, 2, 3};
    resume_play(app());
    frame();
    attach();
    tap(SDL_GAMEPAD_BUTTON_WEST); // X throws
    ASSERT_EQ(app().table.game.roll, 2);
    app().now += SETTLE_MS;
    pump();
    tap(SDL_GAMEPAD_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(app().play.hover_from, 0); // the waiting pile, first along the path
    tap(SDL_GAMEPAD_BUTTON_DPAD_LEFT);
    EXPECT_EQ(app().play.hover_from, 4);
    tap(SDL_GAMEPAD_BUTTON_SOUTH);
    ASSERT_EQ(app().table.game.moves_played, 1);
    EXPECT_EQ(app().table.game.last_move.from, 4);
}

// Held down, the D-pad walks on by itself after its delay; let go, it stops. Only "at least
// one repeat" is asked of the wall clock, so a slow machine passes too.
TEST_F(Gamepad, AHeldDPadWalksOnUntilLetGo) {
    app().screen = SCREEN_SETUP; // eighteen places: the walk does not come round in the test
    frame();
    attach();
    tap(SDL_GAMEPAD_BUTTON_DPAD_DOWN); // shows the focus on Start game
    const int first = app().focus.focused;
    const auto moved = [&] {
        const int n = app().focus.count;
        return ((app().focus.focused - first) % n + n) % n;
    };
    SDL_SetJoystickVirtualButton(stick, SDL_GAMEPAD_BUTTON_DPAD_DOWN, true);
    pump();
    EXPECT_EQ(moved(), 1);
    const uint64_t until = SDL_GetTicks() + PAD_REPEAT_DELAY_MS + 2 * PAD_REPEAT_MS;
    while (SDL_GetTicks() < until) {
        SDL_Delay(10);
        pump();
    }
    EXPECT_GE(moved(), 2) << "the held direction repeated";
    SDL_SetJoystickVirtualButton(stick, SDL_GAMEPAD_BUTTON_DPAD_DOWN, false);
    pump();
    const int stopped = moved();
    SDL_Delay(PAD_REPEAT_DELAY_MS + PAD_REPEAT_MS);
    pump();
    EXPECT_EQ(moved(), stopped);
    EXPECT_EQ(app().screen, SCREEN_SETUP) << "repeats never press";
    EXPECT_EQ(app().name_edit, 0);
}

// The settings' hint line names the keys, and after a pad's press that pad's buttons by the
// labels on them, until a key, the pointer or the pad's unplugging hands it back to the keys.
TEST_F(Gamepad, TheSettingsNameThePadsButtonsWhileItIsInUse) {
    const struct {
        const char* pad;
        Uint16 vendor, product;
        const char* choose;
        const char* back;
    } cases[] = {
        {"a pad of no known make", 0, 0, "A: choose", "B: back"},
        {"a PlayStation 4 pad", 0x054C, 0x05C4, "Cross: choose", "Circle: back"},
        {"a Nintendo Switch Pro pad", 0x057E, 0x2009, "B: choose", "A: back"},
    };
    const auto line = [&] {
        char text[160];
        hint_line(app(), SCREEN_SETTINGS, text, sizeof text);
        return std::string(text);
    };
    const auto hint = [&](const Drawn& d, const Drawn& other) {
        return d.differing(other, 560, 1052, 800, 20); // below Done's ring
    };
    app().screen = SCREEN_SETTINGS;
    app().back_screen = SCREEN_TITLE;
    frame();
    const Drawn keys(app().renderer);
    EXPECT_NE(line().find("Return: choose"), std::string::npos) << line();
    EXPECT_NE(line().find("Esc: back"), std::string::npos) << line();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pad);
        attach(c.vendor, c.product);
        EXPECT_NE(line().find("Return: choose"), std::string::npos) << "plugged in, unused";
        tap(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
        EXPECT_NE(line().find(c.choose), std::string::npos) << line();
        EXPECT_NE(line().find(c.back), std::string::npos) << line();
        EXPECT_EQ(line().find("Return"), std::string::npos) << line();
        const Drawn pad(app().renderer);
        EXPECT_GT(hint(pad, keys), 100) << "the line drawn anew";
        if (c.vendor == 0x054C) shot("settings-pad-hint.png");

        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = SDLK_UP;
        e.key.down = true;
        SDL_PushEvent(&e);
        pump();
        EXPECT_NE(line().find("Return: choose"), std::string::npos) << "after a key: " << line();
        EXPECT_EQ(hint(Drawn(app().renderer), keys), 0);

        tap(SDL_GAMEPAD_BUTTON_DPAD_UP);
        EXPECT_NE(line().find(c.choose), std::string::npos) << line();
        e = {};
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.x = app().input.pointer_x + 10; // a motion the pointer makes
        e.motion.y = 300;
        SDL_PushEvent(&e);
        pump();
        EXPECT_NE(line().find("Return: choose"), std::string::npos) << "after the pointer";

        tap(SDL_GAMEPAD_BUTTON_DPAD_UP);
        detach();
        EXPECT_NE(line().find("Return: choose"), std::string::npos) << "unplugged: " << line();
        EXPECT_EQ(hint(Drawn(app().renderer), keys), 0);
    }
    EXPECT_EQ(app().screen, SCREEN_SETTINGS);

    // The setup's line too, with its own parts.
    app().screen = SCREEN_SETUP;
    frame();
    char text[160];
    hint_line(app(), SCREEN_SETUP, text, sizeof text);
    EXPECT_STREQ(text, "Tab, arrows: move     Return: choose     Esc: back");
    attach();
    tap(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
    hint_line(app(), SCREEN_SETUP, text, sizeof text);
    EXPECT_STREQ(text, "D-pad: move     A: choose     B: back");
    shot("setup-pad-hint.png");
}

TEST_F(Gamepad, ButtonsStandForTheKeysOfEachScreen) {
    const struct {
        SDL_GamepadButton button;
        int screen;
        int key;
    } cases[] = {
        {SDL_GAMEPAD_BUTTON_DPAD_UP, SCREEN_SETUP, SDLK_UP},
        {SDL_GAMEPAD_BUTTON_DPAD_DOWN, SCREEN_PLAY, SDLK_DOWN},
        {SDL_GAMEPAD_BUTTON_DPAD_LEFT, SCREEN_SETTINGS, SDLK_LEFT},
        {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, SCREEN_SETTINGS, SDLK_RIGHT},
        {SDL_GAMEPAD_BUTTON_SOUTH, SCREEN_TITLE, SDLK_RETURN},
        {SDL_GAMEPAD_BUTTON_EAST, SCREEN_SETUP, SDLK_ESCAPE},
        {SDL_GAMEPAD_BUTTON_EAST, SCREEN_PLAY, SDLK_ESCAPE},
        {SDL_GAMEPAD_BUTTON_EAST, SCREEN_TITLE, 0}, // Escape would quit
        {SDL_GAMEPAD_BUTTON_START, SCREEN_PLAY, SDLK_ESCAPE},
        {SDL_GAMEPAD_BUTTON_START, SCREEN_TITLE, SDLK_RETURN},
        {SDL_GAMEPAD_BUTTON_WEST, SCREEN_PLAY, SDLK_SPACE},
        {SDL_GAMEPAD_BUTTON_NORTH, SCREEN_PLAY, SDLK_H},
        {SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, SCREEN_PLAY, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pad_button_key(c.button, c.screen), c.key) << c.button << " on " << c.screen;
}

TEST_F(Gamepad, AHeldDirectionRepeatsAfterADelayThenSteadily) {
    const struct {
        uint64_t now, next;
    } cases[] = {
        {1000, 1400}, {1399, 1400}, {1400, 1520}, {1519, 1520}, {1520, 1640}, {2000, 2120},
    };
    for (const auto& c : cases) EXPECT_EQ(pad_next_repeat(1000, c.now), c.next) << c.now;
}

} // namespace
