#pragma once
// A hidden 1920x1080 window with a software renderer, for tests that look at what is drawn:
// read the canvas back, sample pixels, save a PNG to a temporary folder for a person to see.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "draw/shapes.h"

struct TestCanvas {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* pixels = nullptr; // the last read-back, RGBA32

    bool open() {
        if (!SDL_Init(SDL_INIT_VIDEO)) return false;
        if (!SDL_CreateWindowAndRenderer("test", 1920, 1080, SDL_WINDOW_HIDDEN, &window, &renderer))
            return false;
        SDL_SetRenderLogicalPresentation(renderer, 1920, 1080, SDL_LOGICAL_PRESENTATION_LETTERBOX);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        return true;
    }
    void close() {
        if (pixels) SDL_DestroySurface(pixels);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        pixels = nullptr;
        renderer = nullptr;
        window = nullptr;
    }
    void clear(Rgba colour = 0xFF000000) {
        SDL_SetRenderDrawColor(renderer, rgba_red(colour), rgba_green(colour), rgba_blue(colour),
                               rgba_alpha(colour));
        SDL_RenderClear(renderer);
    }
    void read() {
        if (pixels) SDL_DestroySurface(pixels);
        pixels = nullptr;
        SDL_Surface* raw = SDL_RenderReadPixels(renderer, nullptr);
        if (!raw) return;
        pixels = SDL_ConvertSurface(raw, SDL_PIXELFORMAT_RGBA32);
        SDL_DestroySurface(raw);
    }
    // The colour at a canvas point as 0xAABBGGRR (the canvas is the window's own size).
    Rgba at(float x, float y) const {
        if (!pixels) return 0;
        const int px = int(x), py = int(y);
        if (px < 0 || py < 0 || px >= pixels->w || py >= pixels->h) return 0;
        const auto* row = static_cast<const uint8_t*>(pixels->pixels) + py * pixels->pitch;
        const uint8_t* p = row + px * 4;
        return Rgba(p[0]) | Rgba(p[1]) << 8 | Rgba(p[2]) << 16 | Rgba(p[3]) << 24;
    }
    // Saves the last read-back under the temporary folder; returns the path.
    std::string save(const char* name) const {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "pellani-board-shots";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::string path = (folder / name).string();
        if (pixels) IMG_SavePNG(pixels, path.c_str());
        return path;
    }
};

// Colour distance per channel, ignoring alpha: true when every channel is within `tolerance`.
inline bool near_colour(Rgba a, Rgba b, int tolerance = 6) {
    return std::abs(int(rgba_red(a)) - int(rgba_red(b))) <= tolerance &&
           std::abs(int(rgba_green(a)) - int(rgba_green(b))) <= tolerance &&
           std::abs(int(rgba_blue(a)) - int(rgba_blue(b))) <= tolerance;
}

// The built artwork's root (the build folder, which holds assets/), or empty when the tests
// run without it.
inline std::string test_asset_root() {
    const char* root = std::getenv("PELLANI_TEST_ASSETS");
    if (!root || !*root) return {};
    std::error_code ignored;
    if (!std::filesystem::is_directory(std::filesystem::path(root) / "assets" / "boards", ignored))
        return {};
    return root;
}
