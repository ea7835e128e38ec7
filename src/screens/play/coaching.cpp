// The coach on the play screen: the hint a person asks for, the win-chance bar, and the tutor
// that holds a person's poor move until it is answered. The values come from the coach's own
// thread: each frame asks what the position now needs, drops an ask whose position has gone,
// and draws whatever answer is there; the frame never waits for one.

#include "screens/play/play.h"

#include <algorithm>
#include <cstdio>

#include "ai/ai.h"
#include "board/board.h"
#include "coach/coach.h"
#include "core/app.h"
#include "core/settings.h"
#include "draw/button.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "rules/rules.h"
#include "screens/play/play_internal.h"

namespace {

constexpr Rgba BAR_TRACK = 0xFF3A2420;
constexpr float RING_WIDTH = 7, RING_MARGIN = 8, TRAY_RING_RADIUS = 42, HELD_RING_WIDTH = 6;
constexpr float CHANCE_X = 170, CHANCE_DROP = 108; // a side's chance in its panel, by the bar
constexpr float LIST_X = 60, LIST_DROP = 78, LIST_STEP = 42, LIST_COLUMN = 480;
constexpr float SOURCE_DX = 110; // the answer's source, right of the heading,
constexpr float SOURCE_GAP = 14; // and at least this far from its end
constexpr int LIST_ROWS = 3;
constexpr const char* THINKING = N_("Thinking\u2026");
// The least class the tutor holds, by the setting: Off holds nothing.
constexpr int TUTOR_HOLDS[3] = {CLASS_COUNT, CLASS_MISTAKE, CLASS_BLUNDER};

// A position's mark, for telling an answer of this position from a stale one: everything the
// values depend on, the throw as given. Never 0, which marks nothing asked.
uint64_t position_tag(const Game& game, int roll) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= uint64_t(v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(game.variant);
    for (int side = 0; side < 2; ++side)
        for (int q = 0; q < SQUARE_SLOTS; ++q) mix(game.squares[side][q]);
    mix(game.turn);
    mix(roll);
    mix(game.winner);
    mix(game.moves_played);
    return h | 1;
}

uint64_t tag_now(const Game& game) {
    return position_tag(game, game.roll);
}

uint64_t tag_before(const Game& game) {
    return position_tag(game, -1);
}

bool person_to_move(const App& app) {
    const Game& game = app.table.game;
    return app.table.game_on && !app.in_lesson && game.winner < 0 && game.turn >= 0 &&
           game.turn <= 1 && !app.table.players[game.turn].computer;
}

// The answer of `ask` when it is for the position of `tag` and there, else null.
const Coaching* answer_for(const CoachAsk& ask, uint64_t tag) {
    if (!ask.job || ask.tag != tag || coach_state(ask) != COACH_ANSWERED) return nullptr;
    return coach_coaching(ask);
}

bool failed_for(const CoachAsk& ask, uint64_t tag) {
    return ask.job && ask.tag == tag && coach_state(ask) == COACH_FAILED;
}

bool hint_showing(const App& app) {
    const CoachPlay& c = app.coach;
    return c.hint_open && c.hint_tag == tag_now(app.table.game) && person_to_move(app);
}

void ask(CoachAsk& ask, const App& app, const Game& game, uint64_t tag) {
    ask.cooperative = app.ai.cooperative; // the app's test switch: no thread for anyone
    coach_ask_position(ask, tables_view(app.tables, game.variant), game, tag, wake_loop);
    ask.tag = tag;
}

} // namespace

// The moves list's line of one move: "12 → 14, rosette  61.2 %". The words of a start or end
// are passed as they are, never copied into a number's room, where a longer translation
// would be cut.
void move_line(const Game& game, const MoveChance& m, char* out, int size) {
    const int length = VARIANTS[game.variant].path_length;
    char from_number[12], to_number[12];
    std::snprintf(from_number, sizeof from_number, "%d", m.from);
    std::snprintf(to_number, sizeof to_number, "%d", m.to);
    // TRANSLATORS: a move's start when the piece enters the board, as in "Enter → 3".
    const char* from = m.from == 0 ? trc("move", "Enter") : from_number;
    const char* to = m.to > length ? trc("move", "home") : to_number;
    const int rival = m.to <= length ? rival_square(game.variant, m.to) : 0;
    const bool takes = rival != 0 && game.squares[1 - game.turn][rival] > 0;
    const bool rosette = m.to <= length && is_rosette(game.variant, m.to);
    // TRANSLATORS: a line of the hint's moves, 480 units wide: the move and its chance to win.
    const char* form = takes     ? tr("%s \u2192 %s, takes  %.1f %%")
                       : rosette ? tr("%s \u2192 %s, rosette  %.1f %%")
                                 : tr("%s \u2192 %s  %.1f %%");
    i18n_format(out, size, form, from, to, 100 * m.chance);
}

namespace {

// Where a ring on the mover's piece or target goes: a path square, or the waiting pile's top
// piece, or the home row's next slot.
BoardPoint ring_point(const App& app, const BoardLayout* layout, int square, float* radius) {
    const Game& game = app.table.game;
    const int side = game.turn;
    const int length = VARIANTS[game.variant].path_length;
    const PieceRowCounts counts = piece_row_counts(app, side);
    *radius = TRAY_RING_RADIUS;
    if (square <= 0) return tray_point(side, false, counts.waiting > 0 ? counts.waiting - 1 : 0);
    if (square > length) return tray_point(side, true, counts.home);
    *radius = piece_size(layout) / 2 + RING_MARGIN;
    return square_point(layout, side, square);
}

void ring_square(App& app, const BoardLayout* layout, int square, float width, Rgba colour) {
    float radius = 0;
    const BoardPoint at = ring_point(app, layout, square, &radius);
    draw_ring(app.renderer, at.x, at.y, radius, width, colour);
}

// The coach's panels cover the side panel of the player not to move.
float coach_panel_top(const App& app) {
    return SIDE_PANEL_TOP[1 - app.table.game.turn];
}

void coach_panel(const App& app, float y) {
    draw_panel(app.renderer, SIDE_PANEL_X, y, SIDE_PANEL_W, SIDE_PANEL_H, COLOUR_TILE,
               COACH_COLOUR);
}

void hint_panel(App& app) {
    const Game& game = app.table.game;
    const CoachPlay& c = app.coach;
    const float y = coach_panel_top(app);
    coach_panel(app, y);
    // The answer's source follows the heading, further right after a longer word than English's.
    const char* heading = tr("Hint");
    const float source_x = LIST_X + std::max(SOURCE_DX, measure_text(heading, 2.6f) + SOURCE_GAP);
    text_bounds_push(SDL_FRect{LIST_X, y, source_x - SOURCE_GAP - LIST_X, SIDE_PANEL_H});
    draw_text(app.renderer, LIST_X, y + 20, 2.6f, COACH_COLOUR, "%s", heading);
    text_bounds_pop();
    const bool before = game.roll < 0;
    const uint64_t tag = before ? tag_before(game) : tag_now(game);
    const CoachAsk& asked = before ? c.turn : c.moves;
    const Coaching* a = answer_for(asked, tag);
    if (!a) {
        const bool failed = failed_for(asked, tag);
        draw_text(app.renderer, LIST_X, y + LIST_DROP, 2.2f, COLOUR_TEXT, "%s",
                  failed ? tr("The coach has no answer for this position") : tr(THINKING));
        return;
    }
    draw_text(app.renderer, source_x, y + 30, 1.9f, COLOUR_TEXT_DIM, "%s",
              a->source == SOURCE_EXACT ? tr("exact, by the perfect-play table")
                                        : tr("estimate, by Expert's search"));
    if (before) {
        draw_text(app.renderer, LIST_X, y + LIST_DROP + 10, 2.6f, COLOUR_TEXT,
                  tr("Your chance to win: %.1f %%"), 100 * a->before);
        return;
    }
    if (a->count == 0) {
        draw_text(app.renderer, LIST_X, y + LIST_DROP, 2.2f, COLOUR_TEXT, "%s",
                  tr("Nothing can move"));
        return;
    }
    for (int i = 0; i < a->count && i < 3 * LIST_ROWS; ++i) {
        char line[MOVE_LINE_BYTES];
        move_line(game, a->moves[i], line, sizeof line);
        draw_text(app.renderer, LIST_X + LIST_COLUMN * float(i / LIST_ROWS),
                  y + LIST_DROP + LIST_STEP * float(i % LIST_ROWS), 2.0f,
                  i == 0 ? COACH_COLOUR : COLOUR_TEXT, "%s", line);
    }
}

void play_held(App& app) {
    const int from = app.coach.held - 1;
    app.coach.held = 0;
    app.coach.show_best = 0;
    play_move(app, from);
}

void take_back(App& app) {
    app.coach.held = 0;
    app.coach.show_best = 0;
    frame_wake_at(app, 0);
}

// A held move whose answer has come and is not poor enough to hold is played at once, as is
// one the coach cannot answer: the tutor never stands in the way of a move.
void tutor_settle(App& app) {
    CoachPlay& c = app.coach;
    if (!c.held) return;
    const uint64_t tag = tag_now(app.table.game);
    if (failed_for(c.moves, tag)) {
        play_held(app);
        return;
    }
    const Coaching* a = answer_for(c.moves, tag);
    if (!a) return;
    const MoveChance* m = coaching_move(*a, c.held - 1);
    if (!m || m->klass < TUTOR_HOLDS[SDL_clamp(g_settings.tutor, 0, 2)]) play_held(app);
}

void tutor_panel(App& app) {
    const Frame frame = frame_of(app);
    CoachPlay& c = app.coach;
    const float y = coach_panel_top(app);
    coach_panel(app, y);
    const Coaching* a = answer_for(c.moves, tag_now(app.table.game));
    const MoveChance* m = a ? coaching_move(*a, c.held - 1) : nullptr;
    if (!m) {
        draw_text(app.renderer, LIST_X, y + 30, 2.6f, COLOUR_TEXT, "%s", tr(THINKING));
        draw_text(app.renderer, LIST_X, y + 90, 1.9f, COLOUR_TEXT_DIM, "%s",
                  tr("The move waits for the coach; Escape takes it back"));
        if (key_pressed(app.input, SDLK_ESCAPE)) {
            app.input.key = 0;
            take_back(app);
        }
        return;
    }
    draw_text(app.renderer, LIST_X, y + 24, 2.6f, COLOUR_TEXT,
              tr("This move gives away %.1f %% of your chances"), 100 * m->loss);
    draw_text(app.renderer, LIST_X, y + 74, 1.9f, COLOUR_TEXT_DIM,
              // TRANSLATORS: the held move's class (Mistake, ...), its chance to win, the best
              // move's, and "exact" or "estimate".
              tr("%s: %.1f %% to win after it, %.1f %% after the best (%s)"),
              tr(CLASS_LIMITS[SDL_clamp(m->klass, 0, CLASS_COUNT - 1)].name), 100 * m->chance,
              100 * a->best, a->source == SOURCE_EXACT ? tr("exact") : tr("estimate"));
    const bool play =
        button(frame, TUTOR_PLAY_X, y + TUTOR_BUTTON_DROP, 240, 64, tr("Play it"), true) ||
        key_pressed(app.input, SDLK_RETURN);
    const bool back =
        button(frame, TUTOR_BACK_X, y + TUTOR_BUTTON_DROP, 280, 64, tr("Take it back"), true) ||
        key_pressed(app.input, SDLK_ESCAPE);
    if (button(frame, TUTOR_BEST_X, y + TUTOR_BUTTON_DROP, 260, 64, tr("Show best"), true)) {
        c.show_best = 1;
        frame_wake_at(app, 0);
    }
    if (play || back) app.input.key = 0;
    if (play)
        play_held(app);
    else if (back)
        take_back(app);
}

} // namespace

void coach_play_reset(App& app) {
    coach_drop(app.coach.turn);
    coach_drop(app.coach.moves);
    app.coach = CoachPlay{};
}

bool coach_play_thinking(const App& app) {
    const CoachPlay& c = app.coach;
    return (c.turn.job && coach_state(c.turn) == COACH_THINKING) ||
           (c.moves.job && coach_state(c.moves) == COACH_THINKING);
}

bool coach_play_slice(App& app, double ms) {
    CoachPlay& c = app.coach;
    const double end = search_clock() + ms / 1000.0;
    const bool turn = coach_slice(c.turn, ms);
    const bool moves = coach_slice(c.moves, std::max(0.0, 1000.0 * (end - search_clock())));
    return turn || moves;
}

void coach_follow(App& app) {
    const Game& game = app.table.game;
    CoachPlay& c = app.coach;
    if (!app.table.game_on || app.in_lesson) return;
    const uint64_t now_tag = tag_now(game);
    if (c.held && c.held_tag != now_tag) {
        c.held = 0;
        c.show_best = 0;
    }
    if (game.winner >= 0) {
        coach_drop(c.turn);
        coach_drop(c.moves);
        c.hint_open = 0;
        c.bar_known = 1;
        c.bar_light = game.winner == SIDE_LIGHT ? 1 : 0;
        return;
    }

    // Before the throw, every turn's: the bar's value, and the hint's before the throw. An
    // ask made before the throw goes on through it, so that a computer's turn, thrown at once,
    // still moves the bar.
    const uint64_t before = tag_before(game);
    if (c.turn.job && c.turn.tag != before) coach_drop(c.turn);
    if (game.roll < 0 && !c.turn.job && (g_settings.win_chance || hint_showing(app)))
        ask(c.turn, app, game, before);
    if (const Coaching* a = answer_for(c.turn, before)) {
        c.bar_light = a->side == SIDE_LIGHT ? a->before : 1 - a->before;
        c.bar_known = 1;
    }

    // After a person's throw: the hint's moves and the tutor's, asked as the dice fall, so
    // that the answer is usually there by the pick.
    if (c.moves.job && c.moves.tag != now_tag) coach_drop(c.moves);
    int legal[MAX_LEGAL];
    const bool wanted = game.roll >= 0 && person_to_move(app) &&
                        (hint_showing(app) || g_settings.tutor || c.held) &&
                        legal_moves(game, legal) > 0;
    if (wanted && !c.moves.job) ask(c.moves, app, game, now_tag);
}

bool hint_available(const App& app) {
    return person_to_move(app) && app.screen == SCREEN_PLAY && !app.play.menu_open &&
           !app.coach.held;
}

void ask_hint(App& app) {
    if (!hint_available(app)) return;
    CoachPlay& c = app.coach;
    const Game& game = app.table.game;
    const uint64_t tag = tag_now(game);
    frame_wake_at(app, 0);
    if (c.hint_tag == tag) {
        // The same position's hint again: shown or put away, counted once.
        c.hint_open = !c.hint_open;
        return;
    }
    c.hint_tag = tag;
    c.hint_open = 1;
    app.table.hints[game.turn]++;
    autosave_write(app); // the review of the autosave counts it
    coach_follow(app);
}

bool tutor_holding(const App& app) {
    return app.coach.held != 0;
}

void pick_move(App& app, int from) {
    const Game& game = app.table.game;
    int legal[MAX_LEGAL];
    if (!g_settings.tutor || !person_to_move(app) || legal_moves(game, legal) < 2) {
        play_move(app, from);
        return;
    }
    app.coach.held = from + 1;
    app.coach.held_tag = tag_now(game);
    app.coach.show_best = 0;
    frame_wake_at(app, 0);
    coach_follow(app);
    tutor_settle(app);
}

void coach_bar(App& app) {
    if (!g_settings.win_chance || !app.table.game_on) return;
    const CoachPlay& c = app.coach;
    fill_rect(app.renderer, WIN_BAR_X, WIN_BAR_TOP, WIN_BAR_W, WIN_BAR_H, BAR_TRACK);
    if (!c.bar_known) return;
    const double light = SDL_clamp(c.bar_light, 0.0, 1.0);
    // Dark's share above, by dark's panel; light's below, by light's.
    const float split = WIN_BAR_TOP + WIN_BAR_H * float(1 - light);
    const Rgba colours[2] = {PIECE_SETS[SIDE_LIGHT].look_colours[look_of(app.table, SIDE_LIGHT)],
                             PIECE_SETS[SIDE_DARK].look_colours[look_of(app.table, SIDE_DARK)]};
    fill_rect(app.renderer, WIN_BAR_X, WIN_BAR_TOP, WIN_BAR_W, split - WIN_BAR_TOP,
              colours[SIDE_DARK]);
    fill_rect(app.renderer, WIN_BAR_X, split, WIN_BAR_W, WIN_BAR_TOP + WIN_BAR_H - split,
              colours[SIDE_LIGHT]);
    for (int side = 0; side < 2; ++side) {
        text_bounds_push(SDL_FRect{SIDE_PANEL_X, SIDE_PANEL_TOP[side], SIDE_PANEL_W, SIDE_PANEL_H});
        draw_text(app.renderer, CHANCE_X, SIDE_PANEL_TOP[side] + CHANCE_DROP, 1.7f, COLOUR_TEXT_DIM,
                  tr("%.1f %% to win"), 100 * (side == SIDE_LIGHT ? light : 1 - light));
        text_bounds_pop();
    }
}

void coach_rings(App& app, const BoardLayout* layout) {
    const CoachPlay& c = app.coach;
    const Game& game = app.table.game;
    if (game.roll < 0 || app.play.menu_open || !throw_settled(app) || slide_running(app)) return;
    // The held piece keeps the ring of the pointer's choice, so that it is plain which it is.
    if (c.held) ring_square(app, layout, c.held - 1, HELD_RING_WIDTH, COLOUR_HIGHLIGHT);
    if (!(c.held && c.show_best) && !(hint_showing(app) && !c.held)) return;
    const Coaching* a = answer_for(c.moves, tag_now(game));
    if (!a || a->count == 0) return;
    ring_square(app, layout, a->moves[0].from, RING_WIDTH, COACH_COLOUR);
    ring_square(app, layout, a->moves[0].to, RING_WIDTH, COACH_COLOUR);
}

void coach_panels(App& app) {
    if (app.play.menu_open || !app.table.game_on) return;
    tutor_settle(app);
    const SDL_FRect panel = {SIDE_PANEL_X, coach_panel_top(app), SIDE_PANEL_W, SIDE_PANEL_H};
    if (app.coach.held) {
        text_bounds_push(panel);
        tutor_panel(app);
        text_bounds_pop();
        return;
    }
    if (!hint_showing(app)) return;
    if (app.table.game.roll >= 0 && !throw_settled(app)) return; // once the dice have fallen
    text_bounds_push(panel);
    hint_panel(app);
    text_bounds_pop();
}
