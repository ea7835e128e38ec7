// The living board of the table's game: pieces, last-move marks, rings on movable pieces, the
// preview of the move under the pointer, and the hops of a moving piece and a taken one.
#include <SDL3/SDL.h>

#include <cmath>

#include "board/board.h"
#include "core/app.h"
#include "core/settings.h"
#include "rules/rules.h"

namespace {
// White at part strength; last_move_marks uses it for both ends of the move, which differ by ring
// size and not by colour.
constexpr Rgba LAST_MOVE_MARK = 0xAAFFFFFF;
constexpr Rgba CAPTURE_RING = 0x3246FF; // alpha pulses 160..250
constexpr Rgba LANDING_RING = 0xDC96FF82;

int path_length(const Game& game) {
    return VARIANTS[game.variant].path_length;
}

BoardPoint lerp(BoardPoint a, BoardPoint b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

bool listed(const int* moves, int count, int square) {
    for (int i = 0; i < count; i++)
        if (moves[i] == square) return true;
    return false;
}

// Draws nothing before a first move or once the game is won. The start gets a small ring and the
// end a large one that shows around the piece standing there.
void last_move_marks(SDL_Renderer* renderer, const Game& game, const BoardLayout* layout, float p) {
    const Move& m = game.last_move;
    if (m.from == -1 || game.moves_played == 0 || game.winner != -1) return;
    const int length = path_length(game);
    const int squares[2] = {m.from, m.to};
    const float radii[2] = {0.22f * p, 0.56f * p};
    for (int i = 0; i < 2; i++) {
        // An end off the path has no square to ring: a piece brought on starts from 0 and one
        // going home ends at length + 1, so such a move shows a single ring.
        if (squares[i] < 1 || squares[i] > length) continue;
        const BoardPoint at = square_point(layout, m.side, squares[i]);
        draw_ring(renderer, at.x, at.y, radii[i], 0.04f * p, LAST_MOVE_MARK);
    }
}

// The target must be at least 1, which the caller checks. It is a square of the side to move, or
// anything past the path for home.
void landing_preview(const Frame& frame, const Table& table, const BoardLayout* layout, int target,
                     float p, float pulse) {
    const Game& game = table.game;
    const int side = game.turn;
    const int length = path_length(game);
    BoardPoint place;
    float size = p;
    if (target > length) {
        // The count of pieces already home is also the index of the next free slot: with two home
        // in slots 0 and 1, the preview stands in slot 2.
        place = tray_point(side, true, game.squares[side][length + 1]);
        size = TRAY_PIECE_SIZE;
    } else {
        place = square_point(layout, side, target);
        // The two sides number squares separately, so the target is turned into the rival's number
        // before its pieces are looked up; 0 means there is nothing to look up.
        const int r = rival_square(game.variant, target);
        if (r != 0 && game.squares[1 - side][r] != 0) {
            frame_wake_at(frame, 0); // the capture ring pulses
            draw_ring(frame.renderer, place.x, place.y, 0.57f * p, 0.1f * p,
                      rgba_with_alpha(CAPTURE_RING, uint8_t(160 + 90 * pulse)));
            // The rival's piece still stands here, so the ring goes round it and no translucent
            // piece is drawn on top.
            return;
        }
    }
    draw_piece(frame.renderer, side, look_of(table, side), place.x, place.y, size, 0, 130);
    draw_ring(frame.renderer, place.x, place.y, 0.55f * size, 0.05f * size, LANDING_RING);
}

void taken_piece(SDL_Renderer* renderer, const Table& table, const BoardLayout* layout,
                 const SlideClock& clock, float p) {
    const Game& game = table.game;
    const int victim = 1 - game.last_move.side;
    const float t = smoothstep(float(clock.elapsed), float(clock.slide), float(clock.flight));
    const BoardPoint a = square_point(layout, victim, game.last_move.captured);
    // The game already counts the taken piece among those waiting, so its slot is the count less
    // one.
    const BoardPoint b = tray_point(victim, false, game.squares[victim][0] - 1);
    const BoardPoint at = lerp(a, b, t);
    draw_piece(renderer, victim, look_of(table, victim), at.x, at.y, p + (TRAY_PIECE_SIZE - p) * t,
               60 * std::sin(PI * t), 255);
}

void moving_piece(SDL_Renderer* renderer, const Table& table, const BoardLayout* layout,
                  const SlideClock& clock, float p) {
    const Game& game = table.game;
    const int m = game.last_move.side;
    const int length = path_length(game);
    const float s = float(clock.elapsed) / float(STEP_MS);
    const int k = int(s);
    const float f = s - float(k);
    const int v = game.last_move.from + k;
    // The game already holds the finished move. A piece leaving the tray is no longer counted
    // there, so the count is the slot it left; one arriving home is already counted, so its slot
    // below is the count less one.
    const BoardPoint a = piece_point(layout, m, v, game.squares[m][0]);
    const BoardPoint b = piece_point(layout, m, v + 1, game.squares[m][length + 1] - 1);
    const float t = smoothstep(f, 0, 1);
    const float from_size = v <= 0 ? TRAY_PIECE_SIZE : p;
    const float to_size = v + 1 > length ? TRAY_PIECE_SIZE : p;
    const BoardPoint at = lerp(a, b, t);
    draw_piece(renderer, m, look_of(table, m), at.x, at.y, from_size + (to_size - from_size) * t,
               0.35f * p * std::sin(PI * f), 255);
}
} // namespace

int look_of(const Table& table, int side) {
    return clamp_look(table.players[side].look);
}

// A slide_start of 0 means no move to animate. A start later than now gives 0 elapsed, as the
// unsigned subtraction would otherwise wrap to a huge time.
SlideClock slide_clock(const Game& game, const PlayState& play, uint64_t now) {
    SlideClock clock{};
    clock.elapsed = play.slide_start == 0    ? SLIDE_OVER_MS
                    : now > play.slide_start ? now - play.slide_start
                                             : 0;
    // Negative steps are raised to 0 before the cast, which would turn them into an enormous
    // duration.
    clock.slide = uint64_t(play.slide_steps > 0 ? play.slide_steps : 0) * STEP_MS;
    clock.flight = clock.slide + CAPTURE_MS;
    clock.sliding = clock.elapsed < clock.slide;
    // True from the start of the slide, not just from the hop to the tray, so the taken piece
    // stays visible while the mover approaches.
    clock.flying = game.last_move.captured != 0 && clock.elapsed < clock.flight;
    clock.running = clock.sliding || clock.flying;
    return clock;
}

float scene_pulse(uint64_t now) {
    return 0.5f + 0.5f * std::sin(5.0f * (float(now % 62832) / 1000.0f));
}

bool can_choose(const Table& table, const PlayState& play, uint64_t now) {
    const Game& game = table.game;
    if (!table.game_on || game.winner != -1 || play.menu_open) return false;
    // The turn is range-checked first because it indexes the players.
    if (game.turn < 0 || game.turn > 1 || table.players[game.turn].computer) return false;
    if (slide_clock(game, play, now).running) return false;
    if (game.roll < 0 || now < play.thrown_at + SETTLE_MS) return false;
    int moves[MAX_LEGAL];
    return legal_moves(game, moves) > 0;
}

int piece_at_pointer(const Input& input, const Game& game, const BoardLayout* layout) {
    return piece_at(game, layout, input.pointer_x, input.pointer_y);
}

// Tests where the press began, not where the pointer is now.
int piece_pressed(const Input& input, const Game& game, const BoardLayout* layout) {
    if (!input.held && !input.released) return -1;
    return piece_at(game, layout, input.press_x, input.press_y);
}

// Returns the square a legal move starts from, 0 for a waiting piece, or -1. Pieces without a
// legal move are never found.
int piece_at(const Game& game, const BoardLayout* layout, float px, float py) {
    const float c = cell_size(layout);
    int moves[MAX_LEGAL];
    const int count = legal_moves(game, moves);
    for (int i = 0; i < count; i++) {
        const int f = moves[i];
        if (f >= 1) {
            const BoardPoint at = square_point(layout, game.turn, f);
            if (std::fabs(px - at.x) < 0.48f * c && std::fabs(py - at.y) < 0.48f * c) return f;
            continue;
        }
        // Waiting pieces are interchangeable, so a hit on whichever slot gives the same answer, 0.
        for (int k = 0; k < game.squares[game.turn][0]; k++) {
            const BoardPoint at = tray_point(game.turn, false, k);
            if (std::fabs(px - at.x) < 35 && std::fabs(py - at.y) < 40) return 0;
        }
    }
    return -1;
}

void draw_board_scene(const Frame& frame, const Table& table, const PlayState& play,
                      const BoardLayout* layout) {
    draw_board(frame.renderer, layout);
    draw_scene_over_board(frame, table, play, layout);
}

// Drawing order is layering: route and marks lie under the pieces, and the preview, the taken
// piece and the moving piece come over them.
void draw_scene_over_board(const Frame& frame, const Table& table, const PlayState& play,
                           const BoardLayout* layout) {
    SDL_Renderer* renderer = frame.renderer;
    const Game& game = table.game;
    const int length = path_length(game);
    const float p = piece_size(layout);
    const SlideClock clock = slide_clock(game, play, frame.now);
    const float pulse = scene_pulse(frame.now);
    // The move's frames go on with reduced motion too, for its sounds and the turn after it,
    // but the pieces are drawn where the move leaves them.
    if (clock.sliding || clock.flying) frame_wake_at(frame, 0);
    const bool moving = g_settings.motion != 1;
    const bool sliding = clock.sliding && moving, flying = clock.flying && moving;

    if (play.show_path) draw_route(renderer, layout, SIDE_LIGHT, 1, length);
    // The marks wait for the slide to end, since until then the piece has not reached the ringed
    // square.
    if (!sliding) last_move_marks(renderer, game, layout, p);

    int moves[MAX_LEGAL];
    int count = 0;
    int target = -1;
    if (can_choose(table, play, frame.now)) {
        count = legal_moves(game, moves);
        if (play.hover_from >= 0) {
            target = move_target(game, play.hover_from);
            if (target >= 1) draw_route(renderer, layout, game.turn, play.hover_from, target);
        }
    }

    // Rings on the pieces that can move (and the side panel's on the piece to bring on)
    // pulse for as long as the choice waits: at the frame rate, as every animation runs.
    if (count > 0 && g_settings.hints) frame_wake_at(frame, 0);
    const Rgba hint = rgba_with_alpha(HINT_RING, uint8_t(130 + 110 * pulse)); // 130..240
    for (int side = 0; side < 2; side++) {
        for (int s = 1; s <= length; s++) {
            if (game.squares[side][s] == 0) continue;
            // The game already has the mover on its end square; without this skip it would be
            // drawn there and again in moving_piece.
            if (sliding && side == game.last_move.side && s == game.last_move.to) continue;
            const BoardPoint at = square_point(layout, side, s);
            if (count > 0 && side == game.turn && listed(moves, count, s)) {
                // The piece under the pointer is highlighted even with hints off.
                if (s == play.hover_from)
                    draw_ring(renderer, at.x, at.y, 0.57f * p, 0.09f * p, COLOUR_HIGHLIGHT);
                else if (g_settings.hints)
                    draw_ring(renderer, at.x, at.y, 0.56f * p, 0.06f * p, hint);
            }
            draw_piece(renderer, side, look_of(table, side), at.x, at.y, p, 0, 255);
        }
    }

    if (target >= 1) landing_preview(frame, table, layout, target, p, pulse);
    if (flying) taken_piece(renderer, table, layout, clock, p);
    if (sliding) moving_piece(renderer, table, layout, clock, p);
}
