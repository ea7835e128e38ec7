#include "app/shot.h"

#include "app/app.h"
#include "app/options.h"
#include "board/board.h"
#include "core/settings.h"
#include "i18n/i18n.h"
#include "screens/play/play_internal.h"

#include <SDL3_image/SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t SHOT_SKIP_MS = 5000; // without a wait, start-up animations and toasts are over
constexpr uint64_t LIVE_FRAME_SLEEP_MS = 10;
constexpr uint64_t CLICK_GAP_MS = 3000; // between clicks: the throw or move before has settled
constexpr float THROW_BUTTON_X = 1725;  // the Throw button's horizontal centre
constexpr int MAX_CLICKS = 256;         // tokens kept of a click list
constexpr int TOKEN_BYTES = 32;
constexpr uint64_t WORKER_WAIT_MS = 20000;  // at most, for one answer of the computer
constexpr uint64_t REVIEW_WAIT_MS = 180000; // at most, for a whole game's review
constexpr uint64_t SHOT_SEED = 0x5EED;      // every random draw of a screenshot run starts from it

enum ClickKind { CLICK_THROW, CLICK_HINT, CLICK_SQUARE, CLICK_POINT, CLICK_KEY };

struct Click {
    ClickKind kind;
    int square;       // CLICK_SQUARE: of the side to move (0: its first waiting piece)
    BoardPoint point; // CLICK_POINT: canvas units
    int key;          // CLICK_KEY: the SDL key code pressed, with
    int key_mod;      // its modifiers
};

// The keys a click list can press: "k" alone is Tab, "k" and a letter another key.
struct KeyToken {
    const char* token;
    int key;
    int key_mod;
};
constexpr KeyToken KEY_TOKENS[] = {
    {"k", SDLK_TAB, 0},     {"kb", SDLK_TAB, SDL_KMOD_LSHIFT},
    {"ku", SDLK_UP, 0},     {"kd", SDLK_DOWN, 0},
    {"kl", SDLK_LEFT, 0},   {"kr", SDLK_RIGHT, 0},
    {"ke", SDLK_RETURN, 0}, {"ks", SDLK_SPACE, 0},
    {"kx", SDLK_ESCAPE, 0},
};

// "@x,y": both numbers, each within the canvas, else no point.
bool read_point(const char* text, BoardPoint* out) {
    char* end = nullptr;
    const float x = std::strtof(text, &end);
    if (end == text || *end != ',') return false;
    const char* rest = end + 1;
    const float y = std::strtof(rest, &end);
    if (end == rest || *end != '\0') return false;
    if (!(x >= 0 && x < CANVAS_W && y >= 0 && y < CANVAS_H)) return false;
    *out = {x, y};
    return true;
}

// The tokens of a click list, in order; one that names no square of the rule set (the home
// number, a negative one) or no point of the canvas has no place to click and is dropped.
int read_clicks(const char* list, int path_length, Click out[MAX_CLICKS]) {
    int count = 0;
    const char* p = list;
    while (*p && count < MAX_CLICKS) {
        while (*p == ' ') ++p;
        if (!*p) break;
        char token[TOKEN_BYTES];
        int n = 0;
        for (; p[0] && p[0] != ' '; ++p)
            if (n < TOKEN_BYTES - 1) token[n++] = p[0];
        token[n] = '\0';
        if (token[0] == 't') {
            out[count++] = {CLICK_THROW, 0, {}, 0, 0};
            continue;
        }
        if (token[0] == 'h') {
            out[count++] = {CLICK_HINT, 0, {}, 0, 0};
            continue;
        }
        if (token[0] == '@') {
            BoardPoint at;
            if (read_point(token + 1, &at)) out[count++] = {CLICK_POINT, 0, at, 0, 0};
            continue;
        }
        if (token[0] == 'k') {
            for (const KeyToken& k : KEY_TOKENS)
                if (std::strcmp(token, k.token) == 0)
                    out[count++] = {CLICK_KEY, 0, {}, k.key, k.key_mod};
            continue;
        }
        const int square = leading_int(token);
        if (square >= 0 && square <= path_length) out[count++] = {CLICK_SQUARE, square, {}, 0, 0};
    }
    return count;
}

BoardPoint click_point(const App& app, const Click& click) {
    if (click.kind == CLICK_THROW) return {THROW_BUTTON_X, app.play.throw_button_y};
    if (click.kind == CLICK_HINT) return {HINT_X + HINT_W / 2, HINT_Y + HINT_H / 2};
    if (click.kind == CLICK_POINT) return click.point;
    return square_click_point(app.table.game, click.square);
}

// A frame of the simulated clock. The computer's answer, while one is being searched, the
// coach's, and a review being computed are awaited first, as if this machine were fast:
// whether they are taken at a moment of the clock must not hang on the machine's speed or load.
void shot_frame(App& app) {
    const uint64_t waited_from = SDL_GetTicks();
    while (think_slice(app, 1000)) { // a search in slices, to its end
    }
    while (coach_play_slice(app, 1000) || coach_slice(app.review.ask, 1000)) { // and the coach's
    }
    while (((app.ai.thread && SDL_GetAtomicInt(&app.ai.done) == 0) || coach_play_thinking(app)) &&
           SDL_GetTicks() - waited_from < WORKER_WAIT_MS)
        SDL_Delay(1);
    while (app.screen == SCREEN_REVIEW && coach_state(app.review.ask) == COACH_THINKING &&
           SDL_GetTicks() - waited_from < REVIEW_WAIT_MS)
        SDL_Delay(1);
    screen_frame(app);
}

void put_pointer(App& app, const Options& options) {
    app.input.pointer_x = options.mouse_x;
    app.input.pointer_y = options.mouse_y;
}

} // namespace

void shot_begin(App& app) {
    app.now = SHOT_CLOCK_START_MS;
    SDL_srand(SHOT_SEED);
}

BoardPoint square_click_point(const Game& game, int square) {
    if (square == 0) return tray_point(game.turn, false, 0);
    const BoardLayout layout = {PLAY_BOARD_X, PLAY_BOARD_Y, PLAY_BOARD_W, game.variant};
    return square_point(&layout, game.turn, square);
}

bool write_frame_png(App& app, const char* path) {
    SDL_Surface* picture = SDL_RenderReadPixels(app.renderer, nullptr);
    if (!picture) {
        SDL_Log("cannot read the frame: %s", SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(picture, path);
    if (!ok) SDL_Log("cannot write %s: %s", path, SDL_GetError());
    SDL_DestroySurface(picture);
    return ok;
}

int screenshot_run(App& app, const Options& options) {
    put_pointer(app, options);

    // The live frames keep time with the wall clock from the run's fixed start; the clicks
    // begin at that start plus the wait, however long start-up and the frames took.
    const uint64_t wait_start = SDL_GetTicks();
    for (uint64_t live = 0; live < uint64_t(options.wait_ms); live = SDL_GetTicks() - wait_start) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
        app.now = SHOT_CLOCK_START_MS + live;
        app.input.released = 0;
        screen_frame(app);
        SDL_RenderPresent(app.renderer);
        note_first_frame();
        SDL_Delay(LIVE_FRAME_SLEEP_MS);
    }

    app.now =
        SHOT_CLOCK_START_MS + (options.wait_ms == 0 ? SHOT_SKIP_MS : uint64_t(options.wait_ms));

    if (options.clicks) {
        static Click clicks[MAX_CLICKS];
        const int count =
            read_clicks(options.clicks, VARIANTS[app.table.game.variant].path_length, clicks);
        shot_frame(app); // places the Throw button for the first click
        for (int i = 0; i < count; ++i) {
            if (clicks[i].kind == CLICK_KEY) {
                // A key pressed in one frame; the pointer stays where it is.
                app.input.key = clicks[i].key;
                app.input.key_mod = clicks[i].key_mod;
                shot_frame(app);
                app.input.key = app.input.key_mod = 0;
                app.now += CLICK_GAP_MS;
                shot_frame(app);
                continue;
            }
            const BoardPoint at = click_point(app, clicks[i]);
            // A quick click: pressed and released at the point within one frame.
            app.input.pointer_x = app.input.press_x = at.x;
            app.input.pointer_y = app.input.press_y = at.y;
            app.input.pressed = app.input.released = 1;
            app.input.active = 0; // a new press, free for the control under it
            shot_frame(app);
            app.input.pressed = app.input.released = 0;
            if (i + 1 < count || options.anim_ms < 0) {
                app.now += CLICK_GAP_MS;
                shot_frame(app);
            } else {
                app.now += uint64_t(options.anim_ms);
            }
        }
        app.toast_since = 0;
        put_pointer(app, options);
    }

    shot_frame(app);
    SDL_RenderPresent(app.renderer);
    note_first_frame();
    shot_frame(app);
    return write_frame_png(app, options.shot) ? 0 : 1;
}

// ---- Scripted clicks in a live run ---------------------------------------------------------

namespace {

constexpr uint64_t LIVE_FIRST_MS = 2000; // before the first click: start-up has settled

struct LiveClicks {
    Click list[MAX_CLICKS];
    int count;
    int next;
    uint64_t due; // the next click's time on the run's clock
};
LiveClicks g_live;

// The click as a person's: the pointer moves there, presses and lets go, all through SDL's
// queue in window coordinates, so that the frame reads it as any other.
void push_click(App& app, BoardPoint at) {
    float x = 0, y = 0;
    SDL_RenderCoordinatesToWindow(app.renderer, at.x, at.y, &x, &y);
    const SDL_WindowID window = SDL_GetWindowID(app.window);
    SDL_Event e{};
    e.motion.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    for (const SDL_EventType type : {SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_EVENT_MOUSE_BUTTON_UP}) {
        e = SDL_Event{};
        e.button.type = type;
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

void push_key(App& app, int key, int key_mod) {
    SDL_Event e{};
    e.key.type = SDL_EVENT_KEY_DOWN;
    e.key.windowID = SDL_GetWindowID(app.window);
    e.key.key = SDL_Keycode(key);
    e.key.mod = SDL_Keymod(key_mod);
    e.key.down = true;
    SDL_PushEvent(&e);
    e.key.type = SDL_EVENT_KEY_UP;
    e.key.down = false;
    SDL_PushEvent(&e);
}

} // namespace

void live_clicks_begin(App& app, const Options& options) {
    g_live.count =
        options.clicks
            ? read_clicks(options.clicks, VARIANTS[app.table.game.variant].path_length, g_live.list)
            : 0;
    g_live.next = 0;
    g_live.due = SDL_GetTicks() + (options.wait_ms > 0 ? uint64_t(options.wait_ms) : LIVE_FIRST_MS);
}

bool live_clicks_step(App& app) {
    if (g_live.count == 0) return false;
    const uint64_t now = SDL_GetTicks();
    if (now < g_live.due) return true;
    if (g_live.next == g_live.count) {
        // The last click has settled: where it left the game, for the script that ran it.
        SDL_Log("clicks: all %d pressed; screen %d, moves %d, winner %d, coach %d", g_live.count,
                app.screen, app.table.game.moves_played, app.table.game.winner,
                coach_state(app.coach.moves));
        g_live.count = 0;
        return false;
    }
    const Click& click = g_live.list[g_live.next++];
    if (click.kind == CLICK_KEY)
        push_key(app, click.key, click.key_mod);
    else
        push_click(app, click_point(app, click));
    g_live.due = now + CLICK_GAP_MS;
    return true;
}

#ifdef __EMSCRIPTEN__
// A script clicking as a person does must know whose turn it is, what was thrown and where
// to click, and when a click there is taken (not while a move slides or the dice settle, nor
// before the play screen has drawn its Throw button), and the language the texts come in:
// the state as JSON, rewritten only when it changed. A movable piece is [from, to, lands on
// a rosette, x, y].
void live_state_publish(const App& app) {
    const Game& game = app.table.game;
    const bool person = app.screen == SCREEN_PLAY && !app.table.players[game.turn].computer;
    const bool ready = person && (game.roll < 0 ? can_throw(app) && app.play.throw_button_y > 0
                                                : can_choose(app.table, app.play, app.now));
    const bool result_shown = app.screen == SCREEN_PLAY && game.winner >= 0 &&
                              app.now >= app.play.result_at && !app.play.view_board;
    char json[1024];
    int n = std::snprintf(
        json, sizeof(json),
        "{\"screen\":%d,\"gameOn\":%d,\"variant\":%d,\"computers\":[%d,%d],"
        "\"levels\":[%d,%d],\"turn\":%d,\"computer\":%d,"
        "\"roll\":%d,\"winner\":%d,\"moves\":%d,\"ready\":%d,\"result\":%d,\"throwAt\":[%.0f,%.0f],"
        "\"motion\":%d,\"fullscreen\":%d,\"language\":\"%s\",\"setup\":{\"variant\":%d,"
        "\"computers\":[%d,%d],"
        "\"levels\":[%d,%d]},\"movable\":[",
        app.screen, app.table.game_on ? 1 : 0, game.variant, app.table.players[0].computer,
        app.table.players[1].computer, app.table.players[0].level, app.table.players[1].level,
        game.turn, app.table.players[game.turn].computer ? 1 : 0, game.roll, game.winner,
        game.moves_played, ready ? 1 : 0, result_shown ? 1 : 0, double(THROW_BUTTON_X),
        double(app.play.throw_button_y), g_settings.motion, g_settings.fullscreen,
        LANGUAGES[i18n_shown()].code, app.setup_variant, app.setup_players[0].computer,
        app.setup_players[1].computer, app.setup_players[0].level, app.setup_players[1].level);
    int from[MAX_LEGAL];
    const int count = game.roll >= 0 && game.winner < 0 ? legal_moves(game, from) : 0;
    for (int i = 0; i < count && n < int(sizeof(json)) - 40; ++i) {
        const BoardPoint at = square_click_point(game, from[i]);
        const int to = move_target(game, from[i]);
        n += std::snprintf(json + n, sizeof(json) - size_t(n), "%s[%d,%d,%d,%.0f,%.0f]",
                           i ? "," : "", from[i], to, is_rosette(game.variant, to) ? 1 : 0,
                           double(at.x), double(at.y));
    }
    std::snprintf(json + n, sizeof(json) - size_t(n), "]}");
    static char last[sizeof(json)];
    if (std::strcmp(json, last) == 0) return;
    std::memcpy(last, json, sizeof(json));
    EM_ASM({ Module.pellaniState = JSON.parse(UTF8ToString($0)); }, json);
}
#endif
