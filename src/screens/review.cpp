// The review of a game: light's chance to win after every turn on a chart, the list of turns
// with each move's loss and class and each throw's luck, each player's summary, and the
// position of the turn shown on a board with the move played and the best move marked. The
// coach computes it on a thread of its own, or in slices at the end of the screen's frames
// where there is none; the screen asks once, draws a progress bar until the answer is there,
// and drops the computation on every way out.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/board.h"
#include "coach/coach.h"
#include "core/app.h"
#include "draw/button.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "saves/saves.h"
#include "screens/screens.h"
#include "tables/tables.h"

namespace {

constexpr uint64_t PROGRESS_MS = 100; // the bar moves this often while the coach works
// Without a thread the review is worked out in a slice this long at the end of each frame:
// with the drawing, well inside the 20 ms a frame may take.
constexpr double SLICE_MS = 8;
constexpr int ERROR_BYTES = 128;
constexpr int MOVE_WORD_BYTES = 48;  // a move's start or end: a square's number or a word
constexpr int MOVE_NAME_BYTES = 128; // "12 → 14, rosette", in any language

// The four panels and the way back.
constexpr SDL_FRect CHART_PANEL = {40, 130, 1120, 410};
constexpr SDL_FRect BOARD_PANEL = {40, 560, 1120, 400};
constexpr SDL_FRect SUMMARY_PANEL = {1190, 130, 690, 320};
constexpr SDL_FRect LIST_PANEL = {1190, 470, 690, 490};
constexpr float BACK_X = 760, BACK_Y = 990, BACK_W = 400, BACK_H = 70;

// The chart: a line through the points, a mark on every move, the turn shown picked out.
constexpr float CHART_REACH = 14; // a click this far outside the plot still picks a turn
constexpr float MARK_R = 6, SHOWN_MARK_R = 11;
constexpr Rgba GRID = 0x505C7078;
constexpr Rgba GRID_HALF = 0xA05C7078;
constexpr Rgba CHART_LINE = 0xFFC8B2B2;
constexpr Rgba CHART_SHADE = 0x30DEF0F6; // under light's line: light's share
constexpr Rgba MARK_EDGE = 0xFF1A0D0C;
constexpr Rgba SHOWN_LINE = 0x9050BEF6;
constexpr Rgba BAR_TRACK = 0xFF3A2420;
constexpr float BAR_W = 700, BAR_H = 22;
constexpr int TURN_STEPS[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500, 1000};
constexpr int MAX_TURN_LABELS = 12;

// The list: a column a figure, the header above the rows.
constexpr float COL_TURN = 56, COL_SIDE = 82, COL_THROW = 118, COL_MOVE = 164, COL_LOSS = 360,
                COL_CLASS = 384, COL_LUCK = 664; // from the list's left edge; right edges
                                                 // for the numbers
constexpr float FIGURE_W = 72; // room kept for a right-aligned figure ("+100.0 %") left of its edge
constexpr float ROW_SCALE = 1.55f;
constexpr float WHEEL_STEP = 3 * REVIEW_ROW_H;
constexpr Rgba ODD_ROW = 0xFF422522;
constexpr Rgba SHOWN_ROW = 0xFF8A422C;

// The summary: a row a figure, a column a player.
constexpr float SUMMARY_LABEL_X = 1216, SUMMARY_COLUMN_X[2] = {1630, 1790};
constexpr float SUMMARY_TOP = 208, SUMMARY_STEP = 26, SUMMARY_SCALE = 1.6f;
constexpr float SUMMARY_LABEL_W = SUMMARY_COLUMN_X[0] - 80 - SUMMARY_LABEL_X; // short of the names

// The board of the turn shown, its players' rows of waiting and home pieces above and below
// it as on the play screen, and what happened beside it.
constexpr float BOARD_X = 64, BOARD_Y = 760, BOARD_W = 660;
constexpr float ROW_PIECE = 36, ROW_STEP = 42;
constexpr float ROW_Y[2] = {928, 592}; // light's row below the board, dark's above
constexpr float WAITING_X = 86, HOME_RIGHT_X = 702;
constexpr Rgba EMPTY_SLOT = 0x70000000;
constexpr float INFO_X = 760;
constexpr float INFO_MARGIN = 24; // between the turn's lines and the panel's right edge
constexpr Rgba BEST_MARK = rgba_with_alpha(HINT_RING, 255);

const Review* answer_of(const App& app) {
    return coach_state(app.review.ask) == COACH_ANSWERED ? coach_review(app.review.ask) : nullptr;
}

int turn_count(const Review* review) {
    return review ? int(review->turns.size()) : 0;
}

// Where the game began, as undo and the coach replay from; null: the standard start.
const Game* start_of(const ReviewView& r) {
    if (!r.start.set) return nullptr;
    static Game start;
    if (!game_setup(start, r.game.variant, r.start.light, r.start.dark, r.start.turn, ""))
        return nullptr;
    return &start;
}

void ask_coach(App& app) {
    ReviewView& r = app.review;
    r.ask.cooperative = app.ai.cooperative; // the app's test switch: no thread for anyone
    coach_ask_review(r.ask, tables_view(app.tables, r.game.variant), r.game, start_of(r), r.players,
                     r.hints, uint64_t(r.game.moves_played), wake_loop);
    r.asked = 1;
}

// "12.4 %" of a share, with `decimals`; `sign` writes + or − before it, and none on what
// rounds to zero.
void percent(char* out, int size, double share, bool sign = false, int decimals = 1) {
    const double p = share * 100.0;
    const bool zero = std::fabs(p) < 0.5 * std::pow(10.0, -decimals);
    if (!sign || zero)
        i18n_format(out, size, "%.*f %%", decimals, zero ? 0.0 : p);
    else
        i18n_format(out, size, "%s%.*f %%", p < 0 ? "\xE2\x88\x92" : "+", decimals, std::fabs(p));
}

// A square as a move names it: "in" from the waiting row, "home" past the path.
void square_name(char* out, int size, int variant, int square) {
    if (square <= 0)
        // TRANSLATORS: a move's start when the piece enters from its waiting row, as in "in → 3".
        std::snprintf(out, size_t(size), "%s", trc("move", "in"));
    else if (square > VARIANTS[variant].path_length)
        // TRANSLATORS: a move's end when the piece leaves the board, as in "12 → home".
        std::snprintf(out, size_t(size), "%s", trc("move", "home"));
    else
        std::snprintf(out, size_t(size), "%d", square);
}

// "12 → 14", with ", rosette" when `rosette` and it lands on one.
void move_name(char* out, int size, int variant, int from, int to, bool rosette) {
    char a[MOVE_WORD_BYTES], b[MOVE_WORD_BYTES];
    square_name(a, sizeof a, variant, from);
    square_name(b, sizeof b, variant, to);
    if (rosette && is_rosette(variant, to))
        // TRANSLATORS: a move that lands on a rosette, as in "4 → 8, rosette".
        i18n_format(out, size, tr("%s \xE2\x86\x92 %s, rosette"), a, b);
    else
        i18n_format(out, size, "%s \xE2\x86\x92 %s", a, b);
}

void draw_text_right(SDL_Renderer* renderer, float right, float y, float scale, Rgba colour,
                     const char* text) {
    draw_text(renderer, right - measure_text(text, scale), y, scale, colour, "%s", text);
}

const char* player_name(const ReviewView& r, int side) {
    return r.players[side & 1].name;
}

void show_turn(ReviewView& r, int turn) {
    if (turn == r.shown) return;
    r.shown = turn;
    r.follow = 1;
}

// ---- The chart -------------------------------------------------------------------------------

float point_x(int turn, int count) {
    return REVIEW_PLOT.x + REVIEW_PLOT.w * float(turn + 1) / float(std::max(count, 1));
}

float point_y(double light) {
    return REVIEW_PLOT.y + REVIEW_PLOT.h * float(1.0 - std::clamp(light, 0.0, 1.0));
}

int turn_at_x(float x, int count) {
    const float t = (x - REVIEW_PLOT.x) / REVIEW_PLOT.w * float(count);
    return std::clamp(int(std::lround(t)) - 1, 0, count - 1);
}

// The strip under one segment of the line, down to the bottom: two triangles.
void shade_below(SDL_Renderer* renderer, float x0, float y0, float x1, float y1, float bottom) {
    Mesh m;
    const SDL_FPoint corners[4] = {{x0, y0}, {x1, y1}, {x1, bottom}, {x0, bottom}};
    const SDL_FColor colour = {
        float(rgba_red(CHART_SHADE)) / 255, float(rgba_green(CHART_SHADE)) / 255,
        float(rgba_blue(CHART_SHADE)) / 255, float(rgba_alpha(CHART_SHADE)) / 255};
    for (int k = 0; k < 4; ++k) m.vertices[k] = {corners[k], colour, {0, 0}};
    constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) m.indices[k] = QUAD[k];
    m.vertex_count = 4;
    m.index_count = 6;
    draw_mesh(renderer, m);
}

void chart_axes(SDL_Renderer* renderer, int count) {
    const SDL_FRect& p = REVIEW_PLOT;
    for (int q = 0; q <= 4; ++q) {
        const float y = p.y + p.h * float(q) / 4.0f;
        fill_rect(renderer, p.x, y - 1, p.w, 2, q == 2 ? GRID_HALF : GRID);
        char label[16];
        std::snprintf(label, sizeof label, "%d %%", 100 - 25 * q);
        draw_text_right(renderer, p.x - 14, y - 8, 1.4f, COLOUR_TEXT_DIM, label);
    }
    if (count <= 0) return;
    int step = TURN_STEPS[0];
    for (int s : TURN_STEPS) {
        step = s;
        if (count / s < MAX_TURN_LABELS) break;
    }
    for (int n = step; n <= count; n += step) {
        const float x = point_x(n - 1, count);
        fill_rect(renderer, x - 1, p.y + p.h, 2, 8, GRID_HALF);
        char label[16];
        std::snprintf(label, sizeof label, "%d", n);
        draw_text_centred(renderer, x, p.y + p.h + 12, 1.4f, COLOUR_TEXT_DIM, "%s", label);
    }
    // TRANSLATORS: the chart's axis of turns, under its first number.
    draw_text(renderer, p.x, p.y + p.h + 12, 1.4f, COLOUR_TEXT_DIM, "%s", trc("chart", "turn"));
}

void chart_progress(App& app, int state) {
    const float cx = REVIEW_PLOT.x + REVIEW_PLOT.w / 2, y = REVIEW_PLOT.y + REVIEW_PLOT.h / 2;
    if (state == COACH_FAILED) {
        draw_text_centred(app.renderer, cx, y - 40, 2.2f, COLOUR_TEXT, "%s",
                          tr("This game cannot be reviewed: its moves do not replay"));
        return;
    }
    if (state == COACH_THINKING) frame_wake_at(app, app.now + PROGRESS_MS);
    const double done = std::clamp(coach_progress(app.review.ask), 0.0, 1.0);
    draw_text_centred(app.renderer, cx, y - 60, 2.2f, COLOUR_TEXT,
                      tr("Reviewing the game\xE2\x80\xA6 %d %%"), int(done * 100));
    fill_round_rect(app.renderer, cx - BAR_W / 2, y, BAR_W, BAR_H, BAR_H / 2, BAR_TRACK);
    if (done > 0)
        fill_round_rect(app.renderer, cx - BAR_W / 2, y, std::fmax(BAR_W * float(done), BAR_H),
                        BAR_H, BAR_H / 2, COLOUR_HIGHLIGHT);
}

// A press on the chart picks the turn nearest the pointer, and follows it while held.
void chart_pointer(App& app, int count) {
    Input& in = app.input;
    const SDL_FRect& p = REVIEW_PLOT;
    const float x = p.x - CHART_REACH, y = p.y - CHART_REACH;
    const float w = p.w + 2 * CHART_REACH, h = p.h + 2 * CHART_REACH;
    if (!control_active(in, control_id("chart", x, y, w, h), x, y, w, h)) return;
    if (in.held || (in.released && hit_rect(in, x, y, w, h))) {
        show_turn(app.review, turn_at_x(in.pointer_x, count));
        if (in.released) in.released = 0;
    }
}

void chart_panel(App& app, const Review* review, int state) {
    SDL_Renderer* renderer = app.renderer;
    const ReviewView& r = app.review;
    const SDL_FRect& panel = CHART_PANEL;
    draw_panel(renderer, panel.x, panel.y, panel.w, panel.h, COLOUR_PANEL, COLOUR_FRAME);
    draw_text(renderer, panel.x + 24, panel.y + 16, 2.2f, COLOUR_TEXT, "%s",
              fit_text(player_name(r, 0), 2.2f, 420));
    draw_text(renderer, panel.x + 30 + measure_text(fit_text(player_name(r, 0), 2.2f, 420), 2.2f),
              panel.y + 22, 1.7f, COLOUR_TEXT_DIM, "%s",
              // TRANSLATORS: follows the light player's name above the review's chart.
              tr("(light): chance to win after each turn"));
    const int count = turn_count(review);
    if (!review) {
        chart_progress(app, state);
        return;
    }
    if (count == 0) {
        draw_text_centred(renderer, REVIEW_PLOT.x + REVIEW_PLOT.w / 2,
                          REVIEW_PLOT.y + REVIEW_PLOT.h / 2 - 30, 2.2f, COLOUR_TEXT, "%s",
                          tr("No throw has been made in this game yet"));
        return;
    }
    chart_axes(renderer, count);

    // Light's share shaded under its line, then the line, then a mark on every move.
    const SDL_FRect& p = REVIEW_PLOT;
    const float bottom = p.y + p.h;
    float last_x = p.x, last_y = point_y(review->start_light);
    for (int i = 0; i < count; ++i) {
        const float x = point_x(i, count), y = point_y(review->turns[size_t(i)].light);
        shade_below(renderer, last_x, last_y, x, y, bottom);
        last_x = x;
        last_y = y;
    }
    last_x = p.x;
    last_y = point_y(review->start_light);
    for (int i = 0; i < count; ++i) {
        const float x = point_x(i, count), y = point_y(review->turns[size_t(i)].light);
        draw_thick_line(renderer, last_x, last_y, x, y, 3, CHART_LINE);
        last_x = x;
        last_y = y;
    }
    const int shown = std::clamp(r.shown, 0, count - 1);
    const float sx = point_x(shown, count);
    fill_rect(renderer, sx - 1.5f, p.y, 3, p.h, SHOWN_LINE);
    for (int i = 0; i < count; ++i) {
        const ReviewTurn& t = review->turns[size_t(i)];
        if (t.from < 0) continue; // a turn without a move has no mark
        const float x = point_x(i, count), y = point_y(t.light);
        fill_ellipse(renderer, x, y, MARK_R + 1.5f, MARK_R + 1.5f, MARK_EDGE);
        fill_ellipse(renderer, x, y, MARK_R, MARK_R,
                     REVIEW_CLASS_COLOURS[std::clamp(t.klass, 0, CLASS_COUNT - 1)]);
    }
    draw_ring(renderer, sx, point_y(review->turns[size_t(shown)].light), SHOWN_MARK_R, 3,
              COLOUR_TEXT);
    chart_pointer(app, count);
}

// ---- The summary -----------------------------------------------------------------------------

void summary_panel(App& app, const Review* review) {
    SDL_Renderer* renderer = app.renderer;
    const ReviewView& r = app.review;
    const SDL_FRect& panel = SUMMARY_PANEL;
    draw_panel(renderer, panel.x, panel.y, panel.w, panel.h, COLOUR_PANEL, COLOUR_FRAME);
    for (int side = 0; side < 2; ++side) {
        const float cx = SUMMARY_COLUMN_X[side];
        draw_piece(renderer, side, r.players[side].look, cx, panel.y + 28, 32, 0, 255);
        draw_text_centred(renderer, cx, panel.y + 48, 1.6f, COLOUR_TEXT, "%s",
                          fit_text(player_name(r, side), 1.6f, 150));
    }
    // The heading and the rows' names stay left of the first player's column.
    text_bounds_push(SDL_FRect{SUMMARY_LABEL_X, panel.y, SUMMARY_LABEL_W, panel.h});
    draw_text(renderer, SUMMARY_LABEL_X, panel.y + 20, 2.2f, COLOUR_TEXT, "%s", tr("Summary"));
    text_bounds_pop();
    constexpr int ROWS = 4 + CLASS_COUNT;
    for (int row = 0; row < ROWS; ++row) {
        const float y = SUMMARY_TOP + SUMMARY_STEP * float(row);
        const int klass = row - 2;
        const bool class_row = klass >= 0 && klass < CLASS_COUNT;
        // TRANSLATORS: the review's summary rows, each at most 220 units wide at scale 1.7.
        const char* label = row == 0          ? tr("Decisions")
                            : row == 1        ? tr("Mean loss")
                            : class_row       ? tr(CLASS_LIMITS[klass].name)
                            : row == ROWS - 2 ? tr("Luck, in all")
                                              : tr("Hints asked for");
        if (class_row)
            fill_ellipse(renderer, SUMMARY_LABEL_X + 7, y + 6.4f, 6, 6,
                         REVIEW_CLASS_COLOURS[klass]);
        text_bounds_push(SDL_FRect{SUMMARY_LABEL_X, panel.y, SUMMARY_LABEL_W, panel.h});
        draw_text(renderer, SUMMARY_LABEL_X + (class_row ? 22 : 0), y, SUMMARY_SCALE,
                  class_row ? COLOUR_TEXT : COLOUR_TEXT_DIM, "%s", label);
        text_bounds_pop();
        if (!review) continue;
        for (int side = 0; side < 2; ++side) {
            const ReviewPlayer& pl = review->players[side];
            char value[32];
            if (row == 0)
                std::snprintf(value, sizeof value, "%d", pl.decisions);
            else if (row == 1)
                percent(value, sizeof value, pl.mean_loss, false, 2);
            else if (class_row)
                std::snprintf(value, sizeof value, "%d", pl.classes[klass]);
            else if (row == ROWS - 2)
                percent(value, sizeof value, pl.luck, true);
            else
                std::snprintf(value, sizeof value, "%d", pl.hints);
            draw_text_centred(renderer, SUMMARY_COLUMN_X[side], y, SUMMARY_SCALE, COLOUR_TEXT, "%s",
                              value);
        }
    }
}

// ---- The list of turns -----------------------------------------------------------------------

// A column of words in a row from y: from its own left edge to the figure right of it.
SDL_FRect column_room(float left, float next_right, float y) {
    return {REVIEW_LIST_X + left, y, next_right - FIGURE_W - left, REVIEW_ROW_H + 16};
}

void list_row(App& app, const Review& review, int i, float y) {
    SDL_Renderer* renderer = app.renderer;
    const ReviewTurn& t = review.turns[size_t(i)];
    const float x = REVIEW_LIST_X;
    if (i == app.review.shown)
        fill_round_rect(renderer, x + 8, y, REVIEW_LIST_W - 16, REVIEW_ROW_H, 6, SHOWN_ROW);
    else if (i % 2 == 1)
        fill_round_rect(renderer, x + 8, y, REVIEW_LIST_W - 16, REVIEW_ROW_H, 6, ODD_ROW);
    const float ty = y + 6;
    char text[MOVE_NAME_BYTES];
    std::snprintf(text, sizeof text, "%d", i + 1);
    draw_text_right(renderer, x + COL_TURN, ty, ROW_SCALE, COLOUR_TEXT_DIM, text);
    draw_piece(renderer, t.side, app.review.players[t.side & 1].look, x + COL_SIDE,
               y + REVIEW_ROW_H / 2, 24, 0, 255);
    draw_text_centred(renderer, x + COL_THROW, ty, ROW_SCALE, COLOUR_TEXT, "%d", t.roll);
    text_bounds_push(column_room(COL_MOVE, COL_LOSS, y));
    if (t.from < 0) {
        draw_text(renderer, x + COL_MOVE, ty, ROW_SCALE, COLOUR_TEXT_DIM, "%s", tr("no move"));
    } else {
        move_name(text, sizeof text, review.variant, t.from, t.to, false);
        draw_text(renderer, x + COL_MOVE, ty, ROW_SCALE, COLOUR_TEXT, "%s", text);
    }
    text_bounds_pop();
    if (t.from >= 0 && t.moves >= 2) {
        percent(text, sizeof text, t.loss);
        draw_text_right(renderer, x + COL_LOSS, ty, ROW_SCALE, COLOUR_TEXT, text);
    }
    text_bounds_push(column_room(COL_CLASS, COL_LUCK, y));
    if (t.from >= 0 && t.moves >= 2) {
        draw_text(renderer, x + COL_CLASS, ty, ROW_SCALE,
                  REVIEW_CLASS_COLOURS[std::clamp(t.klass, 0, CLASS_COUNT - 1)], "%s",
                  tr(CLASS_LIMITS[std::clamp(t.klass, 0, CLASS_COUNT - 1)].name));
    } else if (t.from >= 0) {
        draw_text(renderer, x + COL_CLASS, ty, ROW_SCALE, COLOUR_TEXT_DIM, "%s", tr("only move"));
    }
    text_bounds_pop();
    percent(text, sizeof text, t.luck, true);
    draw_text_right(renderer, x + COL_LUCK, ty, ROW_SCALE, COLOUR_TEXT, text);
}

void list_panel(App& app, const Review* review) {
    SDL_Renderer* renderer = app.renderer;
    ReviewView& r = app.review;
    Input& in = app.input;
    const SDL_FRect& panel = LIST_PANEL;
    draw_panel(renderer, panel.x, panel.y, panel.w, panel.h, COLOUR_PANEL, COLOUR_FRAME);
    const float hy = panel.y + 16, x = REVIEW_LIST_X;
    // TRANSLATORS: the headings of the review's list of turns, as short as they can be.
    draw_text_right(renderer, x + COL_TURN, hy, 1.5f, COLOUR_TEXT_DIM, trc("heading", "Turn"));
    draw_text_centred(renderer, x + COL_THROW, hy, 1.5f, COLOUR_TEXT_DIM, "%s",
                      trc("heading", "Throw"));
    text_bounds_push(column_room(COL_MOVE, COL_LOSS, panel.y));
    draw_text(renderer, x + COL_MOVE, hy, 1.5f, COLOUR_TEXT_DIM, "%s", trc("heading", "Move"));
    text_bounds_pop();
    draw_text_right(renderer, x + COL_LOSS, hy, 1.5f, COLOUR_TEXT_DIM, trc("heading", "Loss"));
    text_bounds_push(column_room(COL_CLASS, COL_LUCK, panel.y));
    draw_text(renderer, x + COL_CLASS, hy, 1.5f, COLOUR_TEXT_DIM, "%s", trc("heading", "Class"));
    text_bounds_pop();
    draw_text_right(renderer, x + COL_LUCK, hy, 1.5f, COLOUR_TEXT_DIM, trc("heading", "Luck"));
    fill_rect(renderer, x + 16, REVIEW_LIST_TOP - 8, REVIEW_LIST_W - 32, 2, GRID_HALF);
    if (!review) return;

    const int count = turn_count(review);
    constexpr float band = REVIEW_LIST_BOTTOM - REVIEW_LIST_TOP;
    if (r.follow) {
        const float top = REVIEW_ROW_H * float(r.shown);
        if (top < r.scroll) r.scroll = top;
        if (top + REVIEW_ROW_H > r.scroll + band) r.scroll = top + REVIEW_ROW_H - band;
        r.follow = 0;
    }
    if (hit_rect(in, panel.x, panel.y, panel.w, panel.h)) r.scroll -= in.wheel * WHEEL_STEP;
    r.scroll = std::clamp(r.scroll, 0.0f, std::fmax(REVIEW_ROW_H * float(count) - band, 0.0f));

    const SDL_Rect clip = {int(x), int(REVIEW_LIST_TOP), int(REVIEW_LIST_W), int(band)};
    SDL_SetRenderClipRect(renderer, &clip);
    const int first = int(r.scroll / REVIEW_ROW_H);
    for (int i = first; i < count; ++i) {
        const float y = REVIEW_LIST_TOP + REVIEW_ROW_H * float(i) - r.scroll;
        if (y > REVIEW_LIST_BOTTOM) break;
        list_row(app, *review, i, y);
        // A row takes a click only on its part within the band.
        const float top = std::fmax(y, REVIEW_LIST_TOP);
        const float h = std::fmin(y + REVIEW_ROW_H, REVIEW_LIST_BOTTOM) - top;
        if (h > 0 &&
            control_active(in, control_id("turn", x, top, REVIEW_LIST_W, h), x, top, REVIEW_LIST_W,
                           h) &&
            in.released && hit_rect(in, x, top, REVIEW_LIST_W, h)) {
            in.released = 0;
            show_turn(r, i); // a row half in the band comes whole into it
        }
    }
    SDL_SetRenderClipRect(renderer, nullptr);
}

// ---- The board of the turn shown ---------------------------------------------------------------

// The position before the shown turn's move, its throw made: replayed once for each turn shown.
void place_board(ReviewView& r) {
    if (r.board_turn == r.shown) return;
    r.board = r.game;
    game_undo(r.board, r.game.moves_played - r.shown, start_of(r));
    r.board_turn = r.shown;
}

BoardPoint row_slot(int side, bool home, int slot, int pieces) {
    const float x = home ? HOME_RIGHT_X - ROW_STEP * float(pieces - 1 - slot)
                         : WAITING_X + ROW_STEP * float(slot);
    return {x, ROW_Y[side & 1]};
}

// Where a move's piece stands or lands: a square of the path, else a slot of its side's rows.
BoardPoint move_point(const BoardLayout& layout, const Game& game, int side, int square) {
    const int length = VARIANTS[game.variant].path_length;
    const int pieces = VARIANTS[game.variant].pieces;
    if (square >= 1 && square <= length) return square_point(&layout, side, square);
    if (square <= 0) return row_slot(side, false, std::max(game.squares[side][0] - 1, 0), pieces);
    return row_slot(side, true, std::min<int>(game.squares[side][length + 1], pieces - 1), pieces);
}

void piece_rows(SDL_Renderer* renderer, const ReviewView& r, const Game& game) {
    const int length = VARIANTS[game.variant].path_length;
    const int pieces = VARIANTS[game.variant].pieces;
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < pieces; ++k) {
            const BoardPoint w = row_slot(side, false, k, pieces);
            const BoardPoint h = row_slot(side, true, k, pieces);
            fill_ellipse(renderer, w.x, w.y, ROW_PIECE / 2, ROW_PIECE / 2, EMPTY_SLOT);
            fill_ellipse(renderer, h.x, h.y, ROW_PIECE / 2, ROW_PIECE / 2, EMPTY_SLOT);
            if (k < game.squares[side][0])
                draw_piece(renderer, side, r.players[side].look, w.x, w.y, ROW_PIECE, 0, 255);
            if (k < game.squares[side][length + 1])
                draw_piece(renderer, side, r.players[side].look, h.x, h.y, ROW_PIECE, 0, 255);
        }
    }
}

// The move played in its class's colour, and the best move, where it differs, in the hint
// colour along its way.
void move_marks(SDL_Renderer* renderer, const BoardLayout& layout, const Game& game,
                const ReviewTurn& t) {
    const float p = piece_size(&layout);
    if (t.best_move >= 0 && t.best_move != t.from) {
        const int to = move_target(game, t.best_move);
        draw_route(renderer, &layout, game.turn, t.best_move, to);
        const BoardPoint a = move_point(layout, game, game.turn, t.best_move);
        const BoardPoint b = move_point(layout, game, game.turn, to);
        draw_ring(renderer, a.x, a.y, 0.56f * p, 0.06f * p, BEST_MARK);
        draw_ring(renderer, b.x, b.y, 0.42f * p, 0.06f * p, BEST_MARK);
    }
    if (t.from < 0) return;
    const Rgba colour = REVIEW_CLASS_COLOURS[std::clamp(t.klass, 0, CLASS_COUNT - 1)];
    const BoardPoint a = move_point(layout, game, game.turn, t.from);
    const BoardPoint b = move_point(layout, game, game.turn, t.to);
    draw_ring(renderer, a.x, a.y, 0.6f * p, 0.1f * p, colour);
    draw_ring(renderer, b.x, b.y, 0.46f * p, 0.1f * p, colour);
}

void board_info(App& app, const Review& review, const ReviewTurn& t) {
    SDL_Renderer* renderer = app.renderer;
    const ReviewView& r = app.review;
    const int count = turn_count(&review);
    const float x = INFO_X, y0 = BOARD_PANEL.y + 22;
    draw_text(renderer, x, y0, 2.6f, COLOUR_TEXT, tr("Turn %d of %d"), r.shown + 1, count);
    draw_piece(renderer, t.side, r.players[t.side & 1].look, x + 16, y0 + 70, 32, 0, 255);
    char line[96];
    std::snprintf(line, sizeof line, tr("%s threw %d"), player_name(r, t.side), t.roll);
    draw_text(renderer, x + 42, y0 + 58, 2.0f, COLOUR_TEXT, "%s", fit_text(line, 2.0f, 340));

    char move[MOVE_NAME_BYTES], value[16];
    const int klass = std::clamp(t.klass, 0, CLASS_COUNT - 1);
    if (t.from < 0) {
        draw_text(renderer, x, y0 + 110, 1.9f, COLOUR_TEXT, "%s", tr("No piece could move"));
    } else {
        move_name(move, sizeof move, review.variant, t.from, t.to, true);
        draw_text(renderer, x, y0 + 110, 1.9f, COLOUR_TEXT, tr("Played  %s"), move);
        percent(value, sizeof value, t.loss);
        if (t.moves < 2)
            draw_text(renderer, x, y0 + 142, 1.7f, COLOUR_TEXT_DIM, "%s", tr("The only move"));
        else if (klass == CLASS_BEST)
            draw_text(renderer, x, y0 + 142, 1.7f, REVIEW_CLASS_COLOURS[klass], "%s",
                      tr(CLASS_LIMITS[klass].name));
        else
            // TRANSLATORS: a move's class (Mistake, ...) and the chance to win it gives away.
            draw_text(renderer, x, y0 + 142, 1.7f, REVIEW_CLASS_COLOURS[klass],
                      tr("%s: gives away %s"), tr(CLASS_LIMITS[klass].name), value);
    }
    if (t.best_move >= 0 && t.best_move != t.from) {
        move_name(move, sizeof move, review.variant, t.best_move, move_target(r.board, t.best_move),
                  true);
        // TRANSLATORS: the best move, as in "Best  4 → 8".
        draw_text(renderer, x, y0 + 184, 1.9f, BEST_MARK, tr("Best  %s"), move);
    }
    percent(value, sizeof value, t.value);
    // A long name is cut so that the chance itself shows, within the panel.
    const char* name = player_name(r, t.side);
    char chance[160];
    i18n_format(chance, sizeof chance, tr("%s's chance after it: %s"), name, value);
    const float room = BOARD_PANEL.x + BOARD_PANEL.w - INFO_MARGIN - x;
    const float over = measure_text(chance, 1.7f) - room;
    if (over > 0)
        i18n_format(chance, sizeof chance, tr("%s's chance after it: %s"),
                    fit_text(name, 1.7f, std::fmax(measure_text(name, 1.7f) - over, 0)), value);
    draw_text(renderer, x, y0 + 226, 1.7f, COLOUR_TEXT_DIM, "%s", chance);
    percent(value, sizeof value, t.luck, true);
    draw_text(renderer, x, y0 + 258, 1.7f, COLOUR_TEXT_DIM, tr("Luck of the throw: %s"), value);
    draw_text(renderer, x, y0 + 322, 1.5f, COLOUR_TEXT_DIM, "%s",
              tr("\xE2\x86\x90 \xE2\x86\x92 or a click on the chart or a row"));
}

void board_panel(App& app, const Review* review) {
    SDL_Renderer* renderer = app.renderer;
    ReviewView& r = app.review;
    const SDL_FRect& panel = BOARD_PANEL;
    draw_panel(renderer, panel.x, panel.y, panel.w, panel.h, COLOUR_PANEL, COLOUR_FRAME);
    const int count = turn_count(review);
    place_board(r);
    const Frame frame = frame_of(app);
    const BoardLayout layout = {BOARD_X, BOARD_Y, BOARD_W, r.game.variant};
    static Table table; // the scene's record: the turn's position, no last move, no game on
    table.game = r.board;
    table.game.last_move.from = -1;
    table.players[0] = r.players[0];
    table.players[1] = r.players[1];
    table.game_on = 0;
    PlayState still{};
    still.hover_from = -1;
    draw_board_scene(frame, table, still, &layout);
    piece_rows(renderer, r, r.board);
    if (count == 0) {
        draw_text(renderer, INFO_X, BOARD_PANEL.y + 22, 2.6f, COLOUR_TEXT, "%s", tr("The start"));
        if (review) return;
        draw_text(renderer, INFO_X, BOARD_PANEL.y + 80, 1.7f, COLOUR_TEXT_DIM, "%s",
                  // TRANSLATORS: two lines, each at most 360 units wide.
                  tr("Each turn shows here once the game"));
        draw_text(renderer, INFO_X, BOARD_PANEL.y + 108, 1.7f, COLOUR_TEXT_DIM, "%s",
                  tr("has been reviewed."));
        return;
    }
    const ReviewTurn& t = review->turns[size_t(r.shown)];
    move_marks(renderer, layout, r.board, t);
    board_info(app, *review, t);
}

} // namespace

void review_leave(App& app) {
    coach_drop(app.review.ask);
    app.review.asked = 0;
    app.screen = app.review.back_screen;
}

bool review_save(App& app, const char* file_name) {
    char path[FILE_PATH_BYTES];
    if (!data_file(app, file_name, path, int(sizeof(path)))) {
        toast_show(app, "%s", tr("Could not review: the file's path is too long"));
        return false;
    }
    // Scratch records: a file that does not read opens nothing and changes nothing.
    static Game game;
    PlayerSetup players[2];
    SaveSummary summary;
    char error[ERROR_BYTES] = "";
    if (!save_read(path, game, players, &summary, error, sizeof(error))) {
        toast_show(app, tr("Could not review: %s"), tr(error));
        return false;
    }
    review_open(app, game, summary.start, players, summary.hints);
    return true;
}

void review_screen(App& app) {
    ReviewView& r = app.review;
    if (!r.asked) ask_coach(app);
    const int state = coach_state(r.ask);
    const Review* review = answer_of(app);
    const int count = turn_count(review);
    if (count > 0) {
        if (key_pressed(app.input, SDLK_LEFT)) show_turn(r, std::max(r.shown - 1, 0));
        if (key_pressed(app.input, SDLK_RIGHT)) show_turn(r, std::min(r.shown + 1, count - 1));
        if (key_pressed(app.input, SDLK_HOME)) show_turn(r, 0);
        if (key_pressed(app.input, SDLK_END)) show_turn(r, count - 1);
        // The arrows are the turns' here, never the focus's: left to it, they would ring Back,
        // and the next Space would leave.
        const int key = app.input.key;
        if (key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_HOME || key == SDLK_END)
            app.input.key = 0;
    }
    r.shown = std::clamp(r.shown, 0, std::max(count - 1, 0));

    draw_background(app.renderer);
    draw_text_centred(app.renderer, 960, 26, 5.0f, COLOUR_TEXT, "%s", trc("title", "Review"));
    const bool exact = review ? review->source == SOURCE_EXACT
                              : tables_view(app.tables, r.game.variant) != nullptr;
    char heading[160];
    // TRANSLATORS: the review's heading: the two players, the rule set, and how it was judged.
    std::snprintf(heading, sizeof heading, tr("%s vs %s  \xC2\xB7  %s  \xC2\xB7  %s"),
                  player_name(r, 0), player_name(r, 1), tr(VARIANTS[r.game.variant].name),
                  exact ? tr("Exact: the perfect-play table") : tr("Estimate: Expert's search"));
    draw_text_centred(app.renderer, 960, 88, 1.9f, COLOUR_TEXT_DIM, "%s",
                      fit_text(heading, 1.9f, 1800));

    text_bounds_push(CHART_PANEL);
    chart_panel(app, review, state);
    text_bounds_pop();
    text_bounds_push(SUMMARY_PANEL);
    summary_panel(app, review);
    text_bounds_pop();
    text_bounds_push(LIST_PANEL);
    list_panel(app, review);
    text_bounds_pop();
    text_bounds_push(BOARD_PANEL);
    board_panel(app, review);
    text_bounds_pop();

    const Frame frame = frame_of(app);
    if (button(frame, BACK_X, BACK_Y, BACK_W, BACK_H, tr("Back"), true) ||
        key_pressed(app.input, SDLK_ESCAPE)) {
        app.input.key = 0;
        review_leave(app);
        return;
    }
    // Its progress shows in the next frame, which comes at once.
    if (coach_slice(r.ask, SLICE_MS)) frame_wake_at(app, 0);
}
