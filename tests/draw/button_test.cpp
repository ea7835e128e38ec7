// Buttons and option rows drawn on a hidden canvas: faces by state, the label's size and
// place, one click per frame, and the option row's segments and selection frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/app.h"
#include "board/canvas.h"
#include "draw/button.h"
#include "draw/text.h"
#include "sound/sound.h"

namespace {
constexpr Rgba BACKGROUND = 0xFF221616;
constexpr Rgba DISABLED_FACE = 0xFF3C2826;

class Controls : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        canvas = new TestCanvas;
        ASSERT_TRUE(canvas->open()) << SDL_GetError();
        const std::string root = test_asset_root();
        if (!root.empty()) sound_open(root.c_str());
    }
    static void TearDownTestSuite() {
        sound_close();
        canvas->close();
        delete canvas;
        SDL_Quit();
    }
    void SetUp() override {
        app = std::make_unique<App>();
        std::memset(app.get(), 0, sizeof(App));
        app->renderer = canvas->renderer;
        frame = frame_of(*app);
        canvas->clear(BACKGROUND);
    }
    void point(float x, float y, bool click) {
        app->input.pointer_x = x;
        app->input.pointer_y = y;
        app->input.released = click ? 1 : 0;
        // A quick click: pressed where it is released, within the frame.
        app->input.press_x = x;
        app->input.press_y = y;
        app->input.pressed = click ? 1 : 0;
        app->input.active = 0;
    }
    Rgba at(float x, float y) {
        canvas->read();
        return canvas->at(x, y);
    }
    // Rows of the rectangle holding label-coloured pixels: first and last.
    std::pair<int, int> label_rows(float x, float y, float w, float h) {
        canvas->read();
        int first = -1, last = -1;
        for (int py = int(y); py < int(y + h); py++)
            for (int px = int(x); px < int(x + w); px++)
                if (near_colour(canvas->at(float(px), float(py)), COLOUR_TEXT, 40)) {
                    if (first < 0) first = py;
                    last = py;
                    break;
                }
        return {first, last};
    }

    static TestCanvas* canvas;
    std::unique_ptr<App> app;
    Frame frame{}; // the controls' view of app
};
TestCanvas* Controls::canvas = nullptr;

TEST_F(Controls, LabelScaleByHeightAndCentredOnTheButton) {
    EXPECT_FLOAT_EQ(button_label_scale(56), 2.0f);
    EXPECT_FLOAT_EQ(button_label_scale(59.9f), 2.0f);
    EXPECT_FLOAT_EQ(button_label_scale(60), 2.4f);
    EXPECT_FLOAT_EQ(button_label_scale(90), 2.4f);
    // Drawn, a taller label's middle stays on the button's middle.
    const struct { float h; } cases[] = {{56}, {60}, {90}};
    int heights[3] = {};
    for (int i = 0; i < 3; i++) {
        canvas->clear(BACKGROUND);
        const float y = 200;
        button(frame, 100, y, 400, cases[i].h, "HHHH", true);
        const auto [first, last] = label_rows(100, y, 400, cases[i].h);
        ASSERT_GE(first, 0) << "no label drawn at height " << cases[i].h;
        heights[i] = last - first + 1;
        EXPECT_NEAR((first + last + 1) / 2.0f, y + cases[i].h / 2, 2.5f) << cases[i].h;
    }
    EXPECT_GT(heights[1], heights[0]); // 2.4 against 2.0
    EXPECT_EQ(heights[1], heights[2]);
}

// A label wider than its face (a longer language's) is drawn smaller, on the face; one that
// fits keeps its size.
TEST_F(Controls, ALongLabelShrinksOntoItsFace) {
    const float x = 300, y = 300, w = 160, h = 56;
    int heights[2] = {};
    const char* labels[] = {"MENU", "MENU INICIAL DA PARTIDA"};
    for (int i = 0; i < 2; i++) {
        canvas->clear(BACKGROUND);
        button(frame, x, y, w, h, labels[i], true);
        EXPECT_EQ(label_rows(x - 60, y, 60, h).first, -1) << labels[i] << ": left of the face";
        EXPECT_EQ(label_rows(x + w, y, 60, h).first, -1) << labels[i] << ": right of the face";
        const auto [first, last] = label_rows(x, y, w, h);
        ASSERT_GE(first, 0) << labels[i];
        heights[i] = last - first + 1;
    }
    EXPECT_LT(heights[1], heights[0]); // the same capitals, smaller
}

TEST_F(Controls, FaceColoursAndEdgesOutside) {
    const float x = 300, y = 300, w = 200, h = 56;
    const struct {
        float px, py;
        bool enabled;
        Rgba face;
    } cases[] = {
        {x + 10, y + 10, true, COLOUR_BUTTON_HOVER},
        {x, y, true, COLOUR_BUTTON_HOVER}, // left and top edges are inside
        {x + w - 0.1f, y + h - 0.1f, true, COLOUR_BUTTON_HOVER},
        {x + w, y + 10, true, COLOUR_BUTTON},   // right edge is outside
        {x + 10, y + h, true, COLOUR_BUTTON},   // bottom edge is outside
        {x + 10, y + 10, false, DISABLED_FACE}, // disabled never hovers
    };
    for (const auto& k : cases) {
        canvas->clear(BACKGROUND);
        point(k.px, k.py, false);
        EXPECT_FALSE(button(frame, x, y, w, h, "Go", k.enabled));
        EXPECT_TRUE(near_colour(at(x + 14, y + h / 2), k.face, 2))
            << k.px << ", " << k.py << " enabled " << k.enabled;
    }
    // The shadow lies 3 below the face.
    const Rgba shadow = at(x + w / 2, y + h + 1);
    EXPECT_LT(rgba_red(shadow), rgba_red(BACKGROUND));
}

TEST_F(Controls, OneClickPressesOneEnabledButton) {
    const int track = sound_next_track();
    const bool audible = sound_clip_loaded(SOUND_CLICK);
    // Disabled: no press, the click stays for others, no sound.
    point(150, 150, true);
    EXPECT_FALSE(button(frame, 100, 100, 200, 100, "Off", false));
    EXPECT_EQ(app->input.released, 1);
    sound_play_asked(*app);
    EXPECT_EQ(sound_next_track(), track);
    // Two overlapping buttons: the one drawn first takes the click.
    EXPECT_TRUE(button(frame, 100, 100, 200, 100, "First", true));
    EXPECT_EQ(app->input.released, 0);
    EXPECT_FALSE(button(frame, 120, 120, 200, 100, "Second", true));
    sound_play_asked(*app); // one click asked for, heard once
    if (audible) {
        EXPECT_EQ(sound_next_track(), (track + 1) % SOUND_TRACKS);
    }
    // A click beside the button is no press and is left alone.
    point(99, 150, true);
    EXPECT_FALSE(button(frame, 100, 100, 200, 100, "First", true));
    EXPECT_EQ(app->input.released, 1);
}

// Hot under the pointer, active from a press on it: a button acts on a release only while it
// is both, and shows its pressed face, sunk onto its shadow, while held with the pointer on it.
TEST_F(Controls, PressAndReleaseMustBothBeOnTheButton) {
    const float x = 300, y = 300, w = 200, h = 56;
    constexpr float ON_X = 400, ON_Y = 320, OFF_X = 400, OFF_Y = 500;
    const struct {
        const char* what;
        float press_x, press_y, px, py;
        bool held, released, enabled;
        Rgba face;
        bool acts;
    } cases[] = {
        {"pressed and released on it", ON_X, ON_Y, ON_X, ON_Y, false, true, true,
         COLOUR_BUTTON_HOVER, true},
        {"pressed on it, released off", ON_X, ON_Y, OFF_X, OFF_Y, false, true, true, COLOUR_BUTTON,
         false},
        {"pressed off, released on it", OFF_X, OFF_Y, ON_X, ON_Y, false, true, true,
         COLOUR_BUTTON_HOVER, false},
        {"held on it", ON_X, ON_Y, ON_X, ON_Y, true, false, true, COLOUR_BUTTON_DOWN, false},
        {"held, slid off it", ON_X, ON_Y, OFF_X, OFF_Y, true, false, true, COLOUR_BUTTON, false},
        {"held, slid on from elsewhere", OFF_X, OFF_Y, ON_X, ON_Y, true, false, true,
         COLOUR_BUTTON_HOVER, false},
        {"disabled, pressed and released on it", ON_X, ON_Y, ON_X, ON_Y, false, true, false,
         DISABLED_FACE, false},
        {"disabled, held on it", ON_X, ON_Y, ON_X, ON_Y, true, false, false, DISABLED_FACE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->clear(BACKGROUND);
        app->input.pointer_x = c.px;
        app->input.pointer_y = c.py;
        // The press and what follows it in one frame: the control under the press point
        // claims it, whatever the pointer does next.
        app->input.press_x = c.press_x;
        app->input.press_y = c.press_y;
        app->input.pressed = 1;
        app->input.active = 0;
        app->input.held = c.held ? 1 : 0;
        app->input.released = c.released ? 1 : 0;
        EXPECT_EQ(button(frame, x, y, w, h, "Go", c.enabled), c.acts);
        EXPECT_EQ(app->input.released, c.released && !c.acts ? 1 : 0) << "kept for others";
        canvas->read();
        EXPECT_TRUE(near_colour(canvas->at(x + 14, y + h / 2), c.face, 2));
        // Pressed, the face lies on its shadow: its top row shows the background.
        const bool down = c.face == COLOUR_BUTTON_DOWN;
        EXPECT_EQ(near_colour(canvas->at(x + w / 2, y + 1), BACKGROUND, 2), down);
        EXPECT_EQ(near_colour(canvas->at(x + w / 2, y + h + 1), c.face, 2), down);
    }
}

// A press belongs to the control it began on, over the frames it is held: a control that
// appears under a press already made (a menu opened by a key while the button is held), or
// one that takes the place of the pressed one, is not pressed by its release.
TEST_F(Controls, APressBelongsToTheControlItBeganOn) {
    const float x = 300, y = 300, w = 200, h = 56;
    const struct {
        const char* what;
        const char* first; // drawn in the press's frame, or null for none
        bool acts;
    } cases[] = {
        {"pressed on it", "Go", true},
        {"pressed on nothing, drawn later", nullptr, false},
        {"pressed on another in its place", "Stop", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input_begin_frame(app->input);
        app->input.pointer_x = app->input.press_x = 400;
        app->input.pointer_y = app->input.press_y = 320;
        app->input.pressed = app->input.held = 1;
        if (c.first) {
            EXPECT_FALSE(button(frame, x, y, w, h, c.first, true));
        }
        input_begin_frame(app->input); // held: a frame without a release
        EXPECT_FALSE(button(frame, x, y, w, h, "Go", true));
        input_begin_frame(app->input);
        app->input.released = 1;
        app->input.held = 0;
        EXPECT_EQ(button(frame, x, y, w, h, "Go", true), c.acts);
    }
}

// A button partly outside its reach (a list's row half scrolled away) is pressed only on
// the part within it, and is drawn whole and enabled.
TEST_F(Controls, ButtonWithinReachIsPressedOnlyThere) {
    const float x = 300, y = 300, w = 200, h = 60;
    const SDL_FRect reach = {0, 330, 1920, 500}; // the button's upper half lies outside
    const struct {
        float press_y, py;
        bool acts;
        Rgba face;
    } cases[] = {
        {350, 350, true, COLOUR_BUTTON_HOVER},
        {310, 310, false, COLOUR_BUTTON}, // outside the reach: neither hot nor active
        {310, 350, false, COLOUR_BUTTON_HOVER},
        {350, 310, false, COLOUR_BUTTON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press_y);
        canvas->clear(BACKGROUND);
        app->input.pointer_x = app->input.press_x = 400;
        app->input.pointer_y = c.py;
        app->input.press_y = c.press_y;
        app->input.pressed = app->input.released = 1;
        app->input.active = 0;
        EXPECT_EQ(button_within(frame, x, y, w, h, "Go", true, reach), c.acts);
        EXPECT_TRUE(near_colour(at(x + 14, y + 8), c.face, 2));
    }
}

TEST_F(Controls, OptionRowSegments) {
    EXPECT_FLOAT_EQ(option_segment_width(700, 10), 61);
    EXPECT_FLOAT_EQ(option_segment_width(260, 2), 125);
    const char* labels[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const float x = 100, y = 500, h = 56;
    int selected = 2;
    point(0, 0, false);
    EXPECT_FALSE(option_row(frame, x, y, 700, h, labels, 10, &selected, true));
    canvas->read();
    // Segment i starts at x + 71 i; the gaps of 10 between show the selection frame around
    // the selected one only, and the background elsewhere.
    EXPECT_TRUE(near_colour(canvas->at(x + 71 * 2 + 3, y + 6), COLOUR_BUTTON, 2));
    EXPECT_TRUE(near_colour(canvas->at(x + 71 * 2 - 2, y + h / 2), COLOUR_HIGHLIGHT, 2));
    EXPECT_TRUE(near_colour(canvas->at(x + 71 * 2 + 61 + 2, y + h / 2), COLOUR_HIGHLIGHT, 2));
    EXPECT_TRUE(near_colour(canvas->at(x + 71 * 5 - 5, y + h / 2), BACKGROUND, 2));
    EXPECT_TRUE(
        near_colour(canvas->at(x + 71 * 9 + 60, y + h / 2), COLOUR_BUTTON, 2)); // last ends at 800
    EXPECT_TRUE(near_colour(canvas->at(x + 700 + 1, y + 6), BACKGROUND, 2));

    // A click on segment 7 selects it; on the selected one it is taken but changes nothing.
    point(x + 71 * 7 + 30, y + 20, true);
    EXPECT_TRUE(option_row(frame, x, y, 700, h, labels, 10, &selected, true));
    EXPECT_EQ(selected, 7);
    EXPECT_EQ(app->input.released, 0);
    point(x + 71 * 7 + 30, y + 20, true);
    const int track = sound_next_track();
    EXPECT_FALSE(option_row(frame, x, y, 700, h, labels, 10, &selected, true));
    EXPECT_EQ(selected, 7);
    EXPECT_EQ(app->input.released, 0);
    sound_play_asked(*app);
    if (sound_clip_loaded(SOUND_CLICK)) {
        EXPECT_EQ(sound_next_track(), (track + 1) % SOUND_TRACKS); // it still clicks
    }

    // Disabled: no change, the click stays, and the frame turns to the frame colour.
    canvas->clear(BACKGROUND);
    point(x + 30, y + 20, true);
    EXPECT_FALSE(option_row(frame, x, y, 700, h, labels, 10, &selected, false));
    EXPECT_EQ(selected, 7);
    EXPECT_EQ(app->input.released, 1);
    EXPECT_TRUE(near_colour(at(x + 71 * 7 - 2, y + h / 2), COLOUR_FRAME, 2));

    // No options: nothing drawn, nothing changed.
    canvas->clear(BACKGROUND);
    EXPECT_FALSE(option_row(frame, x, y, 700, h, labels, 0, &selected, true));
    EXPECT_TRUE(near_colour(at(x + 30, y + 20), BACKGROUND, 0));
    EXPECT_EQ(app->input.released, 1);
}

// A gallery of every state, saved for a person to look at: in the debug font, and in the
// program's own faces when the built fonts are there.
TEST_F(Controls, Gallery) {
    const char* looks[4] = {"Shell", "Gold", "Ivory", "Turquoise"};
    const std::string root = test_asset_root();
    for (int pass = 0; pass < 2; pass++) {
        const bool fonts = pass == 1;
        if (fonts && (root.empty() || !text_init(root.c_str()))) break;
        canvas->clear(BACKGROUND);
        int chosen = 1;
        point(560, 150, false);
        button(frame, 100, 100, 300, 90, "Normal", true);
        button(frame, 450, 100, 300, 90, "Hovered", true);
        button(frame, 800, 100, 300, 90, "Disabled", false);
        app->input.press_x = app->input.pointer_x = 1300;
        app->input.press_y = app->input.pointer_y = 150;
        app->input.held = app->input.pressed = 1;
        app->input.active = 0;
        button(frame, 1150, 100, 300, 90, "Pressed", true);
        app->input.held = 0;
        point(560, 150, false);
        button(frame, 100, 240, 300, 56, "Small one", true);
        option_row(frame, 100, 360, 700, 56, looks, 4, &chosen, true);
        option_row(frame, 100, 460, 700, 56, looks, 4, &chosen, false);
        canvas->read();
        canvas->save(fonts ? "controls-fonts.png" : "controls.png");
        EXPECT_TRUE(near_colour(canvas->at(470, 110), COLOUR_BUTTON_HOVER, 2));
        EXPECT_TRUE(near_colour(canvas->at(1170, 120), COLOUR_BUTTON_DOWN, 2));
    }
    text_shutdown();
}
} // namespace
