#include "tutorial/tutorial.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "board/board.h"
#include "draw/button.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "screens/play/play.h"
#include "sound/sound.h"

namespace {

Tutorial g_tutorial{};

// ---- Layout, canvas units ----
constexpr BoardLayout lesson_layout(int variant) {
    return {PLAY_BOARD_X, PLAY_BOARD_Y, PLAY_BOARD_W, variant};
}
constexpr float WRAP_X = 58;       // left edge of every text line in the lesson panel
constexpr float WRAP_WIDTH = 1444; // the panel's inner width
constexpr float LINE_SPACING = 1.12f;
constexpr int WRAP_LINE_BYTES = 256;
constexpr int WRAP_WORD_BYTES = 60; // a longer word is cut
constexpr int WRAP_LINE_KEPT = 150; // of the line, when a word is added to it

constexpr float SIDE_X = 1560, SIDE_W = 330; // the right-hand column
constexpr float TAB_X = 1578, TAB_STEP = 101, TAB_Y = 80, TAB_W = 92, TAB_H = 36;
constexpr float LIST_X = 1570, LIST_Y = 164, LIST_STEP = 46, LIST_W = 310, LIST_H = 42;
constexpr float LESSON_TITLE_X = 1606, LESSON_TITLE_W = 242; // a row's title, short of its tick
constexpr float BUTTON_W = 158, BUTTON_H = 64;
constexpr float LEFT_BUTTON_X = 1560, RIGHT_BUTTON_X = 1732;
constexpr float TOP_BUTTON_Y = 900, LOW_BUTTON_Y = 980;
constexpr float TRAY_TOP = 514, TRAY_HEIGHT = 368;
constexpr float TICK_WIDTH = 4;

// ---- Timings, ms ----
constexpr uint64_t SHOW_THROW_MS = 400; // Show me throws this long after the press / the turn
constexpr uint64_t SHOW_MOVE_MS = 1250; // and moves this long after its throw
constexpr uint64_t RETRY_MS = 1500;     // a wrong move stands this long before it is undone

// ---- Colours beyond the palette ----
constexpr Rgba COLOUR_GOOD = 0xFF91EB8C;  // "Well done!", "Like this", ticks
constexpr Rgba COLOUR_WRONG = 0xFF78A0FF; // "Not quite"

constexpr const char* WRONG_TEXT =
    N_("That was allowed, but there is a better move here. Let's put it back and try again.");
constexpr const char* HINT_TEXT = N_("Try another piece, or press Show me.");

struct Target {
    int variant = -1; // -1: none chosen this frame
    int index = 0;
};

void draw_tick(SDL_Renderer* r, float x1, float y1, float xm, float ym, float x2, float y2,
               float xe, float ye) {
    draw_thick_line(r, x1, y1, xm, ym, TICK_WIDTH, COLOUR_GOOD);
    draw_thick_line(r, x2, y2, xe, ye, TICK_WIDTH, COLOUR_GOOD);
}

// The table and the play screen's state of it, whole: nothing goes without coming back.
void put_aside(const App& app, PutAside& out) {
    out.table = app.table;
    out.play = app.play;
}

void bring_back(App& app, const PutAside& in) {
    app.table = in.table;
    app.play = in.play;
}

// Back to the game that was open before the tutorial.
void leave(App& app, int screen) {
    Tutorial& t = g_tutorial;
    if (screen == SCREEN_SETUP)
        app.setup_variant = t.lesson_variant;
    else
        app.input.key = 0;
    bring_back(app, t.saved);
    app.in_lesson = 0;
    app.screen = screen;
}

void prompt_line(App& app, bool interactive) {
    const Game& game = app.table.game;
    const char* prompt = "";
    if (interactive && !g_tutorial.demonstration) {
        if (game.roll < 0)
            prompt = game.moves_played > 0 ? tr("Throw again!") : tr("Press Throw");
        else if (throw_settled(app))
            prompt = tr("Now click a piece");
    }
    if (*prompt) draw_text(app.renderer, 58, 940, 2.2f, COLOUR_HIGHLIGHT, "%s", prompt);
}

void lesson_panel(App& app, const Lesson& lesson, int count) {
    const Tutorial& t = g_tutorial;
    SDL_Renderer* r = app.renderer;
    draw_panel(r, 30, 18, 1500, 206, COLOUR_PANEL, COLOUR_FRAME);
    text_bounds_push(SDL_FRect{30, 18, 1500, 206});
    char header[96];
    // TRANSLATORS: the lesson panel's corner: the rule set, and the lesson's place among them.
    std::snprintf(header, sizeof header, tr("%s  \u00b7  Lesson %d of %d"),
                  tr(VARIANTS[t.lesson_variant].name), t.lesson_index + 1, count);
    const float header_x = 1502 - measure_text(header, 2.0f);
    draw_text(r, header_x, 46, 2.0f, COLOUR_TEXT_DIM, "%s", header);
    // The title stays clear of the corner's text.
    text_bounds_push(SDL_FRect{30, 18, header_x - 16 - 30, 70});
    draw_text(r, 58, 40, 3.0f, COLOUR_HIGHLIGHT, "%s", lesson.title ? tr(lesson.title) : "");
    text_bounds_pop();
    if (t.verdict == 1) {
        draw_tick(r, 62, 106, 68, 113, 67, 113, 79, 99);
        draw_text(r, 94, 94, 2.6f, COLOUR_GOOD, "%s",
                  t.demonstration ? tr("Like this") : tr("Well done!"));
        draw_wrapped(app, 138, 2.2f, COLOUR_TEXT, tr(lesson.success));
    } else if (t.verdict == -1) {
        draw_text(r, 58, 94, 2.6f, COLOUR_WRONG, "%s", tr("Not quite"));
        draw_wrapped(app, 138, 2.2f, COLOUR_TEXT, tr(WRONG_TEXT));
    } else {
        const float end = draw_wrapped(app, 94, 2.2f, COLOUR_TEXT, tr(lesson.instruction));
        if (t.failures > 0 && app.table.game.moves_played == 0 && app.table.game.roll >= 0)
            draw_wrapped(app, end + 4, 2.0f, COLOUR_TEXT_DIM, tr(HINT_TEXT));
    }
    text_bounds_pop();
}

// The rule-set tabs, the rule set's name and the lesson list; a click or a key may choose a
// target.
void side_column(App& app, int count, Target& target) {
    const Tutorial& t = g_tutorial;
    SDL_Renderer* r = app.renderer;
    const bool click = app.input.released != 0;
    draw_panel(r, SIDE_X, 18, SIDE_W, 480, COLOUR_PANEL, COLOUR_FRAME);
    text_bounds_push(SDL_FRect{SIDE_X, 18, SIDE_W, 480});
    draw_text(r, 1578, 34, 2.6f, COLOUR_TEXT, "%s", tr("Tutorial"));
    for (int i = 0; i < VARIANT_COUNT; ++i) {
        const float tx = TAB_X + TAB_STEP * float(i);
        const bool hover = hit_rect(app.input, tx, TAB_Y, TAB_W, TAB_H);
        const bool clicked = control_active(app.input, control_id("tab", tx, TAB_Y, TAB_W, TAB_H),
                                            tx, TAB_Y, TAB_W, TAB_H) &&
                             click && hover;
        const bool current = i == t.lesson_variant;
        if (current || hover)
            fill_round_rect(r, tx - 4, TAB_Y - 4, TAB_W + 8, TAB_H + 8, 6,
                            current ? COLOUR_HIGHLIGHT : COLOUR_FRAME);
        draw_board_preview(app.renderer, i, tx, TAB_Y, TAB_W);
        if (clicked && !current) target = {i, 0};
    }
    // The keys reach them too, their rings drawn over the tabs, whose highlights nearly touch.
    const Frame frame = frame_of(app);
    for (int i = 0; i < VARIANT_COUNT; ++i) {
        const SDL_FRect box{TAB_X + TAB_STEP * float(i), TAB_Y, TAB_W, TAB_H};
        if (focus_take(frame, box, 6, true, false).pressed && i != t.lesson_variant)
            target = {i, 0};
    }
    draw_text(r, 1578, 132, 2.1f, COLOUR_HIGHLIGHT, "%s", tr(VARIANTS[t.lesson_variant].name));
    for (int i = 0; i < count; ++i) {
        const float ly = LIST_Y + LIST_STEP * float(i);
        const bool hover = hit_rect(app.input, LIST_X, ly, LIST_W, LIST_H);
        const bool clicked =
            control_active(app.input, control_id("lesson", LIST_X, ly, LIST_W, LIST_H), LIST_X, ly,
                           LIST_W, LIST_H) &&
            click && hover;
        const bool current = i == t.lesson_index;
        if (current)
            fill_round_rect(r, LIST_X, ly, LIST_W, LIST_H, 8, COLOUR_BUTTON);
        else if (hover)
            fill_round_rect(r, LIST_X, ly, LIST_W, LIST_H, 8, COLOUR_TILE);
        const Rgba colour = current ? COLOUR_TEXT : COLOUR_TEXT_DIM;
        draw_text(r, 1580, ly + 13, 1.9f, colour, "%d", i + 1);
        // A title longer than English's is drawn smaller, clear of the tick.
        const char* title = tr(lesson_get(t.lesson_variant, i).title);
        const float scale = fit_scale(title, 1.9f, LESSON_TITLE_W);
        text_bounds_push(SDL_FRect{LIST_X, ly, LESSON_TITLE_X + LESSON_TITLE_W - LIST_X, LIST_H});
        draw_text(r, LESSON_TITLE_X, ly + 13 + 4 * (1.9f - scale), scale, colour, "%s", title);
        text_bounds_pop();
        if (t.lessons_done[t.lesson_variant][i])
            draw_tick(r, 1854, ly + 20, 1860, ly + 27, 1859, ly + 27, 1871, ly + 13);
        if (clicked) target = {t.lesson_variant, i};
    }
    text_bounds_pop();
    for (int i = 0; i < count; ++i) {
        const SDL_FRect box{LIST_X, LIST_Y + LIST_STEP * float(i), LIST_W, LIST_H};
        if (focus_take(frame, box, 8, true, false).pressed) target = {t.lesson_variant, i};
    }
}

// The judge speaks once the move's slide has ended: a verdict once a lesson's move is made.
void judge_step(App& app) {
    Tutorial& t = g_tutorial;
    const Game& game = app.table.game;
    if (slide_running(app) || t.verdict != 0 || game.moves_played == 0) return;
    t.verdict = lesson_judge(game, t.lesson_index);
    t.verdict_at = app.now;
    if (t.verdict == 1) {
        if (!t.demonstration) t.lessons_done[t.lesson_variant][t.lesson_index] = true;
        sound_play(SOUND_START);
    } else if (t.verdict == -1) {
        ++t.failures;
        sound_play(SOUND_UNDO);
    }
}

// Show me: the listed throw and move, each after its pause.
void show_me_step(App& app) {
    const Tutorial& t = g_tutorial;
    const Game& game = app.table.game;
    if (game.roll < 0) {
        frame_wake_at(app, std::max(t.started_at, app.play.turn_clock) + SHOW_THROW_MS);
        if (app.now >= t.started_at + SHOW_THROW_MS &&
            app.now >= app.play.turn_clock + SHOW_THROW_MS)
            throw_dice(app);
    } else {
        frame_wake_at(app, app.play.thrown_at + SHOW_MOVE_MS);
        if (app.now >= app.play.thrown_at + SHOW_MOVE_MS)
            play_move(app, lesson_expected(t.lesson_variant, t.lesson_index, game.moves_played));
    }
}

// Where the buttons below the tray, and Escape, lead this frame.
enum class Way { STAY, SETUP, TITLE };

// Back, Next (Play on the last lesson), Show me or Again, Main menu; a lesson to open goes
// into target. Play leaves at once, before the buttons after it are drawn.
Way navigation(App& app, int count, bool busy, Target& target) {
    const Frame frame = frame_of(app);
    Tutorial& t = g_tutorial;
    const bool last = t.lesson_index == count - 1;
    if (button(frame, LEFT_BUTTON_X, TOP_BUTTON_Y, BUTTON_W, BUTTON_H, tr("Back"),
               t.lesson_index > 0))
        target = {t.lesson_variant, t.lesson_index - 1};
    if (t.verdict == 1)
        fill_round_rect(app.renderer, RIGHT_BUTTON_X - 5, TOP_BUTTON_Y - 5, BUTTON_W + 10,
                        BUTTON_H + 10, 15, COLOUR_HIGHLIGHT);
    if (!last) {
        if (button(frame, RIGHT_BUTTON_X, TOP_BUTTON_Y, BUTTON_W, BUTTON_H, tr("Next"), true))
            target = {t.lesson_variant, t.lesson_index + 1};
    } else if (button(frame, RIGHT_BUTTON_X, TOP_BUTTON_Y, BUTTON_W, BUTTON_H,
                      // TRANSLATORS: after the last lesson: set up a game of one's own.
                      tr("Play"), true)) {
        return Way::SETUP;
    }
    if (app.table.game.moves_played == 0) {
        if (button(frame, LEFT_BUTTON_X, LOW_BUTTON_Y, BUTTON_W, BUTTON_H, tr("Show me"),
                   !busy && !t.demonstration)) {
            t.demonstration = true;
            t.started_at = app.now;
        }
    } else {
        // The learner's own try again, or, once Show me has had its verdict, another look.
        const bool again = t.demonstration ? t.verdict != 0 : !busy;
        if (button(frame, LEFT_BUTTON_X, LOW_BUTTON_Y, BUTTON_W, BUTTON_H, tr("Again"), again))
            target = {t.lesson_variant, t.lesson_index};
    }
    const bool menu =
        button(frame, RIGHT_BUTTON_X, LOW_BUTTON_Y, BUTTON_W, BUTTON_H, tr("Main menu"), true);
    return menu || key_pressed(app.input, SDLK_ESCAPE) ? Way::TITLE : Way::STAY;
}

} // namespace

Tutorial& tutorial_state() {
    return g_tutorial;
}

void tutorial_start(App& app, int variant, int index) {
    stop_thinking(app);
    Tutorial& t = g_tutorial;
    if (!app.in_lesson) put_aside(app, t.saved);
    // Nobody in a lesson is a computer, and the pieces show each side's first look.
    app.table.players[0] = PlayerSetup{};
    app.table.players[1] = PlayerSetup{};
    app.play.paused = 0;
    app.in_lesson = 1;
    app.play.menu_open = 0;
    app.table.game_on = 1;
    app.screen = SCREEN_TUTORIAL;
    if (variant < 0 || variant >= VARIANT_COUNT) variant = 0;
    const int count = lesson_count(variant);
    if (index >= count) index = count - 1;
    if (index < 0) index = 0;
    lesson_load(app, variant, index);
}

void lesson_load(App& app, int variant, int index) {
    assert(variant >= 0 && variant < VARIANT_COUNT);
    Tutorial& t = g_tutorial;
    if (variant != t.lesson_variant || index != t.lesson_index) t.failures = 0;
    t.lesson_variant = variant;
    t.lesson_index = index;
    t.demonstration = false;
    t.verdict = 0;
    t.started_at = app.now;
    if (!lesson_setup(app.table.game, variant, index))
        SDL_Log("lesson %d of %s has a bad position", index + 1, VARIANTS[variant].key);
    app.play.thrown_at = 0;
    app.play.slide_start = 0;
    app.play.hover_from = -1;
    app.play.key_pick = 0;
}

float draw_wrapped(App& app, float y, float scale, Rgba colour, const char* text) {
    const float advance = text_line_height(scale) * LINE_SPACING;
    char line[WRAP_LINE_BYTES] = "";
    const char* p = text ? text : "";
    while (*p) {
        const char* word = p;
        while (*p && *p != ' ') ++p;
        int length = int(p - word);
        while (*p == ' ') ++p;
        if (length == 0) continue; // leading spaces
        if (length > WRAP_WORD_BYTES) length = WRAP_WORD_BYTES;
        if (line[0] == '\0') {
            std::snprintf(line, sizeof line, "%.*s", length, word);
            continue;
        }
        char candidate[WRAP_LINE_BYTES];
        std::snprintf(candidate, sizeof candidate, "%.*s%s%.*s", WRAP_LINE_KEPT, line, " ", length,
                      word);
        if (measure_text(candidate, scale) > WRAP_WIDTH) {
            draw_text(app.renderer, WRAP_X, y, scale, colour, "%s", line);
            y += advance;
            std::snprintf(line, sizeof line, "%.*s", length, word);
        } else {
            std::memcpy(line, candidate, sizeof line);
        }
    }
    draw_text(app.renderer, WRAP_X, y, scale, colour, "%s", line);
    return y + advance;
}

void tutorial_screen(App& app) {
    Tutorial& t = g_tutorial;
    const Lesson lesson = lesson_get(t.lesson_variant, t.lesson_index);
    const int count = lesson_count(t.lesson_variant);
    const BoardLayout layout = lesson_layout(t.lesson_variant);

    draw_background(app.renderer);
    judge_step(app);
    const bool busy = slide_running(app);
    const Game& game = app.table.game;
    const bool interactive = !busy && t.verdict == 0 && game.winner == -1;
    const bool learner = interactive && !t.demonstration;

    draw_panel(app.renderer, 30, 856, 1500, 206, COLOUR_PANEL, COLOUR_FRAME);
    // The heading and the prompt stay left of the waiting row, as a side panel's name does.
    text_bounds_push(SDL_FRect{30, 856, TRAY_WAITING_X - 32 - 8 - 30, 206});
    draw_text(app.renderer, 58, 886, 3.0f, COLOUR_TEXT, "%s", tr("Your pieces"));
    prompt_line(app, interactive);
    text_bounds_pop();
    board_hover(app, &layout, learner);
    piece_rows(app, SIDE_LIGHT);

    // The first two lessons show the whole path until the first move.
    app.play.show_path = t.lesson_index <= 1 && game.moves_played == 0;
    draw_board_scene(frame_of(app), app.table, app.play, &layout);
    app.play.show_path = 0;

    lesson_panel(app, lesson, count);
    Target target;
    side_column(app, count, target);
    dice_tray(app, TRAY_TOP, TRAY_HEIGHT, learner);

    if (!board_click(app, &layout) && t.demonstration && interactive) show_me_step(app);
    move_sounds(app);

    const Way way = navigation(app, count, busy, target);
    if (way == Way::SETUP || way == Way::TITLE) {
        leave(app, way == Way::SETUP ? SCREEN_SETUP : SCREEN_TITLE);
    } else if (target.variant >= 0) {
        // A button has clicked already; every change of lesson clicks once more.
        app.input.released = 0;
        sound_play(SOUND_CLICK);
        lesson_load(app, target.variant, target.index);
    } else if (t.verdict == -1) {
        frame_wake_at(app, t.verdict_at + RETRY_MS + 1); // "Not quite", then the lesson again
        if (app.now > t.verdict_at + RETRY_MS) lesson_load(app, t.lesson_variant, t.lesson_index);
    }
}
