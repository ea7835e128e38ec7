// The whole run: start-up, the main loop, shutdown; and the small shared helpers.

#include "app/app.h"

#include "app/options.h"
#include "app/shot.h"
#include "board/board.h"
#include "core/paths.h"
#include "core/settings.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "screens/play/play.h"
#include "screens/screens.h"
#include "sound/sound.h"

#include <SDL3_image/SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <cstring>

namespace {

constexpr int WINDOW_W = 1600, WINDOW_H = 900; // first size of an interactive window
constexpr int SHOT_W = 1920, SHOT_H = 1080;    // the hidden window of a screenshot run

void load_icon(App& app) {
    char path[FILE_PATH_BYTES];
    if (!path_format(path, sizeof(path), "%s/assets/icons/pellani.png", app.asset_root)) return;
    SDL_Surface* icon = IMG_Load(path);
    if (!icon) return; // no icon, no message
    SDL_SetWindowIcon(app.window, icon);
    SDL_DestroySurface(icon);
}

#ifndef __EMSCRIPTEN__
float display_refresh_hz(SDL_Window* window) {
    const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(window));
    return mode ? mode->refresh_rate : 0.0f;
}
#endif

// One pass of the loop: the events, the frame, its picture; the first one opens the sound.
// The rest until the next frame, as loop_wait_ms gives it.
int32_t loop_frame(App& app, bool& shown) {
    const bool events = input_gather(app);
    app.now = SDL_GetTicks();
    const int screen = app.screen;
    screen_frame(app);
    SDL_RenderPresent(app.renderer);
    // What a click or key changed, or a new screen, shows from the frame after.
    if (events || app.screen != screen) frame_wake_at(app, 0);
    if (!shown) {
        // Nothing sounds before the first frame: opening the device and decoding the
        // clips wait until the window shows something.
        note_first_frame();
        sound_open(app.asset_root);
        shown = true;
    }
    return loop_wait_ms(SDL_GetTicks(), app.wake_at);
}

#ifdef __EMSCRIPTEN__
void shutdown(App& app, bool sound_was_opened);

// The browser calls this for every frame it shows and must get control back; a picture
// that stands still is not drawn again until an event or its wake_at.
void web_frame(void* arg) {
    App& app = *static_cast<App*>(arg);
    static bool shown = false;
    static int32_t rest_ms = 0;
    if (live_clicks_step(app)) rest_ms = 0; // a scripted run draws every frame
    if (shown && rest_ms != 0 && !SDL_HasEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST) &&
        loop_wait_ms(SDL_GetTicks(), app.wake_at) != 0)
        return;
    rest_ms = loop_frame(app, shown);
    live_state_publish(app);
    if (app.quit) {
        emscripten_cancel_main_loop();
        shutdown(app, true);
    }
}
#endif

// Frames run while the picture moves, paced to the display; between them, and whenever it
// stands still, the loop sleeps in the event wait until an event or the frame's wake_at.
// In the browser the page's own frames run it, and this returns at once.
void main_loop(App& app) {
#ifdef __EMSCRIPTEN__
    emscripten_set_main_loop_arg(web_frame, &app, 0, false);
#else
    int interval = 0;
    const bool vsync = SDL_GetRenderVSync(app.renderer, &interval) && interval != 0;
    bool shown = false;
    while (!app.quit) {
        const uint64_t start_ns = SDL_GetTicksNS();
        const int32_t rest_ms = loop_frame(app, shown);
        if (rest_ms != 0) {
            SDL_WaitEventTimeout(nullptr, rest_ms); // the event stays queued for the frame
            continue;
        }
        const uint64_t delay_ns =
            frame_delay_ns(vsync, SDL_GetTicksNS() - start_ns, display_refresh_hz(app.window));
        if (delay_ns) SDL_DelayNS(delay_ns);
    }
#endif
}

void shutdown(App& app, bool sound_was_opened) {
    stop_thinking(app);          // before anything the worker might still read is released
    coach_play_reset(app);       // the coach's asks are cancelled and joined, as the worker
    coach_drop(app.review.ask);  // the review's thread reads a table's view
    tables_shutdown(app.tables); // a computation is cancelled: no half file is left
    free_piece_art();
    free_board_art();
    if (sound_was_opened) sound_close();
    text_shutdown();
    SDL_DestroyRenderer(app.renderer);
    SDL_DestroyWindow(app.window);
    app.renderer = nullptr;
    app.window = nullptr;
    SDL_Quit();
}

// The catalogues of the translations: beside the other assets in the build tree and in the
// page, and in share/locale beside an installed share/pellani.
void find_catalogues(const char* asset_root) {
    char own[FILE_PATH_BYTES], installed[FILE_PATH_BYTES];
    const bool beside = path_format(own, sizeof own, "%s/assets/locale", asset_root);
    const bool shared = path_format(installed, sizeof installed, "%s/../locale", asset_root);
    i18n_folders(beside ? own : "", shared ? installed : "");
}

} // namespace

void note_first_frame() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "first frame after %llu ms",
                 (unsigned long long)SDL_GetTicks());
#ifdef __EMSCRIPTEN__
    // On the page's own clock, from its opening: the browser test reads it.
    EM_ASM(Module.firstFrameMs = performance.now());
#endif
}

int app_main(int argc, char** argv, const char* asset_fallback) {
    App& app = g_app;
    const bool rooted = choose_asset_root(SDL_GetBasePath(), asset_fallback, app.asset_root,
                                          sizeof(app.asset_root));
    if (rooted) find_catalogues(app.asset_root);
    // What a person at a terminal asks for first, in the system's language; no window, no SDL.
    if (const int code = print_info(argc, argv); code >= 0) return code;
    const Options options = parse_options(argc, argv);
    const bool shot = options.shot != nullptr;

    SDL_GetTicksNS(); // the run's clock starts here, for the first frame's note
    // Before SDL starts, so that desktops group the window with the installed desktop entry.
    SDL_SetAppMetadata("Pellani", PELLANI_VERSION, PELLANI_APP_ID);
    // A folder that does not fit is refused before anything is read, made or written.
    if (!rooted) {
        std::fprintf(stderr,
                     "pellani: the folder of the program's assets must be at most %d "
                     "bytes long\n",
                     int(sizeof(app.asset_root)) - 1);
        return 2;
    }
    if (!choose_data_dir(app, options.saves)) return 2;
    // Decoding the pictures is most of start-up: it runs beside everything up to the first
    // frame, which waits only for the pictures it shows.
    art_begin(app.asset_root);
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        SDL_Log("SDL_Init: %s", SDL_GetError());
        free_piece_art();
        free_board_art();
        return 1;
    }
    // Without pads the game is played as before; each pad opens as it is added.
    if (!SDL_InitSubSystem(SDL_INIT_GAMEPAD)) SDL_Log("no gamepads: %s", SDL_GetError());

    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (shot) flags |= SDL_WINDOW_HIDDEN;
    if (!SDL_CreateWindowAndRenderer("Pellani", WINDOW_W, WINDOW_H, flags, &app.window,
                                     &app.renderer)) {
        char error[512];
        std::snprintf(error, sizeof(error), "%s", SDL_GetError());
        SDL_Log("cannot open the window: %s", error); // for runs without a desktop
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Pellani", error, nullptr);
        free_piece_art();
        free_board_art();
        SDL_Quit();
        return 1;
    }
    if (shot) {
        SDL_SetWindowSize(app.window, SHOT_W, SHOT_H);
        SDL_SyncWindow(app.window); // some video drivers resize later, after the picture
    }
    SDL_SetRenderLogicalPresentation(app.renderer, int(CANVAS_W), int(CANVAS_H),
                                     SDL_LOGICAL_PRESENTATION_LETTERBOX);
    SDL_SetRenderDrawBlendMode(app.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderVSync(app.renderer, 1);

    load_icon(app);
    text_init(app.asset_root);
    art_attach(app.renderer);

    settings_read(app);
    settings_apply(app);
    // Before the game is prepared, so that a save's Perfect player finds its table.
    tables_init(app.tables, app.data_dir, app.asset_root);
    sound_follow_settings(); // kept until the first frame opens the sound

    setup_defaults(app);
    app.play.hover_from = -1;
    app.now = SDL_GetTicks();
    if (shot) shot_begin(app);
    prepare_from_options(app, options);

    int code = 0;
    if (shot) {
        code = screenshot_run(app, options);
    } else {
#ifdef __EMSCRIPTEN__
        live_clicks_begin(app, options);
        main_loop(app);
        return 0; // the page runs the loop from here on, and shuts it down at its end
#else
        main_loop(app);
#endif
    }
    shutdown(app, !shot);
    return code;
}
