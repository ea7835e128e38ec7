#include "core/settings.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "i18n/i18n.h"
#include "saves/saves.h"

Settings g_settings = SETTINGS_DEFAULTS;

namespace {

// The file's keys in the order they are written, each with its largest accepted value.
struct SettingKey {
    const char* name;
    int Settings::*field;
    int maximum;
};
constexpr SettingKey SETTING_KEYS[] = {
    {"sound", &Settings::sound, 1},
    {"volume", &Settings::volume, 10},
    {"undo", &Settings::undo, 1},
    {"hints", &Settings::hints, 1},
    {"ai_delay", &Settings::ai_delay, 6},
    {"fullscreen", &Settings::fullscreen, 1},
    {"auto_throw", &Settings::auto_throw, 1},
    {"ai_threads", &Settings::ai_threads, 64},
    {"win_chance", &Settings::win_chance, 1},
    {"tutor", &Settings::tutor, 2},
    {"motion", &Settings::motion, 1},
    {"language", &Settings::language, 6},
};
constexpr int WORD_MAX = 63; // longest key word read at once, as "%63s" does
constexpr char FILE_NAME[] = "settings.txt";

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One "%63s %d" step over the text at p: false when the pair cannot be read. Numbers that
// do not fit an int are clamped, which puts them out of every key's range.
bool read_pair(const char*& p, char (&word)[WORD_MAX + 1], int& value) {
    while (is_space(*p)) ++p;
    int n = 0;
    while (*p && !is_space(*p) && n < WORD_MAX) word[n++] = *p++;
    word[n] = 0;
    if (n == 0) return false;
    while (is_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 1LL << 40) v = v * 10 + (*p - '0');
        ++p;
    }
    if (negative) v = -v;
    value = v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : int(v);
    return true;
}

} // namespace

void settings_parse(Settings& settings, const char* text) {
    const char* p = text;
    char word[WORD_MAX + 1];
    int value = 0;
    while (read_pair(p, word, value)) {
        for (const SettingKey& key : SETTING_KEYS) {
            if (SDL_strcmp(word, key.name) == 0 && value >= 0 && value <= key.maximum)
                settings.*key.field = value;
        }
    }
}

int settings_format(const Settings& settings, char* out, int size) {
    int length = 0;
    if (size > 0) out[0] = 0;
    for (const SettingKey& key : SETTING_KEYS) {
        int room = size - length > 0 ? size - length : 0;
        int n =
            SDL_snprintf(out + (room ? length : 0), room, "%s %d\n", key.name, settings.*key.field);
        if (n > 0) length += n;
    }
    return length;
}

void settings_read(App& app) {
    char path[1100];
    if (!data_file(app, FILE_NAME, path, sizeof path)) return; // logged; the defaults stay
    size_t size = 0;
    void* text = SDL_LoadFile(path, &size); // zero-terminated by SDL
    if (!text) return;
    settings_parse(g_settings, static_cast<const char*>(text));
    SDL_free(text);
}

void settings_write(App& app) {
    char path[1100];
    if (!data_file(app, FILE_NAME, path, sizeof path)) return; // logged
    char text[512];
    const int length = settings_format(g_settings, text, sizeof text);
    if (length >= int(sizeof text)) {
        SDL_Log("cannot write %s: the settings do not fit their buffer", path);
        return;
    }
    // As the save files: a full disk or a crash mid-write leaves the earlier file whole.
    if (!file_write_whole(path, text, size_t(length)))
        SDL_Log("cannot write %s: %s", path, std::strerror(errno));
    else
        data_folder_flush();
}

void settings_apply(App& app) {
    i18n_use(g_settings.language); // the next frame draws in it, whatever the window
    if (!app.window || (SDL_GetWindowFlags(app.window) & SDL_WINDOW_HIDDEN)) return;
    SDL_SetWindowFullscreen(app.window, g_settings.fullscreen != 0);
}

void settings_toggle_fullscreen(App& app) {
    g_settings.fullscreen = g_settings.fullscreen ? 0 : 1;
    settings_apply(app);
    settings_write(app);
}

void settings_follow_fullscreen(App& app, bool on) {
    // Our own toggles arrive here too, already matching: nothing to write for those.
    if ((g_settings.fullscreen != 0) == on) return;
    g_settings.fullscreen = on ? 1 : 0;
    settings_write(app);
}
