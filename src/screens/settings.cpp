// The settings screen, in three sections: the game's settings and the coach's, one row of
// choices each, every change applied and written at once; and perfect play, a row a rule set
// with its table's state and the button that computes it.
#include "core/settings.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>

#include "board/board.h"
#include "core/app.h"
#include "draw/button.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "screens/screens.h"
#include "sound/sound.h"

namespace {

constexpr const char* OFF_ON[] = {"Off", "On"};
constexpr const char* VOLUMES[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
constexpr const char* TURN_TIMES[] = {"None", "0.5 s", "1 s", "2 s", "3 s", "5 s", "8 s"};
constexpr const char* TUTOR_CHOICES[] = {"Off", "Mistakes", "Blunders"};
constexpr const char* MOTIONS[] = {"Full", "Reduced"};

struct SettingRow {
    const char* label;
    float label_y;
    const char* note; // the second line, or null
    float note_y;
    float row_y;
    float row_w;
    const char* const* choices;
    int count;
    int Settings::*field;
    int first; // the setting's value of the first choice
};

constexpr SettingRow SETTING_ROWS[] = {
    {"Sound", 200, nullptr, 0, 190, 260, OFF_ON, 2, &Settings::sound, 0},
    {"Volume", 284, nullptr, 0, 274, 700, VOLUMES, 10, &Settings::volume, 1},
    {"Undo", 386, "Offer the Undo button; the dice fall the same way again", 420, 376, 260, OFF_ON,
     2, &Settings::undo, 0},
    {"Show possible moves", 488, "Which pieces can move, and where to", 522, 478, 260, OFF_ON, 2,
     &Settings::hints, 0},
    {"Computer turn time", 590, "Shortest turn when two computers play each other", 624, 580, 700,
     TURN_TIMES, 7, &Settings::ai_delay, 0},
    {"Throw for me", 692, "The dice are thrown without pressing Throw", 726, 682, 260, OFF_ON, 2,
     &Settings::auto_throw, 0},
    {"Full screen", 794, "Also F11", 828, 784, 260, OFF_ON, 2, &Settings::fullscreen, 0},
};

// The coach's section, which Motion shares (the game's has no room for an eighth row): the
// same rows, from the panel's top.
constexpr SettingRow COACH_ROWS[] = {
    {"Win chance", 200, "A bar beside the board with each side's chance to win", 234, 190, 260,
     OFF_ON, 2, &Settings::win_chance, 0},
    {"Tutor", 302, "Holds a poor move of yours and says what it gives away", 336, 292, 700,
     TUTOR_CHOICES, 3, &Settings::tutor, 0},
    {"Motion", 404, "Reduced: the dice and pieces show where they land, no fades", 438, 394, 480,
     MOTIONS, 2, &Settings::motion, 0},
};

constexpr float LABEL_X = 300, ROW_X = 900, ROW_H = 56;
constexpr float HINT_Y = 1054; // the keys' or the pad's hint line, below Done

// The sections' tabs sit above the panel's left end, clear of the title: the game's rows, and
// the assists (the coach's and Motion), would not fit one panel at their size.
enum SettingsSection { SECTION_GAME, SECTION_COACH, SECTION_PERFECT };
constexpr const char* SECTIONS[] = {"Game", "Assists", "Perfect play"};
constexpr float TABS_X = 260, TABS_Y = 78, TABS_W = 540, TABS_H = 56;

// Perfect play: a row a rule set, its name and state on the left, its button on the right.
constexpr float TABLE_ROW_Y = 200, TABLE_ROW_STEP = 210;
constexpr float TABLE_BUTTON_X = 1280, TABLE_BUTTON_W = 340;
constexpr float BAR_Y = 96, BAR_W = 900, BAR_H = 22; // below the row's name, while computing
constexpr Rgba BAR_TRACK = 0xFF3A2420;

int g_section = SECTION_GAME; // the section shown

void rows_section(App& app, std::span<const SettingRow> rows) {
    const Frame frame = frame_of(app);
    bool changed = false;
    for (const SettingRow& row : rows) {
        draw_text(app.renderer, LABEL_X, row.label_y, 2.6f, COLOUR_TEXT, "%s", row.label);
        if (row.note)
            draw_text(app.renderer, LABEL_X, row.note_y, 1.6f, COLOUR_TEXT_DIM, "%s", row.note);
        // The volume is meaningless while the sound is off, as set by the row above.
        const bool enabled = row.field != &Settings::volume || g_settings.sound == 1;
        int& value = g_settings.*row.field;
        int selected = value - row.first; // a volume of 0 shows no choice
        if (option_row(frame, ROW_X, row.row_y, row.row_w, ROW_H, row.choices, row.count, &selected,
                       enabled)) {
            value = selected + row.first;
            changed = true;
        }
    }
    if (changed) {
        settings_apply(app);
        sound_follow_settings();
        settings_write(app);
    }
}

int whole_minutes(double minutes) {
    return minutes < 1 ? 1 : int(std::ceil(minutes));
}

double share_of(const Tables& t) {
    return std::fmin(std::fmax(t.share, 0.0), 1.0);
}

void perfect_section(App& app) {
    const Frame frame = frame_of(app);
    Tables& t = app.tables;
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        const float y = TABLE_ROW_Y + TABLE_ROW_STEP * float(v);
        draw_text(app.renderer, LABEL_X, y, 2.6f, COLOUR_TEXT, "%s", VARIANTS[v].name);
        char line[256];
        perfect_play_line(app, v, line, sizeof line);
        draw_text(app.renderer, LABEL_X, y + 42, 1.6f, COLOUR_TEXT_DIM, "%s", line);
        if (t.rules[v].state == TABLE_REFUSED)
            draw_text(app.renderer, LABEL_X, y + 70, 1.6f, COLOUR_TEXT_DIM,
                      "Its file was refused: %s", t.rules[v].reason);
        if (t.rules[v].state == TABLE_COMPUTING) {
            fill_round_rect(app.renderer, LABEL_X, y + BAR_Y, BAR_W, BAR_H, BAR_H / 2, BAR_TRACK);
            const float done = float(share_of(t));
            if (done > 0)
                fill_round_rect(app.renderer, LABEL_X, y + BAR_Y, std::fmax(BAR_W * done, BAR_H),
                                BAR_H, BAR_H / 2, COLOUR_HIGHLIGHT);
        }
        bool enabled = false;
        const char* label = perfect_play_button(app, v, &enabled);
        if (!label) continue;
        if (button(frame, TABLE_BUTTON_X, y - 6, TABLE_BUTTON_W, ROW_H, label, enabled)) {
            if (t.rules[v].state == TABLE_COMPUTING) {
                tables_cancel(t);
            } else {
                char why[160];
                if (!tables_start(t, v, why, sizeof why)) toast_show(app, "%s", why);
            }
        }
    }
    draw_text(app.renderer, LABEL_X, 850, 1.6f, COLOUR_TEXT_DIM, "%s",
              "Exact values for the Perfect level, computed at low priority while you play,");
    draw_text(app.renderer, LABEL_X, 878, 1.6f, COLOUR_TEXT_DIM, "%s",
              "and kept in the tables folder of the game's data folder.");
}

} // namespace

void perfect_play_line(App& app, int variant, char* out, int size) {
    Tables& t = app.tables;
    const RuleTable& rule = t.rules[variant];
    if (rule.state == TABLE_READY) {
        std::snprintf(out, size_t(size), "%s", "Ready: the Perfect level plays by it");
        return;
    }
#ifdef __EMSCRIPTEN__
    std::snprintf(out, size_t(size), "%s", TABLES_NOT_IN_BROWSER);
    return;
#endif
    if (rule.state == TABLE_COMPUTING) {
        const int percent = int(share_of(t) * 100);
        if (t.cancelling)
            std::snprintf(out, size_t(size), "Cancelling at %d %%", percent);
        else if (t.seconds_left >= 0)
            std::snprintf(out, size_t(size), "Computing %d %%, about %d min left", percent,
                          whole_minutes(t.seconds_left / 60));
        else
            std::snprintf(out, size_t(size), "Computing %d %%", percent);
        return;
    }
    const int mb = int(std::ceil(double(tables_file_bytes(t, variant)) / 1e6));
    const double gb = double(tables_memory_needed(t, variant)) / 1e9;
    const int minutes = whole_minutes(tables_minutes(t, variant));
    const int n = std::snprintf(
        out, size_t(size), "Not computed, about %d MB and %d minute%s; needs %.1f GB of memory", mb,
        minutes, minutes == 1 ? "" : "s", gb);
    if (t.computing > 0 && n > 0 && n < size)
        std::snprintf(out + n, size_t(size - n), "; waits for %s", VARIANTS[t.computing - 1].name);
}

const char* perfect_play_button(App& app, int variant, bool* enabled) {
    Tables& t = app.tables;
    const int state = t.rules[variant].state;
    *enabled = false;
    if (state == TABLE_READY) return nullptr;
#ifdef __EMSCRIPTEN__
    return nullptr; // nothing to compute with
#endif
    if (state == TABLE_COMPUTING) {
        *enabled = !t.cancelling;
        return "Cancel";
    }
    if (!tables_memory_enough(t, variant)) return "Too little memory";
    *enabled = t.computing == 0; // one table at a time
    return "Compute";
}

void settings_section_reset() {
    g_section = SECTION_GAME;
}

void settings_screen(App& app) {
    const Frame frame = frame_of(app);
    draw_background(app.renderer);
    draw_text_centred(app.renderer, 960, 60, 6.0f, COLOUR_TEXT, "Settings");
    // The tabs draw the section before a click changes it: the panel shows the same one, and
    // both follow from the next frame.
    const int section = g_section;
    option_row(frame, TABS_X, TABS_Y, TABS_W, TABS_H, SECTIONS, int(std::size(SECTIONS)),
               &g_section, true);
    draw_panel(app.renderer, 260, 150, 1400, 790, COLOUR_PANEL, COLOUR_FRAME);
    if (section == SECTION_PERFECT)
        perfect_section(app);
    else if (section == SECTION_COACH)
        rows_section(app, COACH_ROWS);
    else
        rows_section(app, SETTING_ROWS);

    draw_hint_line(app, 960, HINT_Y);
    if (button(frame, 760, 970, 400, 70, "Done", true) || key_pressed(app.input, SDLK_ESCAPE)) {
        app.input.key = 0;
        app.screen = app.back_screen;
    }
}
