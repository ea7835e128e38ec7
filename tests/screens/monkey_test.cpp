// The monkey: a seeded run of random input through the real event path (clicks anywhere,
// presses released elsewhere, the keys the screens answer and their repeats, the wheel,
// typed text and Backspaces) with a clock that now and then jumps ahead, visiting every
// screen. After every frame the game on the board must
// be one the rules allow, at most one worker thread may exist, and the names must stay whole
// UTF-8 within their 24 bytes. A failure names its seed and frame for replaying:
//   PELLANI_MONKEY_SEED=<seed> PELLANI_MONKEY_FRAMES=<frames> test_screens --gtest_filter=Monkey.*
// A crash prints the seed first; a hang is caught by the test runner's time-out.

#include "harness/screen_harness.h"

#include "rules/oracle.h"
#include "tutorial/tutorial.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t DEFAULT_SEEDS[] = {1, 2, 3};
constexpr long DEFAULT_FRAMES = 8000; // per seed; PELLANI_MONKEY_FRAMES sets another
constexpr long MOST_PER_SCREEN = 400; // frames on a screen before the monkey is put on the next

// Keys with the modifiers they are pressed with.
struct MonkeyKey {
    SDL_Keycode key;
    SDL_Keymod mods;
};
constexpr MonkeyKey KEYS[] = {
    {SDLK_ESCAPE, SDL_KMOD_NONE},    {SDLK_SPACE, SDL_KMOD_NONE}, {SDLK_RETURN, SDL_KMOD_NONE},
    {SDLK_Z, SDL_KMOD_LCTRL},        {SDLK_S, SDL_KMOD_LCTRL},    {SDLK_F11, SDL_KMOD_NONE},
    {SDLK_BACKSPACE, SDL_KMOD_NONE}, {SDLK_TAB, SDL_KMOD_NONE},   {SDLK_RETURN, SDL_KMOD_LALT},
    {SDLK_A, SDL_KMOD_NONE},
};
constexpr const char* TEXTS[] = {
    "a", "Zo", " ", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb2", "longer text typed at once"};
constexpr int SCREENS[] = {SCREEN_TITLE,    SCREEN_SETUP, SCREEN_PLAY,     SCREEN_SAVES,
                           SCREEN_SETTINGS, SCREEN_RULES, SCREEN_TUTORIAL, SCREEN_REVIEW};
constexpr int LAST_SCREEN = SCREEN_REVIEW;
constexpr int REVIEW_TURNS = 40; // the reviewed game's: its estimate takes a moment
constexpr long SCREEN_COUNT = long(sizeof SCREENS / sizeof SCREENS[0]);

// A short run (the sanitizers' few hundred frames) still puts the monkey on every screen:
// each gets its share of the frames, and no more than MOST_PER_SCREEN at a time.
long frames_per_screen(long frames) {
    return std::clamp(frames / SCREEN_COUNT, 1L, MOST_PER_SCREEN);
}

long env_number(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Threads of this process that carry the worker's name.
int worker_threads() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
        char name[32] = "";
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            if (!std::fgets(name, sizeof name, f)) name[0] = 0;
            std::fclose(f);
        }
        if (std::strncmp(name, "pellani-ai", 10) == 0) ++count;
    }
    closedir(tasks);
    return count;
}

bool whole_utf8(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const int length = *p < 0x80 ? 1 : *p >= 0xF0 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC2 ? 2 : 0;
        if (length == 0) return false;
        for (int k = 1; k < length; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        p += length;
    }
    return true;
}

class Monkey : public ScreenHarness {
  protected:
    // What broke after this frame, or empty.
    std::string broken() {
        App& a = app();
        if (a.screen < SCREEN_TITLE || a.screen > LAST_SCREEN) return "no such screen";
        if (a.table.game_on || a.in_lesson) {
            const char* why = broken_invariant(a.table.game);
            if (*why) return std::string("the game: ") + why;
        }
        const int workers = worker_threads();
        if (workers > 1) return std::to_string(workers) + " worker threads";
        for (const PlayerSetup* list : {a.setup_players, a.table.players})
            for (int side = 0; side < 2; ++side) {
                const char* name = list[side].name;
                if (!std::memchr(name, 0, sizeof list[side].name) || std::strlen(name) > 24)
                    return "a name outgrew its 24 bytes";
                if (!whole_utf8(name)) return "a name holds a broken character";
            }
        if (!std::memchr(a.toast_text, 0, sizeof a.toast_text)) return "the toast is unterminated";
        return "";
    }

    void send(const SDL_Event& event) { input_event(app(), event); }
    void key(const MonkeyKey& k, bool repeat) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = k.key;
        e.key.mod = k.mods;
        e.key.repeat = repeat;
        send(e);
    }
    void mouse(Uint32 type, float x, float y, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_EVENT_MOUSE_MOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
        }
        send(e);
    }

    // The next screen of the tour, entered as a player would reach it.
    void enter(int screen, Rng& rng) {
        App& a = app();
        if (screen == SCREEN_PLAY) {
            a.setup_variant = int(rng_below(rng, VARIANT_COUNT));
            for (PlayerSetup& p : a.setup_players) {
                // Each of the computer's moves waits for its search (half a second): few of
                // them, at the quick levels, keep the run short.
                p.computer = rng_below(rng, 4) == 0 ? 1 : 0;
                p.level = int(rng_below(rng, 2));
            }
            start_new_game(a);
        } else if (screen == SCREEN_TUTORIAL) {
            tutorial_start(a, int(rng_below(rng, VARIANT_COUNT)), int(rng_below(rng, 7)));
        } else if (screen == SCREEN_REVIEW) {
            // A game of first legal moves, from the title.
            static Game game;
            game_new(game, int(rng_below(rng, VARIANT_COUNT)), rng_next(rng));
            for (int i = 0; i < REVIEW_TURNS && game.winner < 0; ++i) {
                game_throw(game);
                int from[MAX_LEGAL];
                game_play(game, legal_moves(game, from) > 0 ? from[0] : -1);
            }
            a.screen = SCREEN_TITLE;
            review_open(a, game, StartPosition{}, a.setup_players, nullptr);
        } else {
            a.back_screen = SCREEN_TITLE;
            a.screen = screen;
        }
    }

    // One frame of random input; the clock moves a frame, and now and then far more.
    void random_frame(Rng& rng) {
        App& a = app();
        const float x = rng_unit(rng) * CANVAS_W, y = rng_unit(rng) * CANVAS_H;
        const uint32_t what = rng_below(rng, 100);
        if (what < 30) {
            mouse(SDL_EVENT_MOUSE_MOTION, x, y, 0);
        } else if (what < 55) { // a click
            mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, x, y, SDL_BUTTON_LEFT);
            mouse(SDL_EVENT_MOUSE_BUTTON_UP, x, y, SDL_BUTTON_LEFT);
        } else if (what < 60) { // a press now, its release in a later frame
            mouse(a.input.held ? SDL_EVENT_MOUSE_BUTTON_UP : SDL_EVENT_MOUSE_BUTTON_DOWN, x, y,
                  SDL_BUTTON_LEFT);
        } else if (what < 63) {
            mouse(SDL_EVENT_MOUSE_BUTTON_UP, x, y, SDL_BUTTON_RIGHT);
        } else if (what < 68) {
            SDL_Event e{};
            e.type = SDL_EVENT_MOUSE_WHEEL;
            e.wheel.x = x;
            e.wheel.y = float(int(rng_below(rng, 7)) - 3);
            e.wheel.mouse_x = x;
            e.wheel.mouse_y = y;
            send(e);
        } else if (what < 85) {
            const MonkeyKey& k = KEYS[rng_below(rng, sizeof KEYS / sizeof KEYS[0])];
            key(k, rng_below(rng, 4) == 0); // now and then a held key's repeat
        } else if (what < 95) {
            SDL_Event e{};
            e.type = SDL_EVENT_TEXT_INPUT;
            e.text.text = TEXTS[rng_below(rng, sizeof TEXTS / sizeof TEXTS[0])];
            send(e);
        } // else: a frame without input
        const uint32_t jump = rng_below(rng, 100);
        a.now += jump < 90   ? FRAME_MS
                 : jump < 98 ? 100 + rng_below(rng, 3000)
                             : 5000 + rng_below(rng, 60000);
        screen_frame(a);
        input_begin_frame(a.input);
        a.quit = 0; // Quit ends a player's run; the monkey stays
        // A finished search is taken at the next frame, whatever the real time it took: the
        // same seed then gives the same frames.
        for (int i = 0; i < 5000 && a.ai.thread && !SDL_GetAtomicInt(&a.ai.done); ++i) SDL_Delay(1);
        // So is a review.
        for (int i = 0; i < 20000 && coach_state(a.review.ask) == COACH_THINKING; ++i) SDL_Delay(1);
    }

    // Runs the seed; the first broken frame fails the test with the replay command.
    void run(uint64_t seed, long frames) {
        std::printf("monkey: seed %llu, %ld frames\n", static_cast<unsigned long long>(seed),
                    frames);
        std::fflush(stdout);
        Rng rng;
        rng_seed(rng, seed);
        const long per_screen = frames_per_screen(frames);
        bool seen[LAST_SCREEN + 1] = {};
        for (long f = 0; f < frames; ++f) {
            if (f % per_screen == 0) enter(SCREENS[(f / per_screen) % SCREEN_COUNT], rng);
            // The screen this frame draws, before its input may leave it.
            if (app().screen >= 0 && app().screen <= LAST_SCREEN) seen[app().screen] = true;
            random_frame(rng);
            if (app().screen >= 0 && app().screen <= LAST_SCREEN) seen[app().screen] = true;
            const std::string why = broken();
            if (!why.empty()) {
                ADD_FAILURE() << "monkey: seed " << seed << " broke at frame " << f << ": " << why
                              << "\n  replay: PELLANI_MONKEY_SEED=" << seed
                              << " PELLANI_MONKEY_FRAMES=" << f + 1
                              << " test_screens --gtest_filter=Monkey.*";
                return;
            }
        }
        if (frames >= SCREEN_COUNT) {
            for (int s : SCREENS)
                EXPECT_TRUE(seen[s]) << "seed " << seed << " never saw screen " << s << " in "
                                     << frames << " frames";
        }
    }
};

TEST_F(Monkey, RandomInputOnEveryScreenKeepsEverythingWhole) {
    const long frames = env_number("PELLANI_MONKEY_FRAMES", DEFAULT_FRAMES);
    const long seed = env_number("PELLANI_MONKEY_SEED", 0);
    if (seed > 0) {
        run(uint64_t(seed), frames);
        return;
    }
    for (uint64_t s : DEFAULT_SEEDS) {
        run(s, frames);
        if (HasFailure()) return;
    }
}

} // namespace
