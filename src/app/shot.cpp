#include "app/shot.h"

#include "app/app.h"
#include "app/options.h"

#include <SDL3_image/SDL_image.h>

namespace {

constexpr uint64_t SHOT_SKIP_MS = 5000; // without a wait, start-up animations and toasts are over
constexpr uint64_t LIVE_FRAME_SLEEP_MS = 10;

void put_pointer(App& app, const Options& options) {
    app.input.pointer_x = options.mouse_x;
    app.input.pointer_y = options.mouse_y;
}

} // namespace

bool write_frame_png(App& app, const char* path) {
    SDL_Surface* picture = SDL_RenderReadPixels(app.renderer, nullptr);
    if (!picture) {
        SDL_Log("cannot read the frame: %s", SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(picture, path);
    if (!ok) SDL_Log("cannot write %s: %s", path, SDL_GetError());
    SDL_DestroySurface(picture);
    return ok;
}

int screenshot_run(App& app, const Options& options) {
    put_pointer(app, options);

    const uint64_t wait_start = SDL_GetTicks();
    while (SDL_GetTicks() - wait_start < uint64_t(options.wait_ms)) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
        app.now = SDL_GetTicks();
        app.input.released = 0;
        screen_frame(app);
        SDL_RenderPresent(app.renderer);
        SDL_Delay(LIVE_FRAME_SLEEP_MS);
    }

    app.now = SDL_GetTicks() + (options.wait_ms == 0 ? SHOT_SKIP_MS : 0);

    if (options.clicks) {
        // TODO: play the click list once the play screen's board layout and dice tray
        // exist (square_point, tray_point, throw_button_y).
        screen_frame(app);
        app.toast_since = 0;
        put_pointer(app, options);
    }

    screen_frame(app);
    SDL_RenderPresent(app.renderer);
    screen_frame(app);
    return write_frame_png(app, options.shot) ? 0 : 1;
}
