// Buttons and option rows drawn on a hidden canvas: faces by state, the label's size and
// place, one click per frame, and the option row's segments and selection frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/app.h"
#include "app/sound.h"
#include "board/canvas.h"
#include "draw/button.h"
#include "draw/text.h"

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
        canvas->clear(BACKGROUND);
    }
    void point(float x, float y, bool click) {
        app->input.pointer_x = x;
        app->input.pointer_y = y;
        app->input.released = click ? 1 : 0;
        // A quick click: pressed where it is released.
        app->input.press_x = x;
        app->input.press_y = y;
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
        button(*app, 100, y, 400, cases[i].h, "HHHH", true);
        const auto [first, last] = label_rows(100, y, 400, cases[i].h);
        ASSERT_GE(first, 0) << "no label drawn at height " << cases[i].h;
        heights[i] = last - first + 1;
        EXPECT_NEAR((first + last + 1) / 2.0f, y + cases[i].h / 2, 2.5f) << cases[i].h;
    }
    EXPECT_GT(heights[1], heights[0]); // 2.4 against 2.0
    EXPECT_EQ(heights[1], heights[2]);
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
        EXPECT_FALSE(button(*app, x, y, w, h, "Go", k.enabled));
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
    EXPECT_FALSE(button(*app, 100, 100, 200, 100, "Off", false));
    EXPECT_EQ(app->input.released, 1);
    EXPECT_EQ(sound_next_track(), track);
    // Two overlapping buttons: the one drawn first takes the click.
    EXPECT_TRUE(button(*app, 100, 100, 200, 100, "First", true));
    EXPECT_EQ(app->input.released, 0);
    EXPECT_FALSE(button(*app, 120, 120, 200, 100, "Second", true));
    if (audible) {
        EXPECT_EQ(sound_next_track(), (track + 1) % SOUND_TRACKS);
    }
    // A click beside the button is no press and is left alone.
    point(99, 150, true);
    EXPECT_FALSE(button(*app, 100, 100, 200, 100, "First", true));
    EXPECT_EQ(app->input.released, 1);
}

TEST_F(Controls, OptionRowSegments) {
    EXPECT_FLOAT_EQ(option_segment_width(700, 10), 61);
    EXPECT_FLOAT_EQ(option_segment_width(260, 2), 125);
    const char* labels[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const float x = 100, y = 500, h = 56;
    int selected = 2;
    point(0, 0, false);
    EXPECT_FALSE(option_row(*app, x, y, 700, h, labels, 10, &selected, true));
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
    EXPECT_TRUE(option_row(*app, x, y, 700, h, labels, 10, &selected, true));
    EXPECT_EQ(selected, 7);
    EXPECT_EQ(app->input.released, 0);
    point(x + 71 * 7 + 30, y + 20, true);
    const int track = sound_next_track();
    EXPECT_FALSE(option_row(*app, x, y, 700, h, labels, 10, &selected, true));
    EXPECT_EQ(selected, 7);
    EXPECT_EQ(app->input.released, 0);
    if (sound_clip_loaded(SOUND_CLICK)) {
        EXPECT_EQ(sound_next_track(), (track + 1) % SOUND_TRACKS); // it still clicks
    }

    // Disabled: no change, the click stays, and the frame turns to the frame colour.
    canvas->clear(BACKGROUND);
    point(x + 30, y + 20, true);
    EXPECT_FALSE(option_row(*app, x, y, 700, h, labels, 10, &selected, false));
    EXPECT_EQ(selected, 7);
    EXPECT_EQ(app->input.released, 1);
    EXPECT_TRUE(near_colour(at(x + 71 * 7 - 2, y + h / 2), COLOUR_FRAME, 2));

    // No options: nothing drawn, nothing changed.
    canvas->clear(BACKGROUND);
    EXPECT_FALSE(option_row(*app, x, y, 700, h, labels, 0, &selected, true));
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
        button(*app, 100, 100, 300, 90, "Normal", true);
        button(*app, 450, 100, 300, 90, "Hovered", true);
        button(*app, 800, 100, 300, 90, "Disabled", false);
        button(*app, 100, 240, 300, 56, "Small one", true);
        option_row(*app, 100, 360, 700, 56, looks, 4, &chosen, true);
        option_row(*app, 100, 460, 700, 56, looks, 4, &chosen, false);
        canvas->read();
        canvas->save(fonts ? "controls-fonts.png" : "controls.png");
        EXPECT_TRUE(near_colour(canvas->at(470, 110), COLOUR_BUTTON_HOVER, 2));
    }
    text_shutdown();
}
} // namespace
