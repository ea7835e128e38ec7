// The turn flow of the play screen: throws, moves, their timings and sounds, the computer's
// turn driver, and the order of work in a frame.

#include "screens/play/play.h"

#include "ai/ai.h"
#include "board/board.h"
#include "core/app.h"
#include "core/settings.h"
#include "core/setup.h"
#include "draw/layers.h"
#include "i18n/i18n.h"
#include "rules/rules.h"
#include "screens/play/play_internal.h"
#include "sound/sound.h"

#include <algorithm>

namespace {

constexpr float STEP_SOUND_LEAD_MS = 30; // a step's sound comes just before the piece lands
// Work in slices (the computer's search, the coach's asks) runs this long in all at the end of
// a frame: with the drawing, well inside the 20 ms a frame may take.
constexpr double SLICE_MS = 8;

// Reset of the screen's timers shared by a new game and a resumed one.
void open_play_screen(App& app) {
    app.screen = SCREEN_PLAY;
    app.play.menu_open = 0;
    app.play.view_board = 0;
    app.table.game_on = 1;
    app.play.paused = 0;
    app.play.thrown_at = 0;
    app.play.slide_start = 0;
    app.play.turn_clock = app.now;
    app.play.result_at = 0;
    app.play.win_sound_done = 1;
    app.play.hover_from = -1;
    app.play.key_pick = 0;
    coach_play_reset(app);
}

// The answer of a finished worker (or of the search made in place) is taken once; a stale
// one, for a game that has moved on since, is dropped.
void take_answer(App& app) {
    join_thinking(app);
    SDL_SetAtomicInt(&app.ai.done, 0);
    if (app.table.game.moves_played == app.ai.moves_played) play_move(app, app.ai.move);
}

// The last move's animation at the frame's clock.
SlideClock slide_now(const App& app) {
    return slide_clock(app.table.game, app.play, app.now);
}

} // namespace

// ---- Timings --------------------------------------------------------------------------------

int slide_ms(const App& app) {
    return int(slide_now(app).slide);
}

int slide_total_ms(const App& app) {
    const SlideClock clock = slide_now(app);
    return int(app.table.game.last_move.captured != 0 ? clock.flight : clock.slide);
}

bool slide_running(const App& app) {
    return slide_now(app).running;
}

bool throw_settled(const App& app) {
    return app.table.game.roll >= 0 && app.now >= app.play.thrown_at + SETTLE_MS;
}

// ---- Changing the game ----------------------------------------------------------------------

void throw_dice(App& app) {
    Game& game = app.table.game;
    if (game.roll >= 0 || game.winner >= 0) return;
    game_throw(game);
    app.play.turn_clock = app.play.thrown_at = app.now;
    frame_wake_at(app, 0); // late in a frame, the throw shows from the next
    sound_play(SOUND_DICE);
    if (!app.in_lesson) autosave_write(app);
}

void play_move(App& app, int from) {
    Game& game = app.table.game;
    if (!game_play(game, from)) return;
    frame_wake_at(app, 0); // late in a frame, the move shows from the next
    const Move& last = game.last_move;
    if (last.from == -1) {
        app.play.slide_steps = 0;
        app.play.slide_start = 0;
    } else {
        app.play.slide_steps = std::abs(last.to - last.from);
        app.play.slide_start = app.play.slide_steps != 0 ? app.now : 0;
    }
    app.play.step_sounds = 0;
    app.play.take_sound_done = 0;
    app.play.win_sound_done = 0;
    app.play.view_board = 0;
    app.play.turn_clock = app.now + uint64_t(slide_total_ms(app));
    if (game.winner >= 0) app.play.result_at = app.play.turn_clock + RESULT_DELAY_MS;
    if (!app.in_lesson) autosave_write(app);
}

bool both_computers(const App& app) {
    return app.table.players[0].computer && app.table.players[1].computer;
}

bool lost_turn_pending(App& app) {
    const Game& game = app.table.game;
    if (game.winner >= 0 || game.roll < 0 || app.now < app.play.thrown_at + SETTLE_MS) return false;
    int moves[MAX_LEGAL];
    if (legal_moves(game, moves) != 0) return false;
    if (app.play.menu_open || app.play.paused) return true;
    frame_wake_at(app, app.play.thrown_at + PASS_MS);
    if (app.now >= app.play.thrown_at + PASS_MS) play_move(app, -1);
    return true;
}

void move_sounds(App& app) {
    const Game& game = app.table.game;
    if (app.play.slide_start != 0) {
        const float t = float(app.now - app.play.slide_start);
        const float step = float(STEP_MS);
        if (app.play.step_sounds < app.play.slide_steps &&
            t >= float(app.play.step_sounds + 1) * step - STEP_SOUND_LEAD_MS) {
            const int k = int((t + STEP_SOUND_LEAD_MS) / step);
            app.play.step_sounds = std::min(k, app.play.slide_steps);
            const bool last = game.last_move.again == 1 && k >= app.play.slide_steps;
            sound_play(last ? SOUND_START : SOUND_PLACE);
        }
        if (game.last_move.captured != 0 && !app.play.take_sound_done &&
            t >= float(slide_ms(app))) {
            app.play.take_sound_done = 1;
            sound_play(SOUND_TAKE);
        }
    }
    if (!app.in_lesson && game.winner >= 0 && !app.play.win_sound_done &&
        app.now >= app.play.result_at) {
        app.play.win_sound_done = 1;
        sound_play(SOUND_WIN);
    }
}

void start_new_game(App& app) {
    stop_thinking(app);
    app.name_edit = 0;
    ensure_default_names(app);
    app.table.players[0] = app.setup_players[0];
    app.table.players[1] = app.setup_players[1];
    const uint64_t first = SDL_rand_bits();
    const uint64_t second = SDL_rand_bits();
    game_new(app.table.game, app.setup_variant, (second << 32) | first);
    app.table.hints[0] = app.table.hints[1] = 0;
    note_start(app, app.table.game);
    open_play_screen(app);
    sound_play(SOUND_START);
    toast_show(app, tr("By lot, %s begins"), app.table.players[app.table.game.turn].name);
    if (!app.in_lesson) autosave_write(app);
}

void resume_play(App& app) {
    stop_thinking(app);
    open_play_screen(app);
}

// ---- The computer's turn --------------------------------------------------------------------

void drive_computer(App& app) {
    // Work in slices takes its share of every frame of the screen, menu or pause or not, as a
    // thread would run on meanwhile: the coach's asks at most half while the computer searches
    // in slices too, and the search what they leave.
    const double start = search_clock();
    if (coach_play_slice(app, app.ai.fiber ? SLICE_MS / 2 : SLICE_MS)) frame_wake_at(app, 0);
    const double left = SLICE_MS - 1000.0 * (search_clock() - start);
    if (think_slice(app, std::max(left, SLICE_MS / 4))) frame_wake_at(app, 0);
    Game& game = app.table.game;
    const int side = game.turn;
    if (app.screen != SCREEN_PLAY || !app.table.game_on || game.winner != -1 || side < 0 ||
        side > 1 || !app.table.players[side].computer || app.play.paused)
        return;
    if (slide_running(app)) return;
    uint64_t wait = COMPUTER_WAIT_MS;
    if (both_computers(app)) wait = AI_DELAY_MS[std::clamp(g_settings.ai_delay, 0, 6)] / 2;
    if (game.roll == -1) {
        if (app.play.menu_open) return;
        frame_wake_at(app, app.play.turn_clock + wait);
        if (app.now >= app.play.turn_clock + wait) throw_dice(app);
        return;
    }
    if (lost_turn_pending(app)) return;
    if (!thinking(app)) {
        // From SDL's generator, as the game's seed is: a screenshot run fixes both.
        const uint64_t bits = uint64_t(SDL_rand_bits()) << 32 | SDL_rand_bits();
        const uint64_t seed = bits ^ (uint64_t(game.moves_played) << 40);
        start_thinking(app, app.table.players[side].level, seed);
        if (!thinking(app))
            take_answer(app); // searched here already
        else if (app.ai.fiber)
            frame_wake_at(app, 0); // its first slice
        return;
    }
    // Until the answer is in, the worker's own event wakes the loop (a search in slices asks
    // for the next frame itself).
    if (SDL_GetAtomicInt(&app.ai.done) != 1 || app.play.menu_open) return;
    frame_wake_at(app, app.play.thrown_at + wait + SETTLE_MS);
    if (app.now >= app.play.thrown_at + wait + SETTLE_MS) take_answer(app);
}

// ---- The frame ------------------------------------------------------------------------------

BoardLayout play_layout(const App& app) {
    return {PLAY_BOARD_X, PLAY_BOARD_Y, PLAY_BOARD_W, app.table.game.variant};
}

namespace {

const char BACKDROP[VARIANT_COUNT] = {}; // their addresses name each rule set's backdrop

void paint_backdrop(SDL_Renderer*, const void* context, float, float) {
    App& app = *static_cast<App*>(const_cast<void*>(context));
    const BoardLayout layout = play_layout(app);
    draw_background(app.renderer);
    panel_backing(app, SIDE_DARK);
    panel_backing(app, SIDE_LIGHT);
    draw_board(app.renderer, &layout);
}

// The table, both panels' backings and the board change only with the turn: drawn as one
// opaque copy they cost a plain copy of the canvas. Nothing else of the frame lies beneath
// them, so the picture is the one drawn piece by piece.
void draw_backdrop(App& app) {
    const int variant = std::clamp(app.table.game.variant, 0, VARIANT_COUNT - 1);
    const uint64_t kind =
        uint64_t(panel_frame_colour(app, SIDE_DARK)) << 32 | panel_frame_colour(app, SIDE_LIGHT);
    draw_opaque_layer(app.renderer, &BACKDROP[variant], kind, SDL_FRect{0, 0, CANVAS_W, CANVAS_H},
                      paint_backdrop, &app);
}

} // namespace

namespace {

// The movable pieces' from squares in their order along the path, the waiting pile first.
int moves_in_path_order(const Game& game, int* moves) {
    const int count = legal_moves(game, moves);
    std::sort(moves, moves + count);
    return count;
}

// The place in `moves` a key puts the keys' ring on, from the place it is on now (-1 none):
// the arrows step along the path, wrapping; a digit names a piece by its place. -1 when the
// frame's key is neither, or names no piece.
int key_pick_place(const Input& input, int count, int now) {
    if (key_pressed(input, SDLK_RIGHT)) return now < 0 ? 0 : (now + 1) % count;
    if (key_pressed(input, SDLK_LEFT)) return now < 0 ? count - 1 : (now + count - 1) % count;
    for (int k = 0; k < 7; k++)
        if ((key_pressed(input, SDLK_1 + k) || key_pressed(input, SDLK_KP_1 + k)) && k < count)
            return k;
    return -1;
}

} // namespace

void board_hover(App& app, const BoardLayout* layout, bool may_choose) {
    PlayState& play = app.play;
    if (!may_choose || !can_choose(app.table, play, app.now)) {
        play.key_pick = 0;
        play.hover_from = -1;
        return;
    }
    int moves[MAX_LEGAL];
    const int count = moves_in_path_order(app.table.game, moves);
    // The pointer's motion takes the choice back from the keys.
    const Input& in = app.input;
    const bool still = in.pointer_x == play.key_pointer_x && in.pointer_y == play.key_pointer_y;
    int place = -1;
    for (int i = 0; i < count && still; i++)
        if (moves[i] == play.key_pick - 1) place = i;
    const int picked = key_pick_place(in, count, place);
    if (picked >= 0) {
        place = picked;
        app.input.key = 0; // spent on the pieces, and the controls' ring hidden: Return is theirs
        app.focus.shown = 0;
        play.key_pointer_x = in.pointer_x;
        play.key_pointer_y = in.pointer_y;
    }
    play.key_pick = place >= 0 ? moves[place] + 1 : 0;
    play.hover_from =
        place >= 0 ? moves[place] : piece_at_pointer(app.input, app.table.game, layout);
}

int board_pick(App& app, const BoardLayout* layout) {
    Input& in = app.input;
    // Return plays the piece the keys ring.
    if (app.play.key_pick > 0 && app.play.hover_from == app.play.key_pick - 1 &&
        (key_pressed(in, SDLK_RETURN) || key_pressed(in, SDLK_KP_ENTER))) {
        in.key = 0;
        const int from = app.play.hover_from;
        app.play.hover_from = -1;
        app.play.key_pick = 0;
        return from;
    }
    // The piece moves only when the click's press began on it too.
    if (app.play.hover_from < 0 || !in.released ||
        piece_pressed(in, app.table.game, layout) != app.play.hover_from)
        return -1;
    in.released = 0;
    const int from = app.play.hover_from;
    app.play.hover_from = -1;
    app.play.key_pick = 0;
    return from;
}

bool board_click(App& app, const BoardLayout* layout) {
    const int from = board_pick(app, layout);
    if (from < 0) return false;
    play_move(app, from);
    return true;
}

void play_screen(App& app) {
    const Game& game = app.table.game;
    const BoardLayout layout = play_layout(app);
    coach_follow(app);
    draw_backdrop(app);

    const bool result_phase = game.winner >= 0 && app.now >= app.play.result_at;
    if (game.winner >= 0 && !result_phase) frame_wake_at(app, app.play.result_at);
    const bool inert = app.play.menu_open || (result_phase && !app.play.view_board);

    // A move the tutor holds waits for its answer: no other pick meanwhile.
    board_hover(app, &layout, !inert && !tutor_holding(app));

    panel_contents(app, SIDE_DARK);
    panel_contents(app, SIDE_LIGHT);
    coach_bar(app);
    draw_scene_over_board(frame_of(app), app.table, app.play, &layout);
    coach_rings(app, &layout);
    dice_tray(app, PLAY_TRAY_TOP, PLAY_TRAY_H, !inert);

    const int picked = board_pick(app, &layout);
    if (picked >= 0) pick_move(app, picked);
    if (!inert && app.table.game_on && game.winner == -1 && !app.table.players[game.turn].computer)
        lost_turn_pending(app);

    coach_panels(app); // before the controls: its Escape takes a held move back
    play_controls(app, result_phase, inert || tutor_holding(app));
    move_sounds(app);

    if (app.play.menu_open)
        play_menu(app);
    else if (inert)
        result_panel(app);

    if (app.screen == SCREEN_PLAY) drive_computer(app);
}
