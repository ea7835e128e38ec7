// The record's own helpers: the one App, the toast's message and fade, the data folder's
// files and the clock's stamps.
#include "core/app.h"
#include "core/settings.h"

#include "core/paths.h"
#include "core/utf8.h"
#include "i18n/i18n.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

App g_app;

namespace {

constexpr const char* PROBE_FONT = "assets/fonts/Nunito-Bold.ttf"; // marks an assets folder

} // namespace

bool key_pressed(const Input& input, int key) {
    return key != 0 && input.key == key && !input.key_repeat;
}

void frame_wake_at(App& app, uint64_t at) {
    app.wake_at = std::min(app.wake_at, at);
}

Frame frame_of(App& app) {
    return Frame{app.renderer, &app.input, app.now, &app.wake_at, &app.click_asked, &app.focus};
}

void frame_wake_at(const Frame& frame, uint64_t at) {
    *frame.wake_at = std::min(*frame.wake_at, at);
}

void wake_loop() {
    SDL_Event event{};
    event.type = WAKE_EVENT;
    SDL_PushEvent(&event); // a full queue wakes the loop as well
}

void review_open(App& app, const Game& game, const StartPosition& start,
                 const PlayerSetup players[2], const int hints[2]) {
    ReviewView& r = app.review;
    coach_drop(r.ask); // an earlier review's thread reads the game about to be replaced
    r.game = game;
    r.start = start;
    for (int side = 0; side < 2; ++side) {
        r.players[side] = players[side];
        r.hints[side] = hints ? hints[side] : 0;
    }
    r.asked = 0;
    r.shown = 0;
    r.board_turn = -1;
    r.scroll = 0;
    r.follow = 0;
    r.back_screen = app.screen;
    app.screen = SCREEN_REVIEW;
}

void toast_show(App& app, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = i18n_vformat(app.toast_text, int(sizeof(app.toast_text)), format, args);
    va_end(args);
    if (n >= int(sizeof(app.toast_text))) text_drop_partial(app.toast_text);
    app.toast_since = app.now != 0 ? app.now : 1;
}

float toast_alpha(const App& app) {
    if (app.toast_since == 0) return 0.0f;
    const uint64_t age = app.now - app.toast_since; // a start in the future wraps: hidden
    if (age > TOAST_MS) return 0.0f;
    if (age <= TOAST_FULL_MS || g_settings.motion == 1) return 1.0f; // reduced motion: no fade
    return float(TOAST_MS - age) / float(TOAST_MS - TOAST_FULL_MS);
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
        char probe[FILE_PATH_BYTES];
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
#ifdef __EMSCRIPTEN__
    return path_format(app.data_dir, sizeof(app.data_dir), "%s", WEB_DATA_DIR);
#endif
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
