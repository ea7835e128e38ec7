// The computer player's worker: one thread at a time searching its own copy of the game.
// Handoff is the atomic done flag plus a join; cancelling is the atomic flag the search polls.
// No locks: the main thread writes the worker's inputs before creating it and reads its
// answer only after seeing the flag and joining it.
//
// Where there is no thread (a browser page without them, a thread that would not start, or
// `ai.cooperative`) the same search runs in a fiber on the main thread: each frame resumes it
// for a slice, and the search's hook hands the frame back once the slice's time is up. The
// time the search spends handed back does not count against its level's budget, so it
// reaches the depth and plays the move that it would on a thread of its own.

#include "screens/play/play.h"

#include "ai/ai.h"
#include "core/app.h"
#include "core/settings.h"
#include "fiber/fiber.h"
#include "solve/solve.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// Perfect reads its table, which stays open while a game is on; every other level searches.
int answer(App& app, SearchYield yield) {
    if (app.ai.perfect) return perfect_move(*app.ai.perfect, app.ai.game);
    ChooseOptions options = {true, 0, app.ai.threads, true, 0, false, yield};
    if (app.ai.max_depth > 0) {
        options.use_clock = false;
        options.max_depth = app.ai.max_depth;
        options.skip_hopeless = false;
    }
    return choose_move_with(app.ai.game, app.ai.level, app.ai.seed, &app.ai.cancel.value, options,
                            nullptr);
}

int ai_worker(App& app) {
    app.ai.move = answer(app, {});
    SDL_SetAtomicInt(&app.ai.done, 1); // after ai.move is written
    wake_loop();                       // after ai.done, so the woken frame sees it
    return 0;
}

int SDLCALL ai_worker_entry(void* data) {
    return ai_worker(*static_cast<App*>(data));
}

// The search's hook in the fiber: the frame back once its slice is over; returns the seconds
// the search waited for the next slice.
double slice_over(void* data) {
    const App& app = *static_cast<const App*>(data);
    const double now = search_clock();
    if (now < app.ai.slice_end) return 0.0;
    fiber_yield();
    return search_clock() - now;
}

void ai_fiber(void* data) {
    App& app = *static_cast<App*>(data);
    app.ai.move = answer(app, {slice_over, &app});
    SDL_SetAtomicInt(&app.ai.done, 1); // read on this thread: no wake is needed
}

// A browser build without threads never tries for one.
bool threads_to_be_had(const App& app) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)app;
    return false;
#else
    return !app.ai.cooperative;
#endif
}

} // namespace

void start_thinking(App& app, int level, uint64_t seed) {
    app.ai.game = app.table.game;
    app.ai.game.seed = 0; // the worker must not know the throws to come
    app.ai.moves_played = app.table.game.moves_played;
    app.ai.level = level;
    app.ai.seed = seed;
    // Read here, on the main thread, which alone writes the settings.
    app.ai.threads = threads_for(g_settings.ai_threads, usable_cores());
    // Without its table Perfect searches as Expert (the level table says so).
    app.ai.perfect =
        level == LEVEL_PERFECT ? tables_view(app.tables, app.table.game.variant) : nullptr;
    SDL_SetAtomicInt(&app.ai.cancel, 0);
    SDL_SetAtomicInt(&app.ai.done, 0);
    app.ai.slices = 0;
    if (threads_to_be_had(app)) {
        app.ai.thread = SDL_CreateThread(ai_worker_entry, "pellani-ai", &app);
        if (app.ai.thread) {
#ifdef __EMSCRIPTEN__
            // Counted for the browser test, which checks which way the page's build thinks.
            EM_ASM(Module.thoughtOnThreads = (Module.thoughtOnThreads || 0) + 1);
#endif
            return;
        }
    }
    // In slices on this thread, which then searches alone; its first slice is the next
    // frame's.
    app.ai.threads = 1;
#ifdef __EMSCRIPTEN__
    EM_ASM(Module.thoughtInSlices = (Module.thoughtInSlices || 0) + 1);
#endif
    app.ai.fiber = fiber_start(ai_fiber, &app, FIBER_STACK_BYTES);
    if (!app.ai.fiber) {
        // Not even a fiber's stack to be had: search here and now, stalling this frame.
        app.ai.move = answer(app, {});
        SDL_SetAtomicInt(&app.ai.done, 1);
    }
}

bool think_slice(App& app, double ms) {
    if (!app.ai.fiber || fiber_done(app.ai.fiber)) return false;
    app.ai.slice_end = search_clock() + ms / 1000.0;
    ++app.ai.slices;
    return !fiber_resume(app.ai.fiber);
}

bool thinking(const App& app) {
    return app.ai.thread != nullptr || app.ai.fiber != nullptr;
}

void join_thinking(App& app) {
    if (app.ai.thread) {
        SDL_WaitThread(app.ai.thread, nullptr);
        app.ai.thread = nullptr;
    }
    if (app.ai.fiber) {
        // A fiber is freed only once its search has returned: the search's records on its
        // stack are let go on the way out.
        while (!fiber_resume(app.ai.fiber)) {
        }
        fiber_free(app.ai.fiber);
        app.ai.fiber = nullptr;
    }
}

void stop_thinking(App& app) {
    if (thinking(app)) {
        SDL_SetAtomicInt(&app.ai.cancel, 1);
        app.ai.slice_end = 0; // the fiber stops at its next check, with no slice to wait for
        join_thinking(app);
    }
    SDL_SetAtomicInt(&app.ai.cancel, 0);
    SDL_SetAtomicInt(&app.ai.done, 0);
}
