// Side panels: each side's piece, name and kind, the status line of the turn, and the rows of
// waiting and home pieces.

#include <SDL3/SDL.h>

#include "ai/ai.h"
#include "board/board.h"
#include "core/app.h"
#include "core/settings.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "rules/rules.h"
#include "screens/play/play.h"
#include "screens/play/play_internal.h"

namespace {
constexpr float FRAME_X = 23, FRAME_DROP = 7, FRAME_W = 1514, FRAME_H = 220, FRAME_RADIUS = 20;
constexpr float NAME_SCALE = 3, NAME_WIDTH = 300;
constexpr Rgba STATUS_STUCK = 0xFF78A0FF; // the turn is lost: nothing to do but watch
constexpr Rgba SLOT_SHADOW = 0x5A000000;
constexpr float SLOT_RADIUS = 32, RING_RADIUS = 36.48f;
constexpr float CAPTION_GAP = 8; // the least room between a row's caption and what is beside it

// The side whose turn it is, once the last move's animation has ended.
bool active_side(const App& app, int side) {
    return app.table.game.winner == -1 && app.table.game.turn == side && !slide_running(app);
}

bool nothing_legal(const Game& game) {
    int moves[MAX_LEGAL];
    return legal_moves(game, moves) == 0;
}
} // namespace

StatusLine status_text(const App& app, int side) {
    const Game& game = app.table.game;
    if (game.winner == side) return {tr("Winner!"), COLOUR_HIGHLIGHT};
    if (!active_side(app, side)) return {"", COLOUR_TEXT};
    const bool settled = app.now >= app.play.thrown_at + SETTLE_MS;
    if (game.roll >= 0 && settled && nothing_legal(game))
        return {game.roll == 0 ? tr("Threw nothing") : tr("Nothing can move"), STATUS_STUCK};
    if (app.table.players[side].computer) {
        if (app.play.paused) return {tr("Paused"), COLOUR_TEXT};
        return {game.roll < 0 ? tr("Throwing...") : tr("Thinking..."), COLOUR_TEXT};
    }
    if (game.roll < 0) {
        const bool again = game.last_move.again == 1 && game.moves_played > 0;
        return {again ? tr("Throw again!") : tr("Throw the dice"), COLOUR_HIGHLIGHT};
    }
    if (!settled) return {"", COLOUR_TEXT};
    return {tr("Choose a piece"), COLOUR_HIGHLIGHT};
}

PieceRowCounts piece_row_counts(const App& app, int side) {
    const Game& game = app.table.game;
    const Move& last = game.last_move;
    const int length = VARIANTS[game.variant].path_length;
    PieceRowCounts counts = {game.squares[side][0], game.squares[side][length + 1]};
    const SlideClock clock = slide_clock(app.table.game, app.play, app.now);
    // A piece joins a row only when the board's animation has brought it there.
    if (g_settings.motion == 1) return counts; // reduced motion: no piece on its way
    if (last.side == side && last.to > length && clock.sliding) counts.home--;
    if (last.side != side && clock.flying) counts.waiting--;
    return counts;
}

Rgba panel_frame_colour(const App& app, int side) {
    if (app.table.game.winner >= 0 && app.table.game.winner == side) return COLOUR_HIGHLIGHT;
    if (active_side(app, side)) return PIECE_SETS[side].look_colours[look_of(app.table, side)];
    return 0;
}

void panel_backing(App& app, int side) {
    const float y = SIDE_PANEL_TOP[side];
    if (const Rgba frame = panel_frame_colour(app, side))
        fill_round_rect(app.renderer, FRAME_X, y - FRAME_DROP, FRAME_W, FRAME_H, FRAME_RADIUS,
                        frame);
    draw_panel(app.renderer, SIDE_PANEL_X, y, SIDE_PANEL_W, SIDE_PANEL_H, COLOUR_PANEL,
               COLOUR_FRAME);
}

void piece_rows(App& app, int side) {
    const Game& game = app.table.game;
    const int pieces = VARIANTS[game.variant].pieces;
    const float top = SIDE_PANEL_TOP[side];
    const PieceRowCounts counts = piece_row_counts(app, side);
    const bool entering =
        can_choose(app.table, app.play, app.now) && game.turn == side && move_target(game, 0) >= 0;
    const int look = look_of(app.table, side);

    for (int row = 0; row < 2; row++) {
        const bool home = row == 1;
        const BoardPoint first = tray_point(side, home, 0);
        // A row's caption stays over its slots: the waiting row's short of the home row, the
        // home row's within the panel.
        const float caption_x = first.x - 32;
        const float caption_right =
            home ? SIDE_PANEL_X + SIDE_PANEL_W : TRAY_HOME_X - 32 - CAPTION_GAP;
        text_bounds_push(SDL_FRect{caption_x, top, caption_right - caption_x, SIDE_PANEL_H});
        if (home)
            draw_text(app.renderer, first.x - 32, top + 24, 2, COLOUR_TEXT_DIM,
                      // TRANSLATORS: pieces that have left the board, over their row (320 units).
                      tr("Home: %d of %d"), counts.home, pieces);
        else
            draw_text(app.renderer, first.x - 32, top + 24, 2, COLOUR_TEXT_DIM, "%s",
                      tr("Waiting to enter"));
        text_bounds_pop();
        for (int k = 0; k < pieces; k++) {
            const BoardPoint at = tray_point(side, home, k);
            fill_ellipse(app.renderer, at.x, at.y, SLOT_RADIUS, SLOT_RADIUS, SLOT_SHADOW);
        }
        const int filled = home ? counts.home : counts.waiting;
        if (!home && entering && filled > 0) {
            // The top of the pile is the piece a click brings on.
            const BoardPoint at = tray_point(side, false, filled - 1);
            if (app.play.hover_from == 0)
                draw_ring(app.renderer, at.x, at.y, RING_RADIUS, 6, COLOUR_HIGHLIGHT);
            else if (g_settings.hints)
                draw_ring(app.renderer, at.x, at.y, RING_RADIUS, 4,
                          rgba_with_alpha(HINT_RING, uint8_t(130 + 110 * scene_pulse(app.now))));
        }
        for (int k = 0; k < filled; k++) {
            const BoardPoint at = tray_point(side, home, k);
            draw_piece(app.renderer, side, look, at.x, at.y, TRAY_PIECE_SIZE, 0, 255);
        }
    }
}

void panel_contents(App& app, int side) {
    const float y = SIDE_PANEL_TOP[side];
    const int look = look_of(app.table, side);
    draw_piece(app.renderer, side, look, 102, y + 66, 92, 0, 255);

    const PlayerSetup& player = app.table.players[side];
    // The name, its kind and the status line stay left of the waiting row.
    text_bounds_push(
        SDL_FRect{SIDE_PANEL_X, y, TRAY_WAITING_X - 32 - CAPTION_GAP - SIDE_PANEL_X, SIDE_PANEL_H});
    draw_text(app.renderer, 170, y + 30, NAME_SCALE, COLOUR_TEXT, "%s",
              fit_text(player.name, NAME_SCALE, NAME_WIDTH));
    if (player.computer) {
        // Out-of-range levels play as the nearest one.
        int level = SDL_clamp(player.level, 0, LEVEL_COUNT - 1);
        // Perfect without its table searches as Expert, and the panel says what plays.
        if (level == LEVEL_PERFECT && !tables_ready(app.tables, app.table.game.variant))
            level = LEVEL_EXPERT;
        // TRANSLATORS: the computer player's level, as in "Medium computer".
        draw_text(app.renderer, 170, y + 74, 1.9f, COLOUR_TEXT_DIM, tr("%s computer"),
                  tr(LEVEL_NAMES[level]));
    } else {
        draw_text(app.renderer, 170, y + 74, 1.9f, COLOUR_TEXT_DIM, "%s", tr("Human"));
    }
    const StatusLine status = status_text(app, side);
    if (status.text[0])
        draw_text(app.renderer, 58, y + 144, 2.5f, status.colour, "%s", status.text);
    text_bounds_pop();
    piece_rows(app, side);
}
