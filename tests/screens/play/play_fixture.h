#pragma once
// What the panel and tray tests share: a harness whose canvas starts black before each
// drawing, a game set up from text with named players, and the drawn pixels of one frame.

#include "harness/screen_harness.h"

#include "rules/rules.h"

// The drawn canvas of one moment, read once.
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

class PlayFixture : public ScreenHarness {
  protected:
    static constexpr uint32_t BLACK = 0xFF000000;

    // Royal unless told otherwise; light a person, dark as `dark_computer` says.
    void set_up(const char* light, const char* dark, int turn, const char* throws,
                bool light_computer = false, bool dark_computer = false, int variant = 0) {
        App& a = app();
        a.now = 100000;
        a.thrown_at = a.slide_start = a.result_at = 0;
        a.slide_steps = 0;
        a.paused = a.menu_open = a.view_board = a.in_lesson = 0;
        a.hover_from = -1;
        ASSERT_TRUE(game_setup(a.game, variant, light, dark, turn, throws));
        a.players[SIDE_LIGHT] = {"Ann", light_computer ? 1 : 0, 2, 2};
        a.players[SIDE_DARK] = {"Bel", dark_computer ? 1 : 0, 3, 1};
        a.game_on = 1;
        a.screen = SCREEN_PLAY;
        a.turn_clock = a.now;
    }
    void clear() {
        SDL_SetRenderDrawColor(app().renderer, 0, 0, 0, 255);
        SDL_RenderClear(app().renderer);
    }
};
