// The whole run: start-up, the main loop, shutdown; and the small shared helpers.

#include "app/app.h"

#include "app/options.h"
#include "app/settings.h"
#include "app/shot.h"
#include "app/sound.h"
#include "board/board.h"
#include "draw/paths.h"
#include "draw/text.h"
#include "screens/play/play.h"
#include "screens/screens.h"

#include <SDL3_image/SDL_image.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int WINDOW_W = 1600, WINDOW_H = 900; // first size of an interactive window
constexpr int SHOT_W = 1920, SHOT_H = 1080;    // the hidden window of a screenshot run
constexpr const char* PROBE_FONT = "assets/fonts/Nunito-Bold.ttf"; // marks an assets folder

void load_icon(App& app) {
    char path[PATH_BYTES + 64];
    if (!path_format(path, sizeof(path), "%s/assets/icons/pellani.png", app.asset_root)) return;
    SDL_Surface* icon = IMG_Load(path);
    if (!icon) return; // no icon, no message
    SDL_SetWindowIcon(app.window, icon);
    SDL_DestroySurface(icon);
}

float display_refresh_hz(SDL_Window* window) {
    const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(window));
    return mode ? mode->refresh_rate : 0.0f;
}

// Frames run while the picture moves, paced to the display; between them, and whenever it
// stands still, the loop sleeps in the event wait until an event or the frame's wake_at.
void main_loop(App& app) {
    int interval = 0;
    const bool vsync = SDL_GetRenderVSync(app.renderer, &interval) && interval != 0;
    bool shown = false;
    while (!app.quit) {
        const uint64_t start_ns = SDL_GetTicksNS();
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
        const int32_t rest_ms = loop_wait_ms(SDL_GetTicks(), app.wake_at);
        if (rest_ms != 0) {
            SDL_WaitEventTimeout(nullptr, rest_ms); // the event stays queued for the frame
            continue;
        }
        const uint64_t delay_ns =
            frame_delay_ns(vsync, SDL_GetTicksNS() - start_ns, display_refresh_hz(app.window));
        if (delay_ns) SDL_DelayNS(delay_ns);
    }
}

void shutdown(App& app, bool sound_was_opened) {
    stop_thinking(app); // before anything the worker might still read is released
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

} // namespace

void note_first_frame() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "first frame after %llu ms",
                 (unsigned long long)SDL_GetTicks());
}

bool data_file(const App& app, const char* name, char* out, int size) {
    if (path_format(out, size_t(size), "%s%s", app.data_dir, name)) return true;
    SDL_Log("cannot use %s in the data folder: the path is longer than %d bytes", name, size - 1);
    return false;
}

void time_stamp(char* out, int compact) {
    SDL_DateTime t{};
    SDL_Time ticks = 0;
    if (!SDL_GetCurrentTime(&ticks) || !SDL_TimeToDateTime(ticks, &t, true)) t = SDL_DateTime{};
    if (compact)
        std::snprintf(out, STAMP_BYTES, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
    else
        std::snprintf(out, STAMP_BYTES, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                      t.minute);
}

bool choose_asset_root(const char* base_path, const char* fallback, char* out, int size) {
    if (base_path && base_path[0]) {
        const int folder = int(std::strlen(base_path)) - 1; // without the trailing separator
        char probe[PATH_BYTES + 64];
        if (path_format(probe, sizeof(probe), "%.*s/%s", folder, base_path, PROBE_FONT) &&
            SDL_GetPathInfo(probe, nullptr))
            return path_format(out, size_t(size), "%.*s", folder, base_path);
        // An installed program keeps its assets at a fixed place beside its own folder
        // ("../share/pellani"), so an install moved to another prefix still finds them.
        if (fallback[0] != '/')
            return path_format(out, size_t(size), "%.*s/%s", folder, base_path, fallback);
    }
    return path_format(out, size_t(size), "%s", fallback);
}

bool choose_data_dir(App& app, const char* saves) {
    if (saves && saves[0]) {
        // Cut, the folder would lose its separator and the files would land in the folder
        // above under joined names: refused before anything is made.
        if (!path_format(app.data_dir, sizeof(app.data_dir), "%s/", saves)) {
            std::fprintf(stderr, "pellani: the --saves folder must be at most %d bytes long\n",
                         int(sizeof(app.data_dir)) - 2);
            return false;
        }
        // Settings and saves would otherwise fail one by one, each with a vaguer message.
        if (!SDL_CreateDirectory(saves)) SDL_Log("cannot create %s: %s", saves, SDL_GetError());
        return true;
    }
    // An empty --saves would make the data folder "/", the root of the file system.
    char* pref = SDL_GetPrefPath("Pellani", "Pellani");
    const bool fits = path_format(app.data_dir, sizeof(app.data_dir), "%s", pref ? pref : "");
    SDL_free(pref);
    if (!fits)
        std::fprintf(stderr,
                     "pellani: the per-user data folder is longer than %d bytes; give a "
                     "shorter one with --saves\n",
                     int(sizeof(app.data_dir)) - 1);
    return fits;
}

int app_main(int argc, char** argv, const char* asset_fallback) {
    // What a person at a terminal asks for first; no window, no SDL.
    if (const int code = print_info(argc, argv); code >= 0) return code;
    const Options options = parse_options(argc, argv);
    const bool shot = options.shot != nullptr;
    App& app = g_app;

    SDL_GetTicksNS(); // the run's clock starts here, for the first frame's note
    // Before SDL starts, so that desktops group the window with the installed desktop entry.
    SDL_SetAppMetadata("Pellani", PELLANI_VERSION, PELLANI_APP_ID);
    // A folder that does not fit is refused before anything is read, made or written.
    if (!choose_asset_root(SDL_GetBasePath(), asset_fallback, app.asset_root,
                           sizeof(app.asset_root))) {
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
    settings_apply(app); // the sound's settings are kept until the first frame opens it

    setup_defaults(app);
    app.hover_from = -1;
    app.now = SDL_GetTicks();
    prepare_from_options(app, options);

    int code = 0;
    if (shot)
        code = screenshot_run(app, options);
    else
        main_loop(app);
    shutdown(app, !shot);
    return code;
}
