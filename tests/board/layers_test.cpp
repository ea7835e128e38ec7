// Pictures and shadows drawn through kept copies look as they would drawn directly: the copy
// path (onto the window) against the direct path (onto a texture of the canvas's size, where
// nothing is kept), pixel by pixel.

#include "board/board.h"
#include "canvas.h"

#include <gtest/gtest.h>

#include "app/app.h"

namespace {

class Layers : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(canvas.open());
        app.renderer = canvas.renderer;
        root = test_asset_root();
        if (!root.empty()) {
            load_piece_art(canvas.renderer, root.c_str());
            load_board_art(canvas.renderer, root.c_str());
        }
    }
    void TearDown() override {
        free_piece_art();
        free_board_art();
        canvas.close();
        SDL_Quit();
    }

    // The worst channel difference and the share of pixels that differ by more than 2, between
    // drawing onto the window and drawing directly onto a target texture.
    template <class Draw> void compare(Draw draw, int* worst, double* off_share) {
        draw(); // makes the copy
        canvas.clear(0xFF403020);
        draw(); // from the kept copy
        SDL_Surface* kept = SDL_RenderReadPixels(canvas.renderer, nullptr);
        SDL_Texture* target = SDL_CreateTexture(canvas.renderer, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_TARGET, 1920, 1080);
        ASSERT_TRUE(target);
        SDL_SetRenderTarget(canvas.renderer, target);
        canvas.clear(0xFF403020);
        draw();
        SDL_Surface* direct = SDL_RenderReadPixels(canvas.renderer, nullptr);
        SDL_SetRenderTarget(canvas.renderer, nullptr);
        SDL_DestroyTexture(target);
        ASSERT_TRUE(kept && direct);
        SDL_Surface* a = SDL_ConvertSurface(kept, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* b = SDL_ConvertSurface(direct, SDL_PIXELFORMAT_RGBA32);
        ASSERT_EQ(a->w, b->w);
        int most = 0;
        long off = 0;
        for (int y = 0; y < a->h; ++y) {
            const Uint8* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
            const Uint8* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
            for (int x = 0; x < a->w * 4; ++x) {
                if (x % 4 == 3) continue;
                const int d = std::abs(int(pa[x]) - int(pb[x]));
                most = std::max(most, d);
                off += d > 2;
            }
        }
        *worst = most;
        *off_share = double(off) / (double(a->w) * a->h * 3);
        SDL_DestroySurface(a);
        SDL_DestroySurface(b);
        SDL_DestroySurface(kept);
        SDL_DestroySurface(direct);
    }

    TestCanvas canvas;
    App app{};
    std::string root;
};

TEST_F(Layers, TheBoardWithItsShadowLooksTheSameFromItsKeptCopy) {
    for (int pictures = 0; pictures < 2; ++pictures) {
        if (pictures && root.empty()) GTEST_SKIP() << "no built artwork";
        if (!pictures) free_board_art();
        if (pictures) load_board_art(canvas.renderer, root.c_str());
        for (int v = 0; v < VARIANT_COUNT; ++v) {
            SCOPED_TRACE(testing::Message() << "pictures " << pictures << ", rule set " << v);
            const BoardLayout layout = {30, 540, 1500, v};
            int worst = 0;
            double off = 0;
            compare([&] { draw_board(app.renderer, &layout); }, &worst, &off);
            // The rasteriser decides a few edge pixels of each curved shape differently on a
            // small target, so single pixels may differ wholly; a shape out of place or a
            // wrong colour would change thousands.
            EXPECT_LT(off, 0.001) << "worst channel difference " << worst;
        }
    }
}

TEST_F(Layers, APieceLooksTheSameFromItsKeptCopyAndKeepsItsAlpha) {
    if (root.empty()) GTEST_SKIP() << "no built artwork";
    for (int alpha : {255, 130}) {
        SCOPED_TRACE(alpha);
        int worst = 0;
        double off = 0;
        compare([&] { draw_piece(canvas.renderer, SIDE_DARK, 0, 400, 400, 134, 0, alpha); }, &worst,
                &off);
        EXPECT_LT(off, 0.001) << "worst channel difference " << worst; // as above
    }
}

} // namespace
