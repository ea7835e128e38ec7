// The toast: how it is raised, how long it shows and how it fades, on the drawn frame too.

#include "app/app.h"
#include "draw/text.h"
#include "headless.h"

#include <string>

namespace {

constexpr int OFF_SCREEN = 99; // a screen value that draws nothing, leaving the black clear

TEST(Toast, RaisingFormatsCutsAndStamps) {
    auto app = std::make_unique<App>();
    toast_show(*app, "Could not save: %s", "disk full");
    EXPECT_STREQ(app->toast_text, "Could not save: disk full");
    EXPECT_EQ(app->toast_since, 1u); // raised at time 0, still counts as raised

    app->now = 5000;
    const std::string long_text(200, 'm');
    toast_show(*app, "%s", long_text.c_str());
    EXPECT_EQ(std::string(app->toast_text), std::string(127, 'm'));
    EXPECT_EQ(app->toast_since, 5000u); // a new message restarts the time
}

TEST(Toast, CutsAtTheLastWholeCharacter) {
    auto app = std::make_unique<App>();
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC", face = "\xF0\x9F\x99\x82";
    const struct {
        std::string text, kept;
    } cases[] = {
        {std::string(126, 'a') + e, std::string(126, 'a')},    // 1 of 2 bytes would fit
        {std::string(125, 'a') + euro, std::string(125, 'a')}, // 2 of 3
        {std::string(124, 'a') + face, std::string(124, 'a')}, // 3 of 4
        {std::string(124, 'a') + euro + "z", std::string(124, 'a') + euro}, // whole, then cut
        {std::string(125, 'a') + e + "z", std::string(125, 'a') + e},
    };
    for (const auto& c : cases) {
        toast_show(*app, "%s", c.text.c_str());
        EXPECT_EQ(std::string(app->toast_text), c.kept) << c.text.size() << " bytes";
    }
}

TEST(Toast, FadeByAge) {
    auto app = std::make_unique<App>();
    const struct {
        uint64_t since, now;
        float alpha;
    } cases[] = {
        {0, 1000, 0},                             // never raised
        {1000, 1000, 1},     {1000, 3200, 1},     // full for 2200 ms
        {1000, 3300, 0.75f}, {1000, 3500, 0.25f}, // then fades over 400 ms
        {1000, 3600, 0},     {1000, 3601, 0},     // gone
        {1000, 999, 0},                           // a start in the future hides it
        {1, 16, 1},                               // raised at time 0
    };
    for (const auto& c : cases) {
        app->toast_since = c.since;
        app->now = c.now;
        EXPECT_FLOAT_EQ(toast_alpha(*app), c.alpha) << c.since << " " << c.now;
    }
}

class ToastPixels : public Headless {};

TEST_F(ToastPixels, BoxIsDrawnCentredAndFades) {
    app->screen = OFF_SCREEN;
    app->now = 0;
    toast_show(*app, "%s", "Game saved");
    const float w = measure_text("Game saved", 2.4f) + 60;
    const int left = int((1920 - w) / 2);
    const int right = int((1920 + w) / 2);

    // Box colour 0x2A1412 over black at alpha 240 * a: (0x12, 0x14, 0x2A) * alpha / 255.
    const struct {
        uint64_t now;
        int alpha; // -1: nothing drawn
    } frames[] = {{16, 240}, {2300, 180}, {2600, 0}, {2601, -1}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.now);
        app->now = f.now;
        screen_frame(*app);
        const uint32_t p = pixel(960, 536); // inside the box, below the text
        const int a = f.alpha < 0 ? 0 : f.alpha;
        EXPECT_NEAR(int(p & 0xFF), 0x12 * a / 255, 1);
        EXPECT_NEAR(int((p >> 8) & 0xFF), 0x14 * a / 255, 1);
        EXPECT_NEAR(int((p >> 16) & 0xFF), 0x2A * a / 255, 1);
    }

    app->now = 100;
    screen_frame(*app);
    EXPECT_NE(pixel(960, 475), 0xFF000000u);       // top strip of the box
    EXPECT_NE(pixel(left + 20, 505), 0xFF000000u); // near its left end
    EXPECT_EQ(pixel(960, 465), 0xFF000000u);       // above it
    EXPECT_EQ(pixel(960, 545), 0xFF000000u);       // below it
    EXPECT_EQ(pixel(left - 4, 505), 0xFF000000u);  // beside it
    EXPECT_EQ(pixel(right + 4, 505), 0xFF000000u);

    app->toast_since = 0; // cleared
    screen_frame(*app);
    EXPECT_EQ(pixel(960, 536), 0xFF000000u);
}

} // namespace
