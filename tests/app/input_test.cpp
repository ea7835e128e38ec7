// The frame's input, gathered from events pushed into SDL's queue the way the window would
// deliver them.

#include "app/app.h"
#include "board/board.h"
#include "core/settings.h"
#include "draw/button.h"
#include "draw/shapes.h"
#include "headless.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class InputTest : public Headless {
  protected:
    void key(SDL_Keycode code, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.windowID = SDL_GetWindowID(app->window);
        e.key.key = code;
        e.key.mod = mod;
        e.key.down = true;
        e.key.repeat = repeat;
        ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
    }
    void text(const char* t) {
        SDL_Event e{};
        e.type = SDL_EVENT_TEXT_INPUT;
        e.text.windowID = SDL_GetWindowID(app->window);
        e.text.text = t;
        ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
    }
    void button(bool down, Uint8 which, float x, float y) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
        e.button.windowID = SDL_GetWindowID(app->window);
        e.button.button = which;
        e.button.down = down;
        e.button.x = x;
        e.button.y = y;
        ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
    }
    void compose(const char* t, int start) {
        SDL_Event e{};
        e.type = SDL_EVENT_TEXT_EDITING;
        e.edit.windowID = SDL_GetWindowID(app->window);
        e.edit.text = t;
        e.edit.start = start;
        ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
    }
    void motion(float x, float y) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.windowID = SDL_GetWindowID(app->window);
        e.motion.x = x;
        e.motion.y = y;
        ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
    }
    void wheel(float amount) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_WHEEL;
        e.wheel.windowID = SDL_GetWindowID(app->window);
        e.wheel.y = amount;
        ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
    }
    std::string settings_file() {
        std::ifstream in(data.path / "settings.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void SetUp() override {
        Headless::SetUp();
        saved = g_settings;
        g_settings = SETTINGS_DEFAULTS;
    }
    void TearDown() override {
        g_settings = saved;
        Headless::TearDown();
    }
    Settings saved{};
};

TEST_F(InputTest, KeysFullScreenTogglesAndBackspaces) {
    // Return alone is a key; with either Alt it toggles full screen and is not a key.
    key(SDLK_RETURN);
    input_gather(*app);
    EXPECT_EQ(app->input.key, 13);

    key(SDLK_RETURN, SDL_KMOD_LALT);
    input_gather(*app);
    EXPECT_EQ(app->input.key, 0);
    EXPECT_EQ(g_settings.fullscreen, 1);
    EXPECT_NE(settings_file().find("fullscreen 1\n"), std::string::npos); // written at once
    // The window is hidden, so it stays windowed whatever the setting says.
    EXPECT_EQ(SDL_GetWindowFlags(app->window) & SDL_WINDOW_FULLSCREEN, 0u);

    key(SDLK_RETURN, SDL_KMOD_RALT);
    key(SDLK_F11);
    input_gather(*app);
    EXPECT_EQ(app->input.key, 0);
    EXPECT_EQ(g_settings.fullscreen, 1); // flipped twice
    EXPECT_NE(settings_file().find("fullscreen 1\n"), std::string::npos);

    // Backspaces are counted, repeats too, and never become the key; the last other key
    // of the frame wins.
    key(SDLK_A);
    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE, SDL_KMOD_NONE, true);
    key(SDLK_BACKSPACE);
    input_gather(*app);
    EXPECT_EQ(app->input.backspaces, 3);
    EXPECT_EQ(app->input.key, int(SDLK_A));

    key(SDLK_ESCAPE);
    key(SDLK_UP);
    input_gather(*app);
    EXPECT_EQ(app->input.key, int(SDLK_UP));
    EXPECT_EQ(app->input.backspaces, 0);

    input_gather(*app); // a frame without events resets the lot
    EXPECT_EQ(app->input.key, 0);
}

TEST_F(InputTest, HeldKeysActOnceBackspaceRepeats) {
    // Each full-screen key: one press and 29 repeats flip the setting once, not 30 times.
    const struct {
        SDL_Keycode code;
        SDL_Keymod mod;
        int after;
    } held[] = {{SDLK_F11, SDL_KMOD_NONE, 1}, {SDLK_RETURN, SDL_KMOD_LALT, 0}};
    for (const auto& h : held) {
        SCOPED_TRACE(h.code);
        key(h.code, h.mod);
        for (int i = 0; i < 29; ++i) key(h.code, h.mod, true);
        input_gather(*app);
        EXPECT_EQ(g_settings.fullscreen, h.after);
        EXPECT_EQ(app->input.key, 0); // nor does a repeat become the frame's key
        EXPECT_NE(settings_file().find("fullscreen " + std::to_string(h.after) + "\n"),
                  std::string::npos);
    }

    // Any other held key acts at its press alone: a repeat reaches the frame with its repeat
    // bit, so it is never pressed, whether it comes in the press's frame or a later one, and
    // does not replace the press's modifiers. Backspace edits text, so its repeats count.
    const struct {
        SDL_Keycode code;
        SDL_Keymod mod;
        int key_repeat, backspaces;
    } repeats[] = {
        {SDLK_ESCAPE, SDL_KMOD_NONE, 1, 0}, {SDLK_SPACE, SDL_KMOD_NONE, 1, 0},
        {SDLK_RETURN, SDL_KMOD_NONE, 1, 0}, {SDLK_TAB, SDL_KMOD_NONE, 1, 0},
        {SDLK_S, SDL_KMOD_LCTRL, 1, 0},     {SDLK_BACKSPACE, SDL_KMOD_NONE, 0, 1},
    };
    for (const auto& r : repeats) {
        SCOPED_TRACE(r.code);
        key(r.code, r.mod, true);
        input_gather(*app);
        EXPECT_FALSE(key_pressed(app->input, int(r.code))) << "a repeat is no press";
        EXPECT_EQ(app->input.key_repeat, r.key_repeat);
        EXPECT_EQ(app->input.backspaces, r.backspaces);
    }
    key(SDLK_Z, SDL_KMOD_RCTRL);
    key(SDLK_Z, SDL_KMOD_NONE, true);
    input_gather(*app);
    EXPECT_EQ(app->input.key, int(SDLK_Z));
    EXPECT_EQ(app->input.key_mod, int(SDL_KMOD_RCTRL));
    EXPECT_TRUE(key_pressed(app->input, SDLK_Z)) << "the press outlasts its repeat";
    // A press after a repeat in one frame is the frame's key.
    key(SDLK_A, SDL_KMOD_NONE, true);
    key(SDLK_ESCAPE);
    input_gather(*app);
    EXPECT_TRUE(key_pressed(app->input, SDLK_ESCAPE));
}

// A chord pressed and let go within one frame keeps its modifier: it is the key event's own,
// not the keyboard's state when the frame reads it.
TEST_F(InputTest, KeysKeepTheModifiersOfTheirOwnEvent) {
    SDL_SetModState(SDL_KMOD_NONE); // Ctrl already up by the time the frame runs
    key(SDLK_S, SDL_KMOD_LCTRL);
    input_gather(*app);
    EXPECT_EQ(app->input.key, int(SDLK_S));
    EXPECT_EQ(app->input.key_mod, int(SDL_KMOD_LCTRL));

    // A later plain key of the same frame brings its own (no) modifiers.
    key(SDLK_Z, SDL_KMOD_LCTRL);
    key(SDLK_A);
    input_gather(*app);
    EXPECT_EQ(app->input.key, int(SDLK_A));
    EXPECT_EQ(app->input.key_mod, 0);

    input_gather(*app);
    EXPECT_EQ(app->input.key_mod, 0);
}

// Full screen left or entered through the window manager: the setting follows the window, so
// the next F11 flips from where the window is. An event that matches the setting writes
// nothing.
TEST_F(InputTest, FullScreenSettingFollowsTheWindow) {
    const auto window_event = [&](SDL_EventType type) {
        SDL_Event e{};
        e.type = type;
        e.window.windowID = SDL_GetWindowID(app->window);
        ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
    };
    key(SDLK_F11);
    input_gather(*app);
    ASSERT_EQ(g_settings.fullscreen, 1);

    window_event(SDL_EVENT_WINDOW_LEAVE_FULLSCREEN);
    input_gather(*app);
    EXPECT_EQ(g_settings.fullscreen, 0);
    EXPECT_NE(settings_file().find("fullscreen 0\n"), std::string::npos);
    key(SDLK_F11);
    input_gather(*app);
    EXPECT_EQ(g_settings.fullscreen, 1) << "F11 after leaving goes back to full screen";

    std::filesystem::remove(data.path / "settings.txt");
    window_event(SDL_EVENT_WINDOW_ENTER_FULLSCREEN);
    input_gather(*app);
    EXPECT_EQ(g_settings.fullscreen, 1);
    EXPECT_FALSE(std::filesystem::exists(data.path / "settings.txt")) << "nothing changed";

    g_settings.fullscreen = 0;
    window_event(SDL_EVENT_WINDOW_ENTER_FULLSCREEN);
    window_event(SDL_EVENT_WINDOW_ENTER_FULLSCREEN);
    input_gather(*app);
    EXPECT_EQ(g_settings.fullscreen, 1);
    EXPECT_NE(settings_file().find("fullscreen 1\n"), std::string::npos);
    EXPECT_EQ(app->input.key, 0);
}

// The left button's press point: where it went down, kept while held and through the
// release's frame (so a control can tell the release ends its own press), then gone.
TEST_F(InputTest, PressPointLastsFromThePressThroughTheRelease) {
    button(true, SDL_BUTTON_LEFT, 100, 200);
    motion(400, 500);
    input_gather(*app);
    EXPECT_FLOAT_EQ(app->input.press_x, 100);
    EXPECT_FLOAT_EQ(app->input.press_y, 200);
    motion(600, 700);
    input_gather(*app);
    EXPECT_FLOAT_EQ(app->input.press_x, 100);
    button(false, SDL_BUTTON_LEFT, 610, 710);
    input_gather(*app);
    EXPECT_EQ(app->input.released, 1);
    EXPECT_FLOAT_EQ(app->input.press_x, 100);
    EXPECT_FLOAT_EQ(app->input.press_y, 200);
    input_gather(*app);
    EXPECT_FLOAT_EQ(app->input.press_x, POINTER_AWAY);
    EXPECT_FLOAT_EQ(app->input.press_y, POINTER_AWAY);

    // A quick click, both in one frame: its press point is the press's.
    button(true, SDL_BUTTON_LEFT, 30, 40);
    button(false, SDL_BUTTON_LEFT, 30, 40);
    input_gather(*app);
    EXPECT_FLOAT_EQ(app->input.press_x, 30);
    EXPECT_FLOAT_EQ(app->input.press_y, 40);
    // The right button's press is none of the left's.
    button(true, SDL_BUTTON_RIGHT, 70, 80);
    input_gather(*app);
    EXPECT_FLOAT_EQ(app->input.press_x, POINTER_AWAY);
}

TEST_F(InputTest, PointerOffTheWindowLightsNothing) {
    // Light to move with a throw of 2: its first waiting piece can enter.
    ASSERT_TRUE(game_setup(app->table.game, VARIANT_ROYAL, "", "", SIDE_LIGHT, "2"));
    game_throw(app->table.game);
    const BoardLayout layout = {30, 540, 1500, VARIANT_ROYAL};
    const BoardPoint slot = tray_point(SIDE_LIGHT, false, 0);
    constexpr float BX = 1600, BY = 900, BW = 200, BH = 60; // a button away from the board

    // The button's face colour as drawn this frame, at its centre below the label.
    auto face = [&] {
        SDL_SetRenderDrawColor(app->renderer, 0, 0, 0, 255);
        SDL_RenderClear(app->renderer);
        ::button(frame_of(*app), BX, BY, BW, BH, "Go", true);
        return pixel(int(BX + 8), int(BY + BH / 2));
    };

    motion(slot.x, slot.y);
    input_gather(*app);
    EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), 0);
    motion(BX + BW / 2, BY + BH / 2);
    input_gather(*app);
    EXPECT_EQ(face(), COLOUR_BUTTON_HOVER);

    // Leaving the window puts the pointer off the canvas: no button lit, no piece picked.
    SDL_Event leave{};
    leave.type = SDL_EVENT_WINDOW_MOUSE_LEAVE;
    leave.window.windowID = SDL_GetWindowID(app->window);
    ASSERT_TRUE(SDL_PushEvent(&leave)) << SDL_GetError();
    input_gather(*app);
    EXPECT_FLOAT_EQ(app->input.pointer_x, POINTER_AWAY);
    EXPECT_FLOAT_EQ(app->input.pointer_y, POINTER_AWAY);
    EXPECT_EQ(face(), COLOUR_BUTTON);
    EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), -1);
    input_gather(*app); // and it stays away while nothing moves
    EXPECT_EQ(face(), COLOUR_BUTTON);

    // Back in the window, the next motion puts it where it is.
    motion(slot.x, slot.y);
    input_gather(*app);
    EXPECT_EQ(piece_at_pointer(app->input, app->table.game, &layout), 0);
}

TEST_F(InputTest, TypedTextIsJoinedAndCutAt63Bytes) {
    text("Ab");
    text("cd");
    input_gather(*app);
    EXPECT_STREQ(app->input.text, "Abcd");

    const std::string long_text(70, 'x');
    text("abc");
    text(long_text.c_str());
    text("yz");
    input_gather(*app);
    EXPECT_EQ(std::string(app->input.text), "abc" + std::string(60, 'x'));

    // A character that does not fit whole is left out rather than split.
    const std::string almost(62, 'y');
    text(almost.c_str());
    text("\xC3\xA9"); // two bytes
    text("z");        // would fit, but comes after the cut
    input_gather(*app);
    EXPECT_EQ(std::string(app->input.text), almost);

    input_gather(*app);
    EXPECT_STREQ(app->input.text, "");
}

// An input method's composition outlives the frame: each one replaces the one before, whole
// characters kept, until typed text or the window's lost focus ends it.
TEST_F(InputTest, ACompositionLastsUntilTypedOrTheFocusGoes) {
    const std::string long_e = [] {
        std::string t;
        for (int i = 0; i < 70; ++i) t += "\xC3\xA9"; // 140 bytes
        return t;
    }();
    const struct {
        const char* text;
        int start;
        std::string composing;
        int caret;
    } cases[] = {
        {"ka", 1, "ka", 1},
        {"k\xC3\xA4", -1, "k\xC3\xA4", 2}, // no caret given: at its end
        {"ab", 9, "ab", 2},                // nor beyond it
        {long_e.c_str(), 70, long_e.substr(0, 126), 63},
        {"", 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        compose("earlier", 3);
        compose(c.text, c.start);
        input_gather(*app);
        EXPECT_EQ(std::string(app->input.composing), c.composing);
        EXPECT_EQ(app->input.composing_caret, c.caret);
        input_gather(*app);
        EXPECT_EQ(std::string(app->input.composing), c.composing) << "kept across frames";
    }

    compose("ka", 2);
    text("KA");
    input_gather(*app);
    EXPECT_STREQ(app->input.text, "KA");
    EXPECT_STREQ(app->input.composing, "") << "typed, it is composed no longer";

    compose("ka", 2);
    SDL_Event e{};
    e.type = SDL_EVENT_WINDOW_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(app->window);
    ASSERT_TRUE(SDL_PushEvent(&e));
    input_gather(*app);
    EXPECT_STREQ(app->input.composing, "");
}

TEST_F(InputTest, ButtonsWheelAndQuit) {
    // Press and release in one frame: a click, and the button is not held afterwards.
    button(true, SDL_BUTTON_LEFT, 100, 200);
    button(false, SDL_BUTTON_LEFT, 110, 210);
    input_gather(*app);
    EXPECT_EQ(app->input.pressed, 1);
    EXPECT_EQ(app->input.released, 1);
    EXPECT_EQ(app->input.held, 0);
    EXPECT_FLOAT_EQ(app->input.pointer_x, 110);
    EXPECT_FLOAT_EQ(app->input.pointer_y, 210);

    // Held lasts across frames until the release; the pointer stays where it was.
    button(true, SDL_BUTTON_LEFT, 300, 400);
    input_gather(*app);
    EXPECT_EQ(app->input.pressed, 1);
    EXPECT_EQ(app->input.held, 1);
    input_gather(*app);
    EXPECT_EQ(app->input.pressed, 0);
    EXPECT_EQ(app->input.released, 0);
    EXPECT_EQ(app->input.held, 1);
    EXPECT_FLOAT_EQ(app->input.pointer_x, 300);

    // Other buttons: only the right one's release counts, as a right click.
    button(true, SDL_BUTTON_RIGHT, 310, 410);
    button(false, SDL_BUTTON_RIGHT, 320, 420);
    button(false, SDL_BUTTON_MIDDLE, 330, 430);
    input_gather(*app);
    EXPECT_EQ(app->input.right_click, 1);
    EXPECT_EQ(app->input.pressed, 0);
    EXPECT_EQ(app->input.released, 0);
    EXPECT_EQ(app->input.held, 1);
    EXPECT_FLOAT_EQ(app->input.pointer_x, 330);

    wheel(1.5f);
    wheel(-0.5f);
    wheel(2.0f);
    input_gather(*app);
    EXPECT_FLOAT_EQ(app->input.wheel, 3.0f);
    EXPECT_EQ(app->input.right_click, 0);

    EXPECT_EQ(app->quit, 0);
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
    input_gather(*app);
    EXPECT_EQ(app->quit, 1);
}

TEST_F(InputTest, PointerIsConvertedToTheLetterboxedCanvas) {
    const struct {
        int window_w, window_h;
        float x, y; // window coordinates
        float canvas_x, canvas_y;
    } cases[] = {
        {1920, 1080, 480, 270, 480, 270}, // same size
        {960, 540, 480, 270, 960, 540},   // half size: doubled
        {1600, 1000, 800, 50, 960, 0},    // bars above and below, 50 each
        {1600, 1000, 1600, 950, 1920, 1080},
        {2000, 900, 200, 450, 0, 540}, // bars left and right, 200 each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window_w << "x" << c.window_h);
        resize(c.window_w, c.window_h);
        int w = 0, h = 0;
        SDL_GetWindowSize(app->window, &w, &h);
        ASSERT_EQ(w, c.window_w);
        ASSERT_EQ(h, c.window_h);
        motion(c.x, c.y);
        input_gather(*app);
        EXPECT_NEAR(app->input.pointer_x, c.canvas_x, 0.01f);
        EXPECT_NEAR(app->input.pointer_y, c.canvas_y, 0.01f);
    }
}

TEST(FramePacing, SleepsOnlyWhenVsyncIsNotHoldingTheLoop) {
    constexpr uint64_t MS = 1000000;
    constexpr uint64_t FRAME = 16666667;
    const struct {
        bool vsync;
        uint64_t elapsed_ns;
        float refresh_hz;
        uint64_t sleep_ns;
    } cases[] = {
        {false, 1 * MS, 60, FRAME - 1 * MS}, // no vsync: top up to a 60 Hz frame
        {false, 20 * MS, 60, 0},             // already slower than 60 Hz
        {true, FRAME, 60, 0},                // vsync doing its work
        {true, 7 * MS, 144, 0},              // a fast display, still synced
        {true, 1 * MS, 60, FRAME - 1 * MS},  // vsync claimed, but the frame came back at once
        {true, 3 * MS, 0, FRAME - 3 * MS},   // unknown refresh rate counts as 60 Hz
        {true, 10 * MS, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame_delay_ns(c.vsync, c.elapsed_ns, c.refresh_hz), c.sleep_ns)
            << c.vsync << " " << c.elapsed_ns << " " << c.refresh_hz;
}

} // namespace
