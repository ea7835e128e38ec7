#pragma once
// The frame-driving harness every screen test stands on: an App with a hidden,
// software-rendered 1920x1080 window, a simulated clock and scripted input. A test sets up
// the App (or calls start_new_game and friends), then drives frames with step(), click(),
// press() and type(); `now` moves only when the test says so. Settings start at their
// defaults, the data folder is a temporary folder of the test's own, there is no sound
// device, and the built fonts and artwork are loaded when the build has them.

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "board/board.h"
#include "core/settings.h"
#include "draw/text.h"
#include "harness/temp_dir.h"
#include "screens/play/play.h"

// The drawn canvas of one moment, read once for many samples.
struct Drawn {
    SDL_Surface* surface = nullptr;
    explicit Drawn(SDL_Renderer* renderer) : surface(SDL_RenderReadPixels(renderer, nullptr)) {}
    ~Drawn() { SDL_DestroySurface(surface); }
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;

    // 0xAABBGGRR, as Rgba constants are written.
    uint32_t at(int x, int y) const {
        Uint8 r = 0, g = 0, b = 0, a = 0;
        if (surface) SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }
    // Pixels of exactly this colour in a rectangle.
    int count(int x, int y, int w, int h, uint32_t colour) const {
        int n = 0;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) n += at(i, j) == colour;
        return n;
    }
    // Pixels of a rectangle that differ from the same rectangle of another frame.
    int differing(const Drawn& other, int x, int y, int w, int h) const {
        int n = 0;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) n += at(i, j) != other.at(i, j);
        return n;
    }
};

class ScreenHarness : public testing::Test {
  protected:
    static constexpr uint64_t FRAME_MS = 16; // one simulated frame

    // Fonts and artwork are loaded once per test binary: they are module state that
    // outlives an App, and loading them for every test would only cost time.
    static void SetUpTestSuite() {}

    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "offscreen", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_DEFAULT);
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        app_holder = std::make_unique<App>();
        App& a = *app_holder;
        ASSERT_TRUE(SDL_CreateWindowAndRenderer("Pellani test", 1920, 1080, SDL_WINDOW_HIDDEN,
                                                &a.window, &a.renderer))
            << SDL_GetError();
        SDL_SetRenderLogicalPresentation(a.renderer, 1920, 1080,
                                         SDL_LOGICAL_PRESENTATION_LETTERBOX);
        SDL_SetRenderDrawBlendMode(a.renderer, SDL_BLENDMODE_BLEND);
        const char* root = std::getenv("PELLANI_TEST_ASSETS");
        if (root && *root) {
            std::snprintf(a.asset_root, sizeof(a.asset_root), "%s", root);
            text_init(a.asset_root);
            load_piece_art(a.renderer, a.asset_root);
            load_board_art(a.renderer, a.asset_root);
        } else {
            text_init("");
        }
        std::snprintf(a.data_dir, sizeof(a.data_dir), "%s/", data.str().c_str());
        g_settings = SETTINGS_DEFAULTS;
        a.setup_players[0] = {"Player 1", 0, 1, 0};
        a.setup_players[1] = {"Computer", 1, 1, 0};
        a.setup_variant = 0;
        a.play.hover_from = -1;
        a.now = 100000; // far from 0, which means "none" for every time stamp
        SDL_SetModState(SDL_KMOD_NONE);
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    }

    void TearDown() override {
        if (!app_holder) return;
        stop_thinking(*app_holder);
        coach_play_reset(*app_holder);
        coach_drop(app_holder->review.ask); // its thread may read a table's view
        tables_shutdown(app_holder->tables);
        free_piece_art();
        free_board_art();
        text_shutdown();
        SDL_DestroyRenderer(app_holder->renderer);
        SDL_DestroyWindow(app_holder->window);
        app_holder.reset();
        SDL_Quit();
    }

    App& app() { return *app_holder; }

    // One frame: the per-frame input reset, then the whole frame (screen and toast).
    // The pointer, `held` and anything the caller set on `input` before are kept.
    void frame() {
        screen_frame(app());
        reset_input();
    }
    // Frames of FRAME_MS until `ms` have passed; at least one frame.
    void step(uint64_t ms = FRAME_MS) {
        const uint64_t end = app().now + ms;
        do {
            app().now = std::min(app().now + FRAME_MS, end);
            frame();
        } while (app().now < end);
    }
    // Frames until pred() holds or `limit_ms` pass; true when it held.
    template <class Pred>
    bool run_until(Pred pred, uint64_t limit_ms, uint64_t frame_ms = FRAME_MS) {
        const uint64_t end = app().now + limit_ms;
        while (!pred()) {
            if (app().now >= end) return false;
            app().now += frame_ms;
            frame();
        }
        return true;
    }
    // A left click (press and release in one frame) at a canvas point.
    void click(float x, float y) {
        click_input(x, y);
        frame();
    }
    // The input of such a click, for a test that draws the frame itself.
    void click_input(float x, float y) {
        point(x, y);
        app().input.press_x = x;
        app().input.press_y = y;
        app().input.pressed = 1;
        app().input.released = 1;
    }
    void point(float x, float y) {
        app().input.pointer_x = x;
        app().input.pointer_y = y;
    }
    // A slow click, a frame at a time: the left button goes down, the pointer moves while it
    // is held, the button comes up.
    void mouse_down(float x, float y) {
        point(x, y);
        app().input.press_x = x;
        app().input.press_y = y;
        app().input.pressed = 1;
        app().input.held = 1;
        frame();
    }
    void mouse_move(float x, float y) {
        point(x, y);
        frame();
    }
    void mouse_up(float x, float y) {
        point(x, y);
        app().input.released = 1;
        app().input.held = 0;
        frame();
    }
    // A key press in one frame, with the modifiers of its event.
    void press(int key, SDL_Keymod mods = SDL_KMOD_NONE) {
        app().input.key = key;
        app().input.key_mod = mods;
        frame();
    }
    void type(const char* text, int backspaces = 0) {
        std::snprintf(app().input.text, sizeof(app().input.text), "%s", text);
        app().input.backspaces = backspaces;
        frame();
    }
    void reset_input() { input_begin_frame(app().input); }
    // The computer's answer awaited in real time, for at most 5 s.
    void wait_for_answer() {
        for (int i = 0; i < 5000 && app().ai.thread && !SDL_GetAtomicInt(&app().ai.done); ++i)
            SDL_Delay(1);
    }
    // The first legal move of the game on the board, or -1 for a lost turn.
    int first_legal() {
        int moves[MAX_LEGAL];
        return legal_moves(app().table.game, moves) ? moves[0] : -1;
    }

    // The last drawn frame, as a PNG in the system's temporary folder (for a person to look
    // at); returns its path.
    std::string shot(const char* name) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "pellani-screen-shots";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::string path = (folder / name).string();
        SDL_Surface* s = SDL_RenderReadPixels(app().renderer, nullptr);
        if (s) {
            IMG_SavePNG(s, path.c_str());
            SDL_DestroySurface(s);
        }
        return path;
    }
    // The drawn pixel at a canvas point, 0xAABBGGRR.
    uint32_t pixel(int x, int y) { return Drawn(app().renderer).at(x, y); }

    TempDir data;
    std::unique_ptr<App> app_holder;
};
