// Text: the sizing rules, the debug-font fallback, the texture cache and its eviction order,
// shortening, and what actually lands in the pixels, on hidden windows of two sizes.
//
// The fonts come from the build's assets folder (PELLANI_TEST_ASSETS); tests that need them
// skip when they were not downloaded. Set PELLANI_TEXT_PNG_DIR to keep the sample sheets.

#include "draw/text.h"
#include "harness/temp_dir.h"

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <SDL3_ttf/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/temp_dir.h"

namespace {

std::string assets_root() {
    const char* root = std::getenv("PELLANI_TEST_ASSETS");
    return root ? root : ".";
}

bool fonts_downloaded() {
    std::string path = assets_root() + "/assets/fonts/Nunito-Bold.ttf";
    return SDL_GetPathInfo(path.c_str(), nullptr);
}

// Log lines of the run, so the fallback messages can be checked.
std::vector<std::string> g_log;
void capture_log(void*, int, SDL_LogPriority, const char* message) {
    g_log.push_back(message);
}

// A hidden window of the given pixel size presenting the 1920x1080 canvas, as the game does.
class TextTest : public ::testing::Test {
  protected:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    void SetUp() override {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        g_log.clear();
        SDL_SetLogOutputFunction(capture_log, nullptr);
    }
    void TearDown() override {
        text_shutdown(); // before the renderer goes: the cache holds its textures
        close_window();
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        SDL_Quit();
    }
    void open_window(int w, int h) {
        close_window();
        ASSERT_TRUE(
            SDL_CreateWindowAndRenderer("text", w, h, SDL_WINDOW_HIDDEN, &window, &renderer))
            << SDL_GetError();
        SDL_SetRenderLogicalPresentation(renderer, 1920, 1080, SDL_LOGICAL_PRESENTATION_LETTERBOX);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        clear();
    }
    void close_window() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
    }
    void clear() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    bool init_with_fonts() { return text_init(assets_root().c_str()); }
    bool init_without_fonts() { return text_init("/nonexistent-pellani-assets"); }

    // The window's pixels, RGBA, row after row.
    std::vector<Uint8> pixels() {
        std::vector<Uint8> out;
        SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
        EXPECT_NE(shot, nullptr);
        if (!shot) return out;
        SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGBA32);
        SDL_DestroySurface(shot);
        for (int y = 0; y < rgba->h; ++y) {
            const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
            out.insert(out.end(), row, row + 4 * rgba->w);
        }
        SDL_DestroySurface(rgba);
        return out;
    }
    // The box of lit pixels in window pixels; empty (w 0) when nothing is lit.
    SDL_Rect lit_box() {
        SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
        EXPECT_NE(shot, nullptr);
        SDL_Rect box = {0, 0, 0, 0};
        if (!shot) return box;
        SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGBA32);
        SDL_DestroySurface(shot);
        int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
        for (int y = 0; y < rgba->h; ++y) {
            const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                const Uint8* p = row + 4 * x;
                if (p[0] > 40 || p[1] > 40 || p[2] > 40) {
                    x0 = SDL_min(x0, x);
                    x1 = SDL_max(x1, x);
                    y0 = SDL_min(y0, y);
                    y1 = SDL_max(y1, y);
                }
            }
        }
        SDL_DestroySurface(rgba);
        if (x1 >= 0) box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        return box;
    }
};

TEST(TextSizing, FaceAndPixelSizeAndSlot) {
    struct Case {
        float scale, out_scale;
        FontFace face;
        int pixel_size, slot;
    };
    const Case cases[] = {
        {2.4f, 1.0f, FONT_BODY, 26, 13},     // 26.4 + 0.5, truncated; opened at 26 px
        {2.5f, 1.0f, FONT_DISPLAY, 25, 12},  // 25 + 0.5; opened at 24 px
        {2.0f, 0.5f, FONT_BODY, 11, 5},      // half-height window
        {2.49f, 2.0f, FONT_BODY, 55, 27},    // just below the display face, on a 4K window
        {6.0f, 2.0f, FONT_DISPLAY, 120, 47}, // above 95 px: the largest slot
        {0.05f, 1.0f, FONT_BODY, 1, 1},      // 1 px and below: the smallest slot
        {0.0f, 1.0f, FONT_BODY, 0, 1},       {8.6f, 1.1f, FONT_DISPLAY, 95, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " os " << c.out_scale);
        EXPECT_EQ(text_face(c.scale), c.face);
        EXPECT_EQ(text_pixel_size(c.scale, c.out_scale), c.pixel_size);
        EXPECT_EQ(text_font_slot(c.pixel_size), c.slot);
    }
    EXPECT_EQ(text_font_slot(96), 47);
    EXPECT_EQ(text_font_slot(3), 1);
    EXPECT_FLOAT_EQ(text_line_height(2.0f), 26.0f);
}

TEST_F(TextTest, OutputScaleFollowsTheWindowHeightButNotBelowHalf) {
    struct Case {
        int w, h;
        float out_scale;
    };
    // A letterboxed window counts the height the canvas really gets.
    const Case cases[] = {{1920, 1080, 1.0f}, {960, 540, 0.5f},
                          {800, 400, 0.5f},   {2560, 1440, 1440 / 1080.0f},
                          {2560, 1080, 1.0f}, {1000, 1080, 562.5f / 1080.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        open_window(c.w, c.h);
        EXPECT_NEAR(text_output_scale(renderer), c.out_scale, 0.001f);
    }
    EXPECT_FLOAT_EQ(text_output_scale(nullptr), 1.0f);
}

TEST_F(TextTest, DebugFontWhenTheFontsAreMissing) {
    open_window(1920, 1080);
    EXPECT_FALSE(init_without_fonts());
    EXPECT_FALSE(text_fonts_available());
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_NE(g_log[0].find("cannot open /nonexistent-pellani-assets/assets/fonts/Nunito-Bold.ttf"),
              std::string::npos);
    EXPECT_NE(g_log[0].find("(using the debug font)"), std::string::npos);

    EXPECT_FLOAT_EQ(measure_text("Ship", 2.0f), 64.0f);
    EXPECT_FLOAT_EQ(measure_text("", 2.0f), 0.0f);

    // Glyphs 16 units square with the top-left corner at (x, y).
    draw_text(renderer, 100, 200, 2.0f, COLOUR_TEXT, "%s", "ABCD");
    SDL_Rect box = lit_box();
    EXPECT_GE(box.x, 100);
    EXPECT_LE(box.x + box.w, 164);
    EXPECT_GE(box.y, 200);
    EXPECT_LE(box.y + box.h, 216);
    EXPECT_GT(box.w, 48);
    EXPECT_GT(box.h, 10);

    clear();
    draw_text_centred(renderer, 960, 500, 2.0f, COLOUR_TEXT, "%s", "ABCD");
    box = lit_box();
    EXPECT_GE(box.x, 928);
    EXPECT_LE(box.x + box.w, 992);
    EXPECT_GT(box.w, 48);

    // The render scale the caller had is put back.
    float sx = 0, sy = 0;
    SDL_GetRenderScale(renderer, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 1.0f);
    EXPECT_FLOAT_EQ(sy, 1.0f);
}

TEST_F(TextTest, DebugFontMeasuresWhatItDraws) {
    open_window(1920, 1080);
    init_without_fonts();
    // One glyph per character, as SDL steps through the text: a byte that is not UTF-8
    // is a glyph of its own.
    const struct {
        const char* text;
        float width; // at scale 2
    } cases[] = {
        {"Ship", 64},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 48}, // three e-acutes, six bytes
        {"\xE6\x97\xA5\xE6\x9C\xAC", 32}, // two three-byte characters
        {"\xF0\x9F\x99\x82!", 32},        // four bytes and one
        {"a\xC3", 32},                    // a cut character still shows a glyph
        {"a\x80z", 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(measure_text(c.text, 2.0f), c.width);
        clear();
        draw_text(renderer, 100, 200, 2.0f, COLOUR_TEXT, "%s", c.text);
        const SDL_Rect box = lit_box();
        EXPECT_LE(box.x + box.w, 100 + int(c.width));
        EXPECT_GT(box.x + box.w, 100 + int(c.width) - 16); // the last glyph is there
    }

    // So an accented name is centred where it is drawn.
    clear();
    draw_text_centred(renderer, 960, 500, 2.0f, COLOUR_TEXT, "%s", "\xC3\xA9\xC3\xA9\xC3\xA9");
    const SDL_Rect box = lit_box();
    EXPECT_GE(box.x, 936);
    EXPECT_LE(box.x + box.w, 984);
    EXPECT_GT(box.x + box.w, 968);
}

TEST_F(TextTest, EmptyTextDrawsNothingWithEitherFont) {
    for (bool fonts : {false, true}) {
        SCOPED_TRACE(fonts ? "fonts" : "debug font");
        if (fonts && !fonts_downloaded()) continue;
        open_window(960, 540);
        if (fonts) {
            ASSERT_TRUE(init_with_fonts());
        } else {
            init_without_fonts();
        }
        std::uint64_t renders = text_render_count();
        draw_text(renderer, 100, 100, 2.4f, COLOUR_TEXT, "%s", "");
        draw_text_centred(renderer, 960, 300, 3.0f, COLOUR_TEXT, "%s", "");
        EXPECT_EQ(lit_box().w, 0);
        EXPECT_EQ(text_render_count(), renders);
        EXPECT_FLOAT_EQ(measure_text("", 2.4f), 0.0f);
        text_shutdown();
    }
}

TEST_F(TextTest, FontsDrawAtTheirMeasuredWidthCentredInTheLineBox) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    for (int height : {1080, 540}) {
        SCOPED_TRACE(height);
        open_window(height * 16 / 9, height);
        ASSERT_TRUE(init_with_fonts());
        EXPECT_TRUE(g_log.empty());
        float px = height / 1080.0f; // window pixels per canvas unit
        for (float scale : {2.0f, 2.4f, 3.0f, 6.0f}) {
            SCOPED_TRACE(scale);
            clear();
            const float x = 300, y = 400;
            draw_text(renderer, x, y, scale, COLOUR_TEXT, "Hold %d", 42);
            float width = measure_text("Hold 42", scale);
            SDL_Rect box = lit_box();
            ASSERT_GT(box.w, 0);
            // Ink lies within the measured advance (a pixel of slack for filtering)...
            EXPECT_GE(box.x, (x - 2) * px);
            EXPECT_LE(box.x + box.w, (x + width + 2) * px);
            EXPECT_GT(box.w, 0.8f * width * px);
            // ...and around the middle of the line box (capitals sit a little high).
            float middle = (box.y + box.h / 2.0f) / px;
            EXPECT_NEAR(middle, y + 4 * scale, 2.2f * scale);
            // Not the debug font: a proportional face is narrower than 8 units a letter.
            EXPECT_LT(width, 7 * 8 * scale);
        }
        text_shutdown();
    }
}

// The face a text is really set in, and at which size: the even size at or just below its
// pixel size, which follows the window's height.
TEST_F(TextTest, FacesAreOpenedAtTheEvenSizeAtOrBelowThePixelSize) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    struct Case {
        int window_h;
        float scale;
        const char* file;
        int opened_px;
    };
    const Case cases[] = {
        {1080, 2.4f, "Nunito-Bold.ttf", 26},      // 26.4 + 0.5 -> 26
        {1080, 2.5f, "Fredoka-SemiBold.ttf", 24}, // 25.5 -> 25, one below: 24
        {1080, 2.3f, "Nunito-Bold.ttf", 24},      // 25.3 + 0.5 -> 25, one below: 24
        {1080, 3.0f, "Fredoka-SemiBold.ttf", 30},
        {540, 2.0f, "Nunito-Bold.ttf", 10},      // 11 px on half the pixels
        {540, 4.0f, "Fredoka-SemiBold.ttf", 20}, // 20.5 -> 20
        {1440, 2.4f, "Nunito-Bold.ttf", 34},     // 35.2 + 0.5 -> 35, one below: 34
    };
    const char* sample = "Throw the four dice";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window_h << " px high, scale " << c.scale);
        open_window(c.window_h * 16 / 9, c.window_h);
        ASSERT_TRUE(init_with_fonts());
        draw_text(renderer, 10, 10, c.scale, COLOUR_TEXT, "%s",
                  sample); // the renderer to measure on
        float os = c.window_h / 1080.0f;
        std::string path = assets_root() + "/assets/fonts/" + c.file;
        float widths[2] = {0, 0}; // at the expected size and one pixel above
        for (int i = 0; i < 2; ++i) {
            TTF_Font* font = TTF_OpenFont(path.c_str(), float(c.opened_px + i));
            ASSERT_NE(font, nullptr) << SDL_GetError();
            int w = 0, h = 0;
            EXPECT_TRUE(TTF_GetStringSize(font, sample, 0, &w, &h));
            widths[i] = float(w) / os;
            TTF_CloseFont(font);
        }
        ASSERT_NE(widths[0], widths[1]); // the sample tells the sizes apart
        EXPECT_FLOAT_EQ(measure_text(sample, c.scale), widths[0]);
        text_shutdown();
    }
}

TEST_F(TextTest, CacheRendersEachTextOnceAndEvictsTheLeastRecentlyDrawn) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    open_window(960, 540);
    ASSERT_TRUE(init_with_fonts());
    std::uint64_t start = text_render_count();
    draw_text(renderer, 10, 10, 2.0f, COLOUR_TEXT, "%s", "again");
    draw_text(renderer, 10, 10, 2.0f, COLOUR_TEXT_DIM, "%s", "again"); // colour is no key
    EXPECT_EQ(text_render_count(), start + 1);
    draw_text(renderer, 10, 10, 2.6f, COLOUR_TEXT, "%s", "again"); // other face and size
    EXPECT_EQ(text_render_count(), start + 2);
    EXPECT_TRUE(text_cached("again", 2.0f));
    EXPECT_TRUE(text_cached("again", 2.6f));
    EXPECT_FALSE(text_cached("again", 2.2f));
    text_shutdown();

    // Fill all 1024 entries, touch the first again, then one more text: the second goes.
    ASSERT_TRUE(init_with_fonts());
    for (int i = 0; i < 1024; ++i) draw_text(renderer, 10, 10, 1.0f, COLOUR_TEXT, "t%d", i);
    draw_text(renderer, 10, 10, 1.0f, COLOUR_TEXT, "t%d", 0);
    std::uint64_t before = text_render_count();
    draw_text(renderer, 10, 10, 1.0f, COLOUR_TEXT, "t%d", 1024);
    EXPECT_EQ(text_render_count(), before + 1);
    EXPECT_TRUE(text_cached("t0", 1.0f));
    EXPECT_FALSE(text_cached("t1", 1.0f));
    EXPECT_TRUE(text_cached("t2", 1.0f));
    EXPECT_TRUE(text_cached("t1024", 1.0f));
    // A text drawn in turn after 1024 others is rendered again.
    for (int i = 2; i <= 1025; ++i) draw_text(renderer, 10, 10, 1.0f, COLOUR_TEXT, "t%d", i);
    EXPECT_FALSE(text_cached("t0", 1.0f));
    EXPECT_TRUE(text_cached("t1025", 1.0f));

    // Shutdown empties everything and falls back to the debug font.
    text_shutdown();
    EXPECT_FALSE(text_fonts_available());
    EXPECT_FALSE(text_cached("t1025", 1.0f));
    EXPECT_FLOAT_EQ(measure_text("Ship", 2.0f), 64.0f);
}

TEST_F(TextTest, MissingDisplayFaceFallsBackToBodySilently) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    const TempDir temp;
    ASSERT_FALSE(temp.path.empty());
    std::string root = temp.str(), fonts = root + "/assets/fonts";
    ASSERT_TRUE(SDL_CreateDirectory(fonts.c_str()));
    size_t size = 0;
    void* body = SDL_LoadFile((assets_root() + "/assets/fonts/Nunito-Bold.ttf").c_str(), &size);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(SDL_SaveFile((fonts + "/Nunito-Bold.ttf").c_str(), body, size));
    SDL_free(body);

    open_window(1920, 1080);
    ASSERT_TRUE(text_init(root.c_str()));
    std::uint64_t renders = text_render_count();
    draw_text(renderer, 100, 100, 4.0f, COLOUR_TEXT, "%s", "Title");
    EXPECT_EQ(text_render_count(), renders + 1);
    EXPECT_TRUE(text_cached("Title", 4.0f));
    EXPECT_LT(measure_text("Title", 4.0f), 5 * 8 * 4.0f); // a real face, not the debug font
    EXPECT_GT(lit_box().w, 0);
    EXPECT_TRUE(g_log.empty());
    text_shutdown();
}

// A font path too long for its buffer is not opened cut: here the cut one names a real
// font file of another name, which must not stand in for the face. The debug font instead.
TEST_F(TextTest, AFontPathThatDoesNotFitIsNotOpenedCut) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    TempDir dir;
    const std::string kept = "/assets/fonts/Nunito-Bold"; // of ".../Nunito-Bold.ttf"
    const size_t path_bytes = 1099;                       // the longest font path kept
    const std::string root = dir.long_path(path_bytes - kept.size());
    ASSERT_TRUE(std::filesystem::create_directories(root + "/assets/fonts"));
    std::filesystem::copy_file(assets_root() + "/assets/fonts/Nunito-Bold.ttf", root + kept);
    ASSERT_EQ((root + kept).size(), path_bytes);

    open_window(1920, 1080);
    EXPECT_FALSE(text_init(root.c_str()));
    EXPECT_FALSE(text_fonts_available());
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_NE(g_log[0].find("longer than 1099 bytes (using the debug font)"), std::string::npos)
        << g_log[0];
    EXPECT_FLOAT_EQ(measure_text("Ship", 2.0f), 64.0f);
}

TEST_F(TextTest, FitTextShortensWithDotsAndKeepsFourResults) {
    open_window(1920, 1080);
    init_without_fonts(); // debug widths: 8 units a byte at scale 1
    struct Case {
        const char* text;
        float max_width;
        const char* expected; // nullptr: the text itself, the same pointer
    };
    const char* long_text = "Hello world";
    const Case cases[] = {
        {long_text, 88, nullptr},      // exactly fits
        {long_text, 87, "Hello w..."}, // 10 bytes, 80 units
        {long_text, 32, "H..."},
        {long_text, 31, ""},            // not even one letter
        {"", 0, nullptr},               // empty fits anything not negative
        {"Zo\xC3\xABlle", 48, nullptr}, // six characters, 48 units, though seven bytes
        {"Zo\xC3\xABlle", 47, "Zo..."}, // no cut inside the two bytes of the e-diaeresis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in " << c.max_width);
        const char* got = fit_text(c.text, 1.0f, c.max_width);
        if (c.expected) {
            EXPECT_STREQ(got, c.expected);
            EXPECT_NE(got, c.text);
        } else {
            EXPECT_EQ(got, c.text);
        }
    }

    // Four shortened texts stay valid side by side; the fifth reuses the first buffer.
    const char* a = fit_text("aaaaaaaaaa", 1.0f, 40);
    const char* b = fit_text("bbbbbbbbbb", 1.0f, 40);
    const char* c = fit_text("cccccccccc", 1.0f, 40);
    const char* d = fit_text("dddddddddd", 1.0f, 40);
    EXPECT_STREQ(a, "aa...");
    EXPECT_STREQ(b, "bb...");
    EXPECT_STREQ(c, "cc...");
    EXPECT_STREQ(d, "dd...");
    const char* e = fit_text("eeeeeeeeee", 1.0f, 40);
    EXPECT_EQ(e, a);
    EXPECT_STREQ(a, "ee...");

    // Very long texts are cut from at most 250 bytes.
    std::string huge(600, 'x');
    const char* cut = fit_text(huge.c_str(), 0.1f, 300); // 480 whole, 202.4 cut
    EXPECT_EQ(std::string(cut), std::string(250, 'x') + "...");
}

TEST_F(TextTest, FitTextWithTheFonts) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    open_window(1920, 1080);
    ASSERT_TRUE(init_with_fonts());
    const char* name = "Nebuchadnezzar the Second";
    float full = measure_text(name, 2.4f);
    EXPECT_EQ(fit_text(name, 2.4f, full), name);
    const char* cut = fit_text(name, 2.4f, full / 2);
    ASSERT_GT(SDL_strlen(cut), 3u);
    EXPECT_STREQ(cut + SDL_strlen(cut) - 3, "...");
    EXPECT_LE(measure_text(cut, 2.4f), full / 2);
    EXPECT_STREQ(fit_text(name, 2.4f, 5), "");
}

// A heading too long for its room is drawn smaller, not cut; one that fits keeps its size.
TEST_F(TextTest, FitScaleShrinksALongHeadingToItsRoom) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    open_window(1920, 1080);
    ASSERT_TRUE(init_with_fonts());
    struct Case {
        const char* text;
        float scale, room;
    };
    const Case cases[] = {
        {"Settings", 6.0f, 300},
        {"Einstellungen", 6.0f, 300},
        {"Configuraci\xC3\xB3n", 6.0f, 300},
        {"Param\xC3\xA8tres", 6.0f, 200},
        {"Nebuchadnezzar the Second", 2.4f, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const float full = measure_text(c.text, c.scale);
        const float scale = fit_scale(c.text, c.scale, c.room);
        EXPECT_LE(measure_text(c.text, scale), c.room);
        if (full <= c.room) {
            EXPECT_EQ(scale, c.scale);
        } else {
            EXPECT_LT(scale, c.scale);
            // No smaller than it must, but fonts come in even pixel sizes: the next is 2 px larger.
            EXPECT_GT(measure_text(c.text, scale), 0.75f * c.room);
        }
    }
}

TEST_F(TextTest, FormattedTextIsCutAt511Bytes) {
    open_window(1920, 1080);
    init_without_fonts();
    // Drawn through the debug path at scale 1: 511 glyphs of 8 units reach x = 4088 at most,
    // so only the width on screen can be checked; the call must not overrun.
    std::string huge(2000, 'W');
    draw_text(renderer, 0, 0, 0.25f, COLOUR_TEXT, "%s", huge.c_str());
    SDL_Rect box = lit_box();
    EXPECT_LE(box.x + box.w, int(511 * 8 * 0.25f) + 1);
    EXPECT_GT(box.x + box.w, int(500 * 8 * 0.25f));

    // A character that the cut would split is left out whole. The text is drawn from left of
    // the canvas so that its last glyphs, 8 units each, end on it at x = 1000.
    const struct {
        std::string text;
        int kept_glyphs; // of the drawn text
    } cases[] = {
        {std::string(510, 'W') + "\xC3\xA9", 510},     // 1 of its 2 bytes would fit
        {std::string(509, 'W') + "\xE2\x82\xAC", 509}, // 2 of 3
        {std::string(508, 'W') + "\xE2\x82\xAC", 509}, // fits whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        clear();
        draw_text(renderer, float(1000 - 8 * c.kept_glyphs), 300, 1.0f, COLOUR_TEXT, "%s",
                  c.text.c_str());
        box = lit_box();
        EXPECT_LE(box.x + box.w, 1000);
        EXPECT_GT(box.x + box.w, 992);
    }
}

// Names in Cyrillic and Greek are drawn as letters in both faces. A character that no open
// font has is drawn as the face's box, so every letter alone must differ in its pixels from
// an unassigned code point drawn at the same place; the name must also sit within its
// measured width. Cyrillic comes from the body face (Fredoka has none), so no system font is
// looked up for it; Greek, which neither face has, needs the system font, and so does the box.
TEST_F(TextTest, CyrillicAndGreekNamesAreLettersNotBoxesInBothFaces) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    open_window(1920, 1080);
    ASSERT_TRUE(init_with_fonts());
    const char* box = "\xCD\xB8"; // U+0378, assigned to nothing
    const struct {
        const char* name;
        float scale;
        bool needs_system_font;
    } cases[] = {
        {"\xD0\x98\xD1\x80\xD0\xB8\xD0\xBD\xD0\xB0", 2.4f, false}, // Ирина, body
        {"\xD0\x98\xD1\x80\xD0\xB8\xD0\xBD\xD0\xB0", 4.0f, false}, // display
        {"\xCE\x91\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xAC", 2.4f, true},  // Αθηνά, body
        {"\xCE\x91\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xAC", 4.0f, true},  // display
    };
    for (const auto& c : cases) // the box below is the first text to need one
        if (!c.needs_system_font) {
            draw_text(renderer, 300, 400, c.scale, COLOUR_TEXT, "%s", c.name);
            measure_text(c.name, c.scale);
        }
    EXPECT_STREQ(text_system_font(), "");

    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at scale " << c.scale);
        if (c.needs_system_font) {
            measure_text(c.name, c.scale); // the first text that needs it looks it up
            if (!text_system_font()[0]) GTEST_SKIP() << "fontconfig finds no system font";
        }
        clear();
        draw_text(renderer, 300, 400, c.scale, COLOUR_TEXT, "%s", box);
        const std::vector<Uint8> box_pixels = pixels();
        ASSERT_GT(lit_box().w, 0);
        for (const char* p = c.name; *p;) {
            const char* start = p;
            SDL_StepUTF8(&p, nullptr);
            const std::string letter(start, p);
            SCOPED_TRACE(letter);
            clear();
            draw_text(renderer, 300, 400, c.scale, COLOUR_TEXT, "%s", letter.c_str());
            EXPECT_NE(pixels(), box_pixels);
        }
        clear();
        draw_text(renderer, 300, 400, c.scale, COLOUR_TEXT, "%s", c.name);
        const float width = measure_text(c.name, c.scale);
        const SDL_Rect ink = lit_box();
        EXPECT_GE(ink.x, 298);
        EXPECT_LE(ink.x + ink.w, 302 + width);
        EXPECT_GT(ink.w, 0.8f * width);
    }

    // With every fallback in place, a character that none has is still one box each.
    const float one = measure_text(box, 4.0f);
    EXPECT_GT(one, 0);
    EXPECT_FLOAT_EQ(measure_text("\xCD\xB8\xCD\xB8", 4.0f), 2 * one);
}

// Sample sheets in both faces at the game's common sizes, on a full-HD and a half-size
// window. Checks the ink is there; with PELLANI_TEXT_PNG_DIR set, keeps them as PNGs.
TEST_F(TextTest, SampleSheetOnBothWindowSizes) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    const char* keep = std::getenv("PELLANI_TEXT_PNG_DIR");
    for (int height : {1080, 540}) {
        SCOPED_TRACE(height);
        open_window(height * 16 / 9, height);
        ASSERT_TRUE(init_with_fonts());
        SDL_SetRenderDrawColor(renderer, 0x16, 0x16, 0x22, 255);
        SDL_RenderClear(renderer);
        fill_rect(renderer, 0, 0, 1920, 1080, 0xFF221616);
        float y = 40;
        for (float scale : {8.0f, 6.0f, 4.0f, 3.0f, 2.5f}) {
            draw_text(renderer, 80, y, scale, COLOUR_HIGHLIGHT, "Pellani %.1f: The Royal Game",
                      scale);
            y += text_line_height(scale) + 10;
        }
        for (float scale : {2.4f, 2.0f, 1.6f, 1.2f}) {
            draw_text(renderer, 80, y, scale, COLOUR_TEXT,
                      "Body %.1f: Throw the four dice and move a piece by the number thrown.",
                      scale);
            y += text_line_height(scale) + 8;
        }
        draw_text(renderer, 80, y, 2.4f, COLOUR_TEXT_DIM, "%s",
                  fit_text("Names are shortened when they do not fit the panel at all", 2.4f, 600));
        draw_text_centred(renderer, 960, 1000, 2.4f, COLOUR_TEXT, "%s", "Centred on the canvas");
        fill_rect(renderer, 959, 990, 2, 40, COLOUR_FRAME);
        SDL_Rect box = lit_box();
        EXPECT_GT(box.w, height / 2);
        EXPECT_GT(box.h, height * 3 / 4);
        if (keep) {
            SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
            ASSERT_NE(shot, nullptr);
            std::string path = std::string(keep) + "/text-" + std::to_string(height) + ".png";
            EXPECT_TRUE(IMG_SavePNG(shot, path.c_str())) << SDL_GetError();
            SDL_DestroySurface(shot);
        }
        text_shutdown();
    }
}

} // namespace

// The record a test reads of where texts landed: each text's ink (the lit pixels, within the
// clip rectangle) in canvas units, with the innermost place pushed around it, or the canvas;
// nothing while recording is off, and nothing of a text the clip hides.
TEST_F(TextTest, TheRecordKeepsEachTextsInkWithItsInnermostPlace) {
    if (!fonts_downloaded()) GTEST_SKIP() << "fonts not downloaded";
    const SDL_FRect outer = {100, 100, 900, 300}, inner = {200, 150, 120, 60};
    for (int height : {1080, 540}) {
        SCOPED_TRACE(height);
        open_window(height * 16 / 9, height);
        ASSERT_TRUE(init_with_fonts());
        const float px = height / 1080.0f;
        draw_text(renderer, 220, 160, 2.4f, COLOUR_TEXT, "Before");
        text_record(true);
        EXPECT_EQ(text_placed_count(), 0) << "what was drawn before recording is not kept";
        clear();
        draw_text(renderer, 50, 40, 2.4f, COLOUR_TEXT, "Alone");
        text_bounds_push(outer);
        draw_text(renderer, 120, 110, 2.4f, COLOUR_TEXT, "Outer");
        text_bounds_push(inner);
        draw_text(renderer, 220, 160, 2.4f, COLOUR_TEXT, "Inner %d", 1);
        EXPECT_EQ(text_bounds_depth(), 2);
        text_bounds_pop();
        draw_text(renderer, 120, 300, 2.4f, COLOUR_TEXT, "Outer again");
        text_bounds_pop();
        EXPECT_EQ(text_bounds_depth(), 0);
        ASSERT_EQ(text_placed_count(), 4);

        struct Expected {
            const char* text;
            bool declared;
            SDL_FRect bounds;
            float x; // where it was drawn
        };
        const Expected expected[] = {
            {"Alone", false, {0, 0, 1920, 1080}, 50},
            {"Outer", true, outer, 120},
            {"Inner 1", true, inner, 220},
            {"Outer again", true, outer, 120},
        };
        for (int i = 0; i < 4; ++i) {
            const TextPlaced& p = text_placed(i);
            const Expected& e = expected[i];
            SCOPED_TRACE(e.text);
            EXPECT_STREQ(p.text, e.text);
            EXPECT_EQ(p.declared, e.declared);
            EXPECT_EQ(p.bounds.x, e.bounds.x);
            EXPECT_EQ(p.bounds.w, e.bounds.w);
            // The ink: no wider than the measured advance, most of it, from near where it
            // was drawn, and lower than the line box's top.
            const float width = measure_text(e.text, 2.4f);
            EXPECT_GE(p.ink.x, e.x - 1);
            EXPECT_LE(p.ink.x + p.ink.w, e.x + width + 1);
            EXPECT_GT(p.ink.w, 0.8f * width);
            EXPECT_GT(p.ink.h, 0);
        }
        // The ink is where the pixels are.
        clear();
        text_placed_clear();
        draw_text(renderer, 300, 400, 2.4f, COLOUR_TEXT, "Hold 42");
        ASSERT_EQ(text_placed_count(), 1);
        const SDL_Rect lit = lit_box();
        const SDL_FRect ink = text_placed(0).ink;
        EXPECT_NEAR(ink.x, lit.x / px, 1.5f);
        EXPECT_NEAR(ink.x + ink.w, (lit.x + lit.w) / px, 1.5f);
        EXPECT_NEAR(ink.y, lit.y / px, 1.5f);
        EXPECT_NEAR(ink.y + ink.h, (lit.y + lit.h) / px, 1.5f);

        // A clip rectangle cuts the ink, and one that hides the text leaves nothing.
        text_placed_clear();
        const SDL_Rect clip = {300, 380, 40, 60};
        SDL_SetRenderClipRect(renderer, &clip);
        draw_text(renderer, 300, 400, 2.4f, COLOUR_TEXT, "Hold 42");
        const SDL_Rect hidden = {1000, 900, 40, 40};
        SDL_SetRenderClipRect(renderer, &hidden);
        draw_text(renderer, 300, 400, 2.4f, COLOUR_TEXT, "Hold 42");
        SDL_SetRenderClipRect(renderer, nullptr);
        ASSERT_EQ(text_placed_count(), 1);
        EXPECT_LE(text_placed(0).ink.x + text_placed(0).ink.w, 340.5f);

        text_record(false);
        draw_text(renderer, 300, 400, 2.4f, COLOUR_TEXT, "Hold 42");
        EXPECT_EQ(text_placed_count(), 0);
        text_shutdown();
    }
}
