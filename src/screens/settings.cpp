// The settings screen: one row of choices per setting, each change applied and written at once.
#include "core/settings.h"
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

constexpr float LABEL_X = 300, ROW_X = 900, ROW_H = 56;

} // namespace

void settings_screen(App& app) {
    const Frame frame = frame_of(app);
    draw_background(app.renderer);
    draw_text_centred(app.renderer, 960, 60, 6.0f, COLOUR_TEXT, "Settings");
    draw_panel(app.renderer, 260, 150, 1400, 790, COLOUR_PANEL, COLOUR_FRAME);

    bool changed = false;
    for (const SettingRow& row : SETTING_ROWS) {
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

    if (button(frame, 760, 970, 400, 70, "Done", true) || key_pressed(app.input, SDLK_ESCAPE)) {
        app.input.key = 0;
        app.screen = app.back_screen;
    }
}
