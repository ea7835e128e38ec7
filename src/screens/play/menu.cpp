// Around the board: the header, Undo, Pause/Resume/Result, Save and Menu with their keys, the
// in-game menu and the result panel.

#include "screens/play/play.h"

#include "core/app.h"
#include "core/settings.h"
#include "draw/button.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "rules/rules.h"
#include "screens/play/play_internal.h"
#include "sound/sound.h"

#include <cstdio>

namespace {

// Draws the controls around the board in immediate mode: each frame the buttons are drawn and a
// click or key acts at once on the shared App state. The play screen runs the column of buttons
// first, then either the in-game menu or the result panel, so a key used by an earlier step has to
// be cleared before a later one sees it. The menu_open and view_board flags set here decide what
// the next frames draw and which controls are live. Changes of screen are made by setting
// app.screen, while the game itself stays in app.table.
constexpr Rgba MENU_DIM = 0x96000000;
constexpr float BUTTON_H = 64;
// Over the buttons, right of the board's side.
constexpr SDL_FRect COLUMN_HEAD = {1556, 0, 338, 126};

struct MenuEntry {
    const char* label;
    float top;
};

// The values are indexes into MENU_ENTRIES, since play_menu switches on the index of the button
// pressed. Both lists must keep the same order.
enum MenuAction { RESUME, SAVE, LOAD, NEW_GAME, SETTINGS, RULES, MAIN_MENU, QUIT };

// Labels are only marked for translation here and go through tr() when drawn. Tops are 88 units
// apart for buttons 72 high, so the last ends at 878, inside the panel's bottom edge at 914.
constexpr MenuEntry MENU_ENTRIES[] = {
    {N_("Resume"), 190},   {N_("Save game"), 278},   {N_("Load game"), 366}, {N_("New game"), 454},
    {N_("Settings"), 542}, {N_("How to play"), 630}, {N_("Main menu"), 718}, {N_("Quit"), 806},
};

// Ctrl as it was held with the frame's key, not at frame time: a quick chord has let go of
// it by then.
bool with_ctrl(const Input& in) {
    return (in.key_mod & SDL_KMOD_CTRL) != 0;
}

// The search is stopped before the game changes: its answer is matched to the game by moves_played
// alone, a count that can come round again after moves are taken back.
void undo(App& app) {
    stop_thinking(app);
    const int before = app.table.game.moves_played;
    game_undo(app.table.game, undo_count(app), game_start(app));
    if (app.table.game.moves_played == before) {
        // The record does not replay from the start noted for it: nothing was taken back.
        toast_show(app, "%s", tr("This move cannot be taken back"));
        return;
    }
    // These timers belong to the throw and move just taken back. With slide_start at 0 move_sounds
    // plays no more steps, and a computer's wait counts afresh from turn_clock.
    app.play.thrown_at = 0;
    app.play.slide_start = 0;
    app.play.view_board = 0;
    app.play.turn_clock = app.now;
    coach_follow(app); // the asks of the position taken back go
    sound_play(SOUND_UNDO);
    if (!app.in_lesson) autosave_write(app);
}

void leave_to(App& app, int screen) {
    app.play.menu_open = 0;
    app.screen = screen;
    app.back_screen = SCREEN_PLAY;
}

} // namespace

// How many log entries one Undo removes, 0 when it is not available. The scan runs back to the
// latest real move of a human, passing over computer moves and lost turns: with sides 0, 1, 0, 1,
// 1 logged and side 0 human, it stops at index 2 and returns 5 - 2 = 3. Two computers have no such
// move, so they go back one at a time, and only while paused or after a win.
int undo_count(const App& app) {
    const Game& game = app.table.game;
    if (!g_settings.undo || !app.table.game_on || game.moves_played == 0) return 0;
    if (both_computers(app)) return app.play.paused || game.winner >= 0 ? 1 : 0;
    for (int i = game.moves_played - 1; i >= 0; --i) {
        const int side = game.move_sides[i];
        if (game.move_log[i].from != LOST_TURN && side >= 0 && side <= 1 &&
            !app.table.players[side].computer)
            return game.moves_played - i;
    }
    return 0;
}

void play_controls(App& app, bool result_phase, bool inert) {
    const Frame frame = frame_of(app);
    const Game& game = app.table.game;
    Input& in = app.input;

    // The rule set and the throw's number head the column of buttons, never over the board's
    // side.
    text_bounds_push(COLUMN_HEAD);
    draw_text_centred(app.renderer, 1725, 30, 2.6f, COLOUR_TEXT, "%s",
                      tr(VARIANTS[game.variant].name));
    draw_text_centred(app.renderer, 1725, 70, 1.9f, COLOUR_TEXT_DIM,
                      // TRANSLATORS: the number of the throw being played, over the buttons.
                      trc("count", "Throw %d"),
                      game.winner >= 0 ? game.moves_played : game.moves_played + 1);
    text_bounds_pop();

    const bool computers = both_computers(app);
    if (g_settings.undo) {
        // The narrow width ends at 1717 and leaves room for Result or Pause at 1733; the full
        // width ends at 1890, where that second button would.
        const float w = result_phase || computers ? 157 : 330;
        const bool enabled = !inert && undo_count(app) > 0;
        const bool by_key = enabled && key_pressed(in, SDLK_Z) && with_ctrl(in);
        if (button(frame, 1560, 130, w, BUTTON_H, tr("Undo"), enabled) || by_key) {
            if (by_key) in.key = 0;
            undo(app);
        }
    }

    const bool second_enabled = !app.play.menu_open;
    if (result_phase && app.play.view_board) {
        if (button(frame, 1733, 130, 157, BUTTON_H, tr("Result"), second_enabled))
            app.play.view_board = 0;
    } else if (computers && game.winner < 0) {
        const bool by_key = second_enabled && key_pressed(in, SDLK_SPACE);
        if (button(frame, 1733, 130, 157, BUTTON_H, app.play.paused ? tr("Resume") : tr("Pause"),
                   second_enabled) ||
            by_key) {
            if (by_key) in.key = 0;
            app.play.paused = !app.play.paused;
            // The wait before a computer's throw is measured from turn_clock, so after a pause it
            // runs again in full.
            app.play.turn_clock = app.now;
        }
    }

    // Never for a computer's turn; over once the game is won.
    if (!result_phase && !computers) {
        const bool enabled = !inert && hint_available(app);
        const bool by_key = enabled && key_pressed(in, SDLK_H) && !with_ctrl(in);
        if (button(frame, HINT_X, HINT_Y, HINT_W, HINT_H, tr("Hint"), enabled) || by_key) {
            if (by_key) in.key = 0;
            ask_hint(app);
        }
    }

    const bool save_key = key_pressed(in, SDLK_S) && with_ctrl(in);
    if (button(frame, 1560, 900, 330, BUTTON_H, tr("Save"), !inert) || save_key) {
        if (save_key) in.key = 0;
        save_named(app);
    }

    if (button(frame, 1560, 980, 330, BUTTON_H, tr("Menu"), !app.play.menu_open) ||
        (!app.play.menu_open && key_pressed(in, SDLK_ESCAPE))) {
        // play_menu runs later in this same frame and takes Escape as Resume, so a key left set
        // would close the menu as it opens.
        in.key = 0;
        app.play.menu_open = 1;
    }
}

void play_menu(App& app) {
    const Frame frame = frame_of(app);
    fill_rect(app.renderer, 0, 0, CANVAS_W, CANVAS_H, MENU_DIM);
    draw_panel(app.renderer, 660, 90, 600, 824, COLOUR_TILE, COLOUR_FRAME);
    text_bounds_push(SDL_FRect{660, 90, 600, 824});
    draw_text_centred(app.renderer, 960, 120, 4, COLOUR_TEXT, "%s", tr("Menu"));

    int chosen = -1;
    // button() comes before the test of chosen, so every entry is still drawn after one is picked,
    // and the first pick wins.
    for (int i = 0; i < int(sizeof(MENU_ENTRIES) / sizeof(MENU_ENTRIES[0])); ++i)
        if (button(frame, 700, MENU_ENTRIES[i].top, 520, 72, tr(MENU_ENTRIES[i].label), true) &&
            chosen < 0)
            chosen = i;
    text_bounds_pop();
    if (chosen < 0 && key_pressed(app.input, SDLK_ESCAPE)) {
        app.input.key = 0;
        chosen = RESUME;
    }
    switch (chosen) {
    case RESUME:
        app.play.menu_open = 0;
        break;
    case SAVE:
        save_named(app);
        app.play.menu_open = 0;
        break;
    case LOAD:
        leave_to(app, SCREEN_SAVES);
        break;
    case NEW_GAME:
        leave_to(app, SCREEN_SETUP);
        break;
    case SETTINGS:
        leave_to(app, SCREEN_SETTINGS);
        break;
    case RULES:
        leave_to(app, SCREEN_RULES);
        break;
    case MAIN_MENU:
        leave_to(app, SCREEN_TITLE);
        break;
    case QUIT:
        app.quit = 1;
        break;
    default:
        break;
    }
}

// Needs a winner of 0 or 1, as it indexes the players and squares; any other value draws nothing.
void result_panel(App& app) {
    const Frame frame = frame_of(app);
    const Game& game = app.table.game;
    const int winner = game.winner;
    if (winner < 0 || winner > 1) return;
    const int loser = 1 - winner;
    const Variant& variant = VARIANTS[game.variant];

    draw_panel(app.renderer, 350, 375, 860, 410, COLOUR_TILE, COLOUR_HIGHLIGHT);
    text_bounds_push(SDL_FRect{350, 375, 860, 410});
    draw_piece(app.renderer, winner, app.table.players[winner].look, 450, 483, 120, 0, 255);
    char line[64];
    std::snprintf(line, sizeof(line), tr("%s wins!"), app.table.players[winner].name);
    draw_text(app.renderer, 546, 425, 4.2f, COLOUR_HIGHLIGHT, "%s", fit_text(line, 4.2f, 640));
    // The square after the path, path_length + 1, holds a side's count of pieces home. The plural
    // form follows the winner's number of pieces.
    draw_text(app.renderer, 546, 487, 2.2f, COLOUR_TEXT,
              trn("All %d piece home, to the other player's %d",
                  "All %d pieces home, to the other player's %d", variant.pieces),
              variant.pieces, int(game.squares[loser][variant.path_length + 1]));

    focus_main(frame);
    // TRANSLATORS: the result panel's four buttons are 185 units wide each.
    if (button(frame, 386, 601, 185, 64, tr("Rematch"), true)) {
        // start_new_game seats its players from the setup fields, so the present ones are copied
        // there first.
        app.setup_players[0] = app.table.players[0];
        app.setup_players[1] = app.table.players[1];
        app.setup_variant = game.variant;
        start_new_game(app);
        text_bounds_pop();
        // game refers to the live table, which now holds the new game, so the remaining buttons
        // must not run on it. The text bounds are popped first to keep push and pop paired.
        return;
    }
    if (button(frame, 587, 601, 185, 64, tr("New game"), true)) app.screen = SCREEN_SETUP;
    // With view_board set, play_screen stops drawing this panel and the board's controls come
    // alive; the Result button clears it again.
    if (button(frame, 788, 601, 185, 64, tr("View board"), true)) app.play.view_board = 1;
    if (button(frame, 989, 601, 185, 64, tr("Main menu"), true)) app.screen = SCREEN_TITLE;
    // The review is a screen of its own, on a copy of the game; Back returns here.
    if (button(frame, 587, 681, 386, 64, tr("Review the game"), true))
        review_open(app, game, app.table.start, app.table.players, app.table.hints);
    text_bounds_pop();
}
