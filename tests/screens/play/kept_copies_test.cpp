// The play screen drawn from its kept copies (the backdrop, panels, pieces, dice, buttons)
// looks as it does drawn piece by piece: the same frames drawn onto the window and onto a
// texture of the canvas's size, where nothing is kept, compared pixel by pixel.

#include "play_fixture.h"

#include "draw/layers.h"

namespace {

class KeptCopies : public PlayFixture {
  protected:
    // Pixels whose worst channel differs by more than 24 levels, and the mean difference,
    // window against texture.
    void compare(int* off, double* mean) {
        screen_frame(app()); // makes the copies
        screen_frame(app());
        Drawn kept(app().renderer);
        SDL_Texture* target = SDL_CreateTexture(app().renderer, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_TARGET, 1920, 1080);
        ASSERT_TRUE(target);
        SDL_SetRenderTarget(app().renderer, target);
        screen_frame(app());
        Drawn direct(app().renderer);
        SDL_SetRenderTarget(app().renderer, nullptr);
        SDL_DestroyTexture(target);
        *off = 0;
        double sum = 0;
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) {
                const uint32_t a = kept.at(x, y), b = direct.at(x, y);
                int most = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    most = std::max(most,
                                    std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                sum += most;
                *off += most > 24;
            }
        *mean = sum / (1920.0 * 1080.0);
    }
};

TEST_F(KeptCopies, EveryStateOfTheTurnLooksAsDrawnDirectly) {
    struct Case {
        const char* what;
        const char* light;
        const char* dark;
        int turn;
        const char* throws;
        bool menu;
    };
    const Case cases[] = {
        {"light to throw", "3 5 9", "6 13", SIDE_LIGHT, "2", false},
        {"dark to move, thrown", "3 5 9", "6 13", SIDE_DARK, "3", false},
        {"menu open", "1 2", "", SIDE_LIGHT, "4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_up(c.light, c.dark, c.turn, c.throws);
        if (c.turn == SIDE_DARK) throw_dice(app());
        app().now += 1000;
        app().play.menu_open = c.menu;
        int off = 0;
        double mean = 0;
        compare(&off, &mean);
        // The rasteriser decides a few corner pixels of each rounded shape differently on a
        // small target, and stacked shadows round by a level or two; anything out of place
        // or a wrong colour would change thousands of pixels.
        EXPECT_LT(off, 600);
        EXPECT_LT(mean, 0.5);
    }
    EXPECT_GT(layers_kept(), 5) << "the window's frames did come from kept copies";
}

} // namespace
