#pragma once
// The twelve integer settings, one module-level record with built-in defaults; the settings
// screen shows eleven, ai_threads is for those who edit the file. They are
// read once at start-up from "settings.txt" in the data folder ("%s %d" lines), applied
// to the sound and the window, and written back whole after every change: a change goes
// through settings_apply and then settings_write. Bad lines are ignored one by one; a
// missing file means defaults. A write that fails logs one line and keeps the earlier
// file whole (the change then lasts for this run only).

struct App;

struct Settings {
    int sound;      // 0..1, sound effects on
    int volume;     // 0..10, track gain volume^2 / 100
    int undo;       // 0..1, offer the Undo button
    int hints;      // 0..1, show movable pieces and targets
    int ai_delay;   // 0..6, index into the computer-versus-computer turn times
    int fullscreen; // 0..1, the window covers the screen
    int auto_throw; // 0..1, throw for a human without pressing Throw
    int ai_threads; // 0..64, the computer player's searching threads at most; 0: every core
                    // the program may use (more than two gained Expert nothing measurable)
    int win_chance; // 0..1, the bar beside the board with each side's chance to win
    int tutor;      // 0..2, hold a person's move: 0 never, 1 a mistake or worse, 2 a blunder
    int motion;     // 0..1, 0 full, 1 reduced: throws and moves shown in place, no fades
    int language;   // 0..6, a Language: 0 the system's, 1 English, 2 Deutsch, ... 6 Português

    bool operator==(const Settings&) const = default;
};

constexpr Settings SETTINGS_DEFAULTS = {1, 7, 1, 1, 2, 0, 0, 2, 0, 0, 0, 0};

extern Settings g_settings; // the program's settings

// The file
void settings_read(App& app);  // "settings.txt" in the data folder; missing file keeps values
void settings_write(App& app); // all twelve lines, replacing the file whole; logs a failure
void settings_apply(App& app); // the language to the texts, full screen to the window (the
                               // sound follows through sound_follow_settings, a layer up)
void settings_toggle_fullscreen(App& app);          // F11 / Alt+Return: flip, apply, write
void settings_follow_fullscreen(App& app, bool on); // the window entered or left full screen:
                                                    // the setting follows, written if changed

// Text form, so parsers and tests need no files
void settings_parse(Settings& settings, const char* text); // "%63s %d" pairs until a bad one
int settings_format(const Settings& settings, char* out, int size); // the file's text; its length
