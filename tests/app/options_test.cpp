// The command line: pairing, overrides, numbers, and what the options do to the App.

#include "app/app.h"
#include "app/options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

Options parse(std::vector<std::string> words) {
    words.insert(words.begin(), "pellani");
    std::vector<char*> argv;
    static std::vector<std::vector<std::string>> keep; // argv texts outlive the Options
    keep.push_back(words);
    for (std::string& w : keep.back()) argv.push_back(w.data());
    argv.push_back(nullptr);
    return parse_options(int(argv.size()) - 1, argv.data());
}

TEST(Options, DefaultsWithoutArguments) {
    const Options o = parse({});
    EXPECT_EQ(o.shot, nullptr);
    EXPECT_EQ(o.screen, nullptr);
    EXPECT_EQ(o.saves, nullptr);
    EXPECT_EQ(o.clicks, nullptr);
    EXPECT_EQ(o.first, -1);
    EXPECT_EQ(o.wait_ms, 0);
    EXPECT_EQ(o.anim_ms, -1);
    EXPECT_EQ(o.mouse_x, -1.0f);
    EXPECT_EQ(o.mouse_y, -1.0f);
}

TEST(Options, PairsOverridesAndStrays) {
    const Options o = parse({"--shot", "a.png", "--bogus", "--screen", "--saves", "/tmp/s",
                             "--shot", "b.png", "--screen"});
    // "--bogus" takes "--screen" with it as its value; the last word has no partner.
    EXPECT_STREQ(o.shot, "b.png");
    EXPECT_STREQ(o.saves, "/tmp/s");
    EXPECT_EQ(o.screen, nullptr);

    const Options p =
        parse({"--variant", "masters", "--players", "hc", "--rolls", "2", "--light", "13 10",
               "--dark", "", "--clicks", "t 0 4", "--demo", "1", "--lesson", "3"});
    EXPECT_STREQ(p.variant, "masters");
    EXPECT_STREQ(p.players, "hc");
    EXPECT_STREQ(p.rolls, "2");
    EXPECT_STREQ(p.light, "13 10");
    EXPECT_STREQ(p.dark, "");
    EXPECT_STREQ(p.clicks, "t 0 4");
    EXPECT_EQ(p.demo, 1);
    EXPECT_EQ(p.lesson, 3);
}

TEST(Options, NumbersAndThePointer) {
    const struct {
        const char* wait;
        const char* anim;
        const char* first;
        int wait_ms, anim_ms, first_side;
    } numbers[] = {
        {"250", "0", "3", 250, 0, 3},
        {"12ms", "40x", "-1", 12, 40, -1},
        {"abc", "", "x", 0, 0, 0},                   // no leading number reads as 0
        {"-500", "-1", "1", 0, -1, 1},               // a negative wait is no wait
        {"99999999999", "7", "0", 2147483647, 7, 0}, // out of range: clamped
    };
    for (const auto& n : numbers) {
        const Options o = parse({"--wait", n.wait, "--anim", n.anim, "--first", n.first});
        EXPECT_EQ(o.wait_ms, n.wait_ms) << n.wait;
        EXPECT_EQ(o.anim_ms, n.anim_ms) << n.anim;
        EXPECT_EQ(o.first, n.first_side) << n.first;
    }

    const struct {
        const char* text;
        float x, y;
    } points[] = {
        {"100.5,200", 100.5f, 200},
        {"300", 300, -1},
        {"x,5", -1, -1},
        {"7,y", 7, -1},
    };
    for (const auto& p : points) {
        const Options o = parse({"--mouse", "1,1", "--mouse", p.text});
        EXPECT_EQ(o.mouse_x, p.x) << p.text;
        EXPECT_EQ(o.mouse_y, p.y) << p.text;
    }
}

TEST(Options, ScreenNames) {
    const struct {
        const char* name;
        int screen, menu;
    } cases[] = {
        {"title", SCREEN_TITLE, 0},
        {"setup", SCREEN_SETUP, 0},
        {"play", SCREEN_PLAY, 0},
        {"saves", SCREEN_SAVES, 0},
        {"settings", SCREEN_SETTINGS, 0},
        {"rules", SCREEN_RULES, 0},
        {"menu", SCREEN_PLAY, 1},
        {"tutorial", -1, 0},
        {"Rules", -1, 0},
        {"", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int menu = 0;
        EXPECT_EQ(screen_from_name(c.name, &menu), c.screen);
        if (c.screen >= 0) {
            EXPECT_EQ(menu, c.menu);
        }

        auto app = std::make_unique<App>();
        app->screen = SCREEN_SETUP;
        prepare_from_options(*app, parse({"--screen", c.name}));
        EXPECT_EQ(app->screen, c.screen >= 0 ? c.screen : SCREEN_SETUP);
        EXPECT_EQ(app->menu_open, c.menu);
    }
}

TEST(Options, RuleSetAndPlayersOfTheNextGame) {
    auto app = std::make_unique<App>();
    app->setup_players[1].computer = 1;
    prepare_from_options(*app, parse({"--variant", "twenty", "--players", "ch"}));
    EXPECT_EQ(app->setup_variant, VARIANT_TWENTY);
    EXPECT_EQ(app->setup_players[0].computer, 1);
    EXPECT_EQ(app->setup_players[1].computer, 0);

    // An unknown key and a three-letter player text change nothing.
    prepare_from_options(*app, parse({"--variant", "chess", "--players", "hhc"}));
    EXPECT_EQ(app->setup_variant, VARIANT_TWENTY);
    EXPECT_EQ(app->setup_players[0].computer, 1);
    EXPECT_EQ(app->setup_players[1].computer, 0);
}

} // namespace
