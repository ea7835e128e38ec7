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
#include "i18n/i18n.h"
#include "screens/screens.h"
#include "sound/sound.h"

namespace {

constexpr const char* OFF_ON[] = {N_("Off"), N_("On")};
constexpr const char* VOLUMES[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
// TRANSLATORS: the computer's turn times, in seconds; each fits a choice 100 units wide.
constexpr const char* TURN_TIMES[] = {N_("None"), N_("0.5 s"), N_("1 s"), N_("2 s"),
                                      N_("3 s"),  N_("5 s"),   N_("8 s")};
constexpr const char* TUTOR_CHOICES[] = {N_("Off"), N_("Mistakes"), N_("Blunders")};
// TRANSLATORS: Motion's choices: full animation, or reduced motion.
constexpr const char* MOTIONS[] = {N_("Full"), N_("Reduced")};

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
    // TRANSLATORS: a setting's name, at most 584 units wide at scale 2.6, left of its choices.
    {N_("Sound"), 200, nullptr, 0, 190, 260, OFF_ON, 2, &Settings::sound, 0},
    {N_("Volume"), 284, nullptr, 0, 274, 700, VOLUMES, 10, &Settings::volume, 1},
    {N_("Undo"), 386, N_("Offer the Undo button; the dice fall the same way again"), 420, 376, 260,
     OFF_ON, 2, &Settings::undo, 0},
    {N_("Show possible moves"), 488, N_("Which pieces can move, and where to"), 522, 478, 260,
     OFF_ON, 2, &Settings::hints, 0},
    {N_("Computer turn time"), 590, N_("Shortest turn when two computers play each other"), 624,
     580, 700, TURN_TIMES, 7, &Settings::ai_delay, 0},
    {N_("Throw for me"), 692, N_("The dice are thrown without pressing Throw"), 726, 682, 260,
     OFF_ON, 2, &Settings::auto_throw, 0},
    {N_("Full screen"), 794, N_("Also F11"), 828, 784, 260, OFF_ON, 2, &Settings::fullscreen, 0},
};

// The coach's section, which Motion shares (the game's has no room for an eighth row): the
// same rows, from the panel's top.
constexpr SettingRow COACH_ROWS[] = {
    // TRANSLATORS: a note under a setting's name, at most 584 units wide at scale 1.6.
    {N_("Win chance"), 200, N_("A bar beside the board with each side's chance to win"), 234, 190,
     260, OFF_ON, 2, &Settings::win_chance, 0},
    {N_("Tutor"), 302, N_("Holds a poor move of yours and says what it gives away"), 336, 292, 700,
     TUTOR_CHOICES, 3, &Settings::tutor, 0},
    {N_("Motion"), 404, N_("Reduced: the dice and pieces show where they land, no fades"), 438, 394,
     480, MOTIONS, 2, &Settings::motion, 0},
};

constexpr float LABEL_X = 300, ROW_X = 900, ROW_H = 56;
constexpr float LABEL_W = ROW_X - LABEL_X - 16; // a name's and a note's room, left of the choices
constexpr SDL_FRect PANEL = {260, 150, 1400, 790};
constexpr SDL_FRect LABEL_ROOM = {LABEL_X, PANEL.y, LABEL_W, PANEL.h};
constexpr float HINT_Y = 1054; // the keys' or the pad's hint line, below Done

// The sections' tabs sit above the panel's left end, clear of the title: the game's rows, and
// the assists (the coach's and Motion), would not fit one panel at their size.
enum SettingsSection { SECTION_GAME, SECTION_COACH, SECTION_PERFECT, SECTION_LANGUAGE };
// TRANSLATORS: the settings' section tabs, each 180 units wide.
constexpr const char* SECTIONS[] = {N_("Game"), N_("Assists"), N_("Perfect play")};
constexpr float TABS_X = 260, TABS_Y = 78, TABS_W = 540, TABS_H = 56;
// Language has a tab of its own at the panel's right end, where a player looks for it, and a
// whole panel, whose room the seven names in their own words need.
// TRANSLATORS: the settings' tab and row of the game's language; the tab is 180 units wide.
constexpr const char* LANGUAGE_TAB[] = {N_("Language")};
constexpr float LANGUAGE_TAB_X = 1480, LANGUAGE_TAB_W = 180;
constexpr float TITLE_W = 2 * (960 - (TABS_X + TABS_W) - 16); // centred at 960, clear of the tabs
constexpr float LANGUAGE_ROW_Y = 270, LANGUAGE_ROW_W = 1320, LANGUAGE_NOTE_Y = 356;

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
        // A translation longer than the room left of the choices is drawn smaller.
        const char* label = tr(row.label);
        text_bounds_push(LABEL_ROOM);
        draw_text(app.renderer, LABEL_X, row.label_y, fit_scale(label, 2.6f, LABEL_W), COLOUR_TEXT,
                  "%s", label);
        if (row.note) {
            const char* note = tr(row.note);
            draw_text(app.renderer, LABEL_X, row.note_y, fit_scale(note, 1.6f, LABEL_W),
                      COLOUR_TEXT_DIM, "%s", note);
        }
        text_bounds_pop();
        // The volume is meaningless while the sound is off, as set by the row above.
        const bool enabled = row.field != &Settings::volume || g_settings.sound == 1;
        int& value = g_settings.*row.field;
        int selected = value - row.first; // a volume of 0 shows no choice
        const char* choices[10];
        tr_each(row.choices, row.count, choices);
        if (option_row(frame, ROW_X, row.row_y, row.row_w, ROW_H, choices, row.count, &selected,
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

void language_section(App& app) {
    const Frame frame = frame_of(app);
    draw_text(app.renderer, LABEL_X, 200, 2.6f, COLOUR_TEXT, "%s", tr(LANGUAGE_TAB[0]));
    const char* names[LANGUAGE_COUNT];
    for (int i = 0; i < LANGUAGE_COUNT; ++i)
        names[i] = i == LANGUAGE_SYSTEM ? tr(LANGUAGES[i].name) : LANGUAGES[i].name;
    int selected = g_settings.language;
    if (option_row(frame, LABEL_X, LANGUAGE_ROW_Y, LANGUAGE_ROW_W, ROW_H, names, LANGUAGE_COUNT,
                   &selected, true)) {
        g_settings.language = selected;
        settings_apply(app);
        settings_write(app);
    }
    draw_text(app.renderer, LABEL_X, LANGUAGE_NOTE_Y, 1.6f, COLOUR_TEXT_DIM,
              // TRANSLATORS: %s is the name of a language in its own words, e.g. "Deutsch".
              tr("System follows the desktop's language, now %s"),
              LANGUAGES[i18n_system_language()].name);
}

void perfect_section(App& app) {
    const Frame frame = frame_of(app);
    Tables& t = app.tables;
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        const float y = TABLE_ROW_Y + TABLE_ROW_STEP * float(v);
        bool enabled = false;
        const char* label = perfect_play_button(app, v, &enabled);
        // The name and its state line stay left of the row's button, where it has one.
        const float right = label ? TABLE_BUTTON_X - 16 : PANEL.x + PANEL.w - 16;
        text_bounds_push(SDL_FRect{LABEL_X, y - 6, right - LABEL_X, ROW_H + 24});
        draw_text(app.renderer, LABEL_X, y, 2.6f, COLOUR_TEXT, "%s", tr(VARIANTS[v].name));
        char line[256];
        perfect_play_line(app, v, line, sizeof line);
        draw_text(app.renderer, LABEL_X, y + 42, 1.6f, COLOUR_TEXT_DIM, "%s", line);
        text_bounds_pop();
        if (t.rules[v].state == TABLE_REFUSED)
            draw_text(app.renderer, LABEL_X, y + 70, 1.6f, COLOUR_TEXT_DIM,
                      tr("Its file was refused: %s"), tr(t.rules[v].reason));
        if (t.rules[v].state == TABLE_COMPUTING) {
            fill_round_rect(app.renderer, LABEL_X, y + BAR_Y, BAR_W, BAR_H, BAR_H / 2, BAR_TRACK);
            const float done = float(share_of(t));
            if (done > 0)
                fill_round_rect(app.renderer, LABEL_X, y + BAR_Y, std::fmax(BAR_W * done, BAR_H),
                                BAR_H, BAR_H / 2, COLOUR_HIGHLIGHT);
        }
        if (!label) continue;
        if (button(frame, TABLE_BUTTON_X, y - 6, TABLE_BUTTON_W, ROW_H, label, enabled)) {
            if (t.rules[v].state == TABLE_COMPUTING) {
                tables_cancel(t);
            } else {
                char why[160];
                if (!tables_start(t, v, why, sizeof why)) toast_show(app, "%s", tr(why));
            }
        }
    }
    draw_text(app.renderer, LABEL_X, 850, 1.6f, COLOUR_TEXT_DIM, "%s",
              tr("Exact values for the Perfect level, computed at low priority while you play,"));
    draw_text(app.renderer, LABEL_X, 878, 1.6f, COLOUR_TEXT_DIM, "%s",
              tr("and kept in the tables folder of the game's data folder."));
}

} // namespace

void perfect_play_line(App& app, int variant, char* out, int size) {
    Tables& t = app.tables;
    const RuleTable& rule = t.rules[variant];
    if (rule.state == TABLE_READY) {
        std::snprintf(out, size_t(size), "%s", tr("Ready: the Perfect level plays by it"));
        return;
    }
#ifdef __EMSCRIPTEN__
    std::snprintf(out, size_t(size), "%s", tr(TABLES_NOT_IN_BROWSER));
    return;
#endif
    if (rule.state == TABLE_COMPUTING) {
        const int percent = int(share_of(t) * 100);
        if (t.cancelling)
            std::snprintf(out, size_t(size), tr("Cancelling at %d %%"), percent);
        else if (t.seconds_left >= 0)
            std::snprintf(out, size_t(size), tr("Computing %d %%, about %d min left"), percent,
                          whole_minutes(t.seconds_left / 60));
        else
            std::snprintf(out, size_t(size), tr("Computing %d %%"), percent);
        return;
    }
    const int mb = int(std::ceil(double(tables_file_bytes(t, variant)) / 1e6));
    const double gb = double(tables_memory_needed(t, variant)) / 1e9;
    const int minutes = whole_minutes(tables_minutes(t, variant));
    // The number that chooses the form is the minutes; the megabytes are always many.
    if (t.computing > 0)
        i18n_format(out, size,
                    trn("Not computed, about %d MB and %d minute; needs %.1f GB of memory; "
                        "waits for %s",
                        "Not computed, about %d MB and %d minutes; needs %.1f GB of memory; "
                        "waits for %s",
                        minutes),
                    mb, minutes, gb, tr(VARIANTS[t.computing - 1].name));
    else
        i18n_format(out, size,
                    trn("Not computed, about %d MB and %d minute; needs %.1f GB of memory",
                        "Not computed, about %d MB and %d minutes; needs %.1f GB of memory",
                        minutes),
                    mb, minutes, gb);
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
        return tr("Cancel");
    }
    if (!tables_memory_enough(t, variant)) return tr("Too little memory");
    *enabled = t.computing == 0; // one table at a time
    return tr("Compute");
}

void settings_section_reset() {
    g_section = SECTION_GAME;
}

void settings_screen(App& app) {
    const Frame frame = frame_of(app);
    draw_background(app.renderer);
    // The title stands between the tabs; a longer word than English's is drawn smaller, its
    // middle where English's is.
    const char* title = tr("Settings");
    const float title_scale = fit_scale(title, 6.0f, TITLE_W);
    draw_text_centred(app.renderer, 960, 60 + 4 * (6.0f - title_scale), title_scale, COLOUR_TEXT,
                      "%s", title);
    // The tabs draw the section before a click changes it: the panel shows the same one, and
    // both follow from the next frame.
    const int section = g_section;
    const char* sections[std::size(SECTIONS)];
    tr_each(SECTIONS, int(std::size(SECTIONS)), sections);
    option_row(frame, TABS_X, TABS_Y, TABS_W, TABS_H, sections, int(std::size(SECTIONS)),
               &g_section, true);
    draw_panel(app.renderer, PANEL.x, PANEL.y, PANEL.w, PANEL.h, COLOUR_PANEL, COLOUR_FRAME);
    text_bounds_push(PANEL);
    if (section == SECTION_LANGUAGE)
        language_section(app);
    else if (section == SECTION_PERFECT)
        perfect_section(app);
    else if (section == SECTION_COACH)
        rows_section(app, COACH_ROWS);
    else
        rows_section(app, SETTING_ROWS);
    text_bounds_pop();

    // After the section's rows in the keys' order, so that ↓ from the tabs reaches those rows.
    const char* language_tab[] = {tr(LANGUAGE_TAB[0])};
    int language_chosen = section == SECTION_LANGUAGE ? 0 : -1;
    if (option_row(frame, LANGUAGE_TAB_X, TABS_Y, LANGUAGE_TAB_W, TABS_H, language_tab, 1,
                   &language_chosen, true))
        g_section = SECTION_LANGUAGE;

    draw_hint_line(app, 960, HINT_Y);
    if (button(frame, 760, 970, 400, 70, tr("Done"), true) || key_pressed(app.input, SDLK_ESCAPE)) {
        app.input.key = 0;
        app.screen = app.back_screen;
    }
}
