// The computer player's worker: one thread at a time searching its own copy of the game.
// Handoff is the atomic done flag plus a join; cancelling is the atomic flag the search polls.
// No locks: the main thread writes the worker's inputs before creating it and reads its
// answer only after seeing the flag and joining it.

#include "screens/play/play.h"

#include "ai/ai.h"
#include "core/app.h"
#include "core/settings.h"
#include "solve/solve.h"

namespace {

// Perfect reads its table, which stays open while a game is on; every other level searches.
int answer(App& app) {
    if (app.ai.perfect) return perfect_move(*app.ai.perfect, app.ai.game);
    return choose_move(app.ai.game, app.ai.level, app.ai.seed, &app.ai.cancel.value,
                       app.ai.threads);
}

int ai_worker(App& app) {
    app.ai.move = answer(app);
    SDL_SetAtomicInt(&app.ai.done, 1); // after ai.move is written
    wake_loop();                       // after ai.done, so the woken frame sees it
    return 0;
}

int SDLCALL ai_worker_entry(void* data) {
    return ai_worker(*static_cast<App*>(data));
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
    app.ai.thread = SDL_CreateThread(ai_worker_entry, "pellani-ai", &app);
    if (!app.ai.thread) {
        // No thread to be had: search here and now, stalling this frame.
        app.ai.move = answer(app);
        SDL_SetAtomicInt(&app.ai.done, 1);
    }
}

void stop_thinking(App& app) {
    if (app.ai.thread) {
        SDL_SetAtomicInt(&app.ai.cancel, 1);
        SDL_WaitThread(app.ai.thread, nullptr);
        app.ai.thread = nullptr;
    }
    SDL_SetAtomicInt(&app.ai.cancel, 0);
    SDL_SetAtomicInt(&app.ai.done, 0);
}
