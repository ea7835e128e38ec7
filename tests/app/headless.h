#pragma once
// A hidden window with the program's renderer set-up, for tests that push SDL events or
// read drawn pixels, and a temporary folder that is removed afterwards. The drivers default
// to the headless ones here too, so the test binary can also be run by hand.

#include "app/app.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "harness/temp_dir.h"

#include <filesystem>
#include <memory>
#include <string>

class Headless : public testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "offscreen", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        app = std::make_unique<App>();
        ASSERT_TRUE(SDL_CreateWindowAndRenderer("Pellani test", 1920, 1080, SDL_WINDOW_HIDDEN,
                                                &app->window, &app->renderer))
            << SDL_GetError();
        SDL_SetRenderLogicalPresentation(app->renderer, 1920, 1080,
                                         SDL_LOGICAL_PRESENTATION_LETTERBOX);
        SDL_SetRenderDrawBlendMode(app->renderer, SDL_BLENDMODE_BLEND);
        app->play.hover_from = -1;
        // Anything that writes settings writes here, never into the working folder.
        std::snprintf(app->data_dir, sizeof(app->data_dir), "%s/", data.str().c_str());
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    }
    void TearDown() override {
        if (app) {
            SDL_DestroyRenderer(app->renderer);
            SDL_DestroyWindow(app->window);
        }
        SDL_Quit();
    }
    // Resizes the window and waits until the renderer sees the new size.
    void resize(int w, int h) {
        SDL_SetWindowSize(app->window, w, h);
        SDL_SyncWindow(app->window);
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    }
    // The drawn pixel at window coordinates, as 0xAABBGGRR.
    uint32_t pixel(int x, int y) {
        SDL_Surface* s = SDL_RenderReadPixels(app->renderer, nullptr);
        if (!s) return 0;
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(s, x, y, &r, &g, &b, &a);
        SDL_DestroySurface(s);
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }
    TempDir data;
    std::unique_ptr<App> app;
};
