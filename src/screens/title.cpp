// The title screen: the game's name over a board of the chosen rule set, and the way to every
// other screen.
#include "board/board.h"
#include "core/app.h"
#include "draw/button.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "screens/play/play.h"
#include "screens/screens.h"

namespace {

struct MenuEntry {
    const char* label;
    int screen;
};

// The buttons that only change the screen; each returns to the title.
constexpr MenuEntry TITLE_MENU[] = {
    {N_("Load game"), SCREEN_SAVES},
    {N_("Settings"), SCREEN_SETTINGS},
    {N_("How to play"), SCREEN_RULES},
};

constexpr int BACKDROP_LIGHT[] = {2, 4, 6, 11}; // path squares of the standing pieces
constexpr int BACKDROP_DARK[] = {3, 8, 9};

constexpr float BUTTON_X = 1395, BUTTON_W = 460, BUTTON_H = 74, BUTTON_STEP = 92;
constexpr float FIRST_Y = 220; // "Continue", or the column's top when there is none
constexpr float HEADING_X = 690;

// -1: not looked at since start-up or since the autosave was resumed; else the last answer
// of autosave_resumable. Reading the file on every frame would cost a parse per frame.
int g_autosave_answer = -1;

// Looks only when there is no answer yet or the player clicked, so a save written, deleted or
// finished elsewhere shows by the next click at the latest.
void refresh_autosave_answer(App& app) {
    if (g_autosave_answer == -1 || app.input.released)
        g_autosave_answer = autosave_resumable(app) ? 1 : 0;
}

void draw_backdrop(App& app) {
    const BoardLayout layout = {50, 560, 1280, app.setup_variant};
    draw_board(app.renderer, &layout);
    const float size = piece_size(&layout);
    for (int square : BACKDROP_LIGHT) {
        const BoardPoint p = square_point(&layout, 0, square);
        draw_piece(app.renderer, 0, app.setup_players[0].look, p.x, p.y, size, 0, 255);
    }
    for (int square : BACKDROP_DARK) {
        const BoardPoint p = square_point(&layout, 1, square);
        draw_piece(app.renderer, 1, app.setup_players[1].look, p.x, p.y, size, 0, 255);
    }
    draw_text_centred(app.renderer, HEADING_X, 96, 10.0f, COLOUR_HIGHLIGHT, "Pellani");
    draw_text_centred(app.renderer, HEADING_X, 216, 3.0f, COLOUR_TEXT,
                      // TRANSLATORS: the title screen's line under the game's name.
                      "%s", tr("A race of kings, 4,600 years old"));
    // A throw of 3: every die but the third shows its marked tip.
    for (int i = 0; i < 4; i++)
        draw_die(app.renderer, i != 2, i, 480.0f + 140.0f * float(i), 934, 110,
                 37.0f * float(i) - 40.0f);
}

} // namespace

int title_autosave_answer() {
    return g_autosave_answer;
}

void title_forget_autosave() {
    g_autosave_answer = -1;
}

void title_screen(App& app) {
    const Frame frame = frame_of(app);
    draw_background(app.renderer);
    draw_backdrop(app);

    float y0 = FIRST_Y;
    if (app.table.game_on && app.table.game.winner == -1) {
        refresh_autosave_answer(app);
        y0 += BUTTON_STEP;
        focus_main(frame);
        if (button(frame, BUTTON_X, FIRST_Y, BUTTON_W, BUTTON_H, tr("Continue"), true)) {
            resume_play(app);
            return;
        }
    } else {
        refresh_autosave_answer(app);
        if (g_autosave_answer == 1) {
            y0 += BUTTON_STEP;
            focus_main(frame);
            if (button(frame, BUTTON_X, FIRST_Y, BUTTON_W, BUTTON_H, tr("Continue"), true)) {
                // A failed load keeps the answer, and so the button: the loader has said why.
                if (load_game(app, "autosave.json")) g_autosave_answer = -1;
                return;
            }
        }
    }

    if (y0 == FIRST_Y) focus_main(frame); // no Continue: New game is the main action
    if (button(frame, BUTTON_X, y0, BUTTON_W, BUTTON_H, tr("New game"), true))
        app.screen = SCREEN_SETUP;
    if (button(frame, BUTTON_X, y0 + BUTTON_STEP, BUTTON_W, BUTTON_H, tr("Tutorial"), true)) {
        app.lesson_asked = 1; // the tutorial opens its first lesson after this frame
        return;
    }
    float y = y0 + 2 * BUTTON_STEP;
    for (const MenuEntry& entry : TITLE_MENU) {
        if (button(frame, BUTTON_X, y, BUTTON_W, BUTTON_H, tr(entry.label), true)) {
            app.back_screen = SCREEN_TITLE;
            app.screen = entry.screen;
        }
        y += BUTTON_STEP;
    }
#ifndef __EMSCRIPTEN__ // a page is left by closing its tab
    if (button(frame, BUTTON_X, y, BUTTON_W, BUTTON_H, tr("Quit"), true) ||
        key_pressed(app.input, SDLK_ESCAPE))
        app.quit = 1;
#endif

    draw_text(app.renderer, 20, 1046, 1.6f, COLOUR_TEXT_DIM, tr("Version %s"), PELLANI_VERSION);
}
