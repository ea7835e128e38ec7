// The computer player's worker: one thread at a time searching its own copy of the game.
// Handoff is the atomic done flag plus a join; cancelling is the atomic flag the search polls.
// No locks: the main thread writes the worker's inputs before creating it and reads its
// answer only after seeing the flag and joining it.

#include "screens/play/play.h"

#include "ai/ai.h"
#include "app/app.h"
#include "app/settings.h"

namespace {

int ai_worker(App& app) {
    app.ai_move =
        choose_move(app.ai_game, app.ai_level, app.ai_seed, &app.ai_cancel.value, app.ai_threads);
    SDL_SetAtomicInt(&app.ai_done, 1); // after ai_move is written
    wake_loop();                       // after ai_done, so the woken frame sees it
    return 0;
}

int SDLCALL ai_worker_entry(void* data) {
    return ai_worker(*static_cast<App*>(data));
}

} // namespace

void start_thinking(App& app, int level, uint64_t seed) {
    app.ai_game = app.game;
    app.ai_game.seed = 0; // the worker must not know the throws to come
    app.ai_moves_played = app.game.moves_played;
    app.ai_level = level;
    app.ai_seed = seed;
    // Read here, on the main thread, which alone writes the settings.
    app.ai_threads = threads_for(g_settings.ai_threads, usable_cores());
    SDL_SetAtomicInt(&app.ai_cancel, 0);
    SDL_SetAtomicInt(&app.ai_done, 0);
    app.ai_thread = SDL_CreateThread(ai_worker_entry, "pellani-ai", &app);
    if (!app.ai_thread) {
        // No thread to be had: search here and now, stalling this frame.
        app.ai_move = choose_move(app.ai_game, app.ai_level, app.ai_seed, &app.ai_cancel.value,
                                  app.ai_threads);
        SDL_SetAtomicInt(&app.ai_done, 1);
    }
}

void stop_thinking(App& app) {
    if (app.ai_thread) {
        SDL_SetAtomicInt(&app.ai_cancel, 1);
        SDL_WaitThread(app.ai_thread, nullptr);
        app.ai_thread = nullptr;
    }
    SDL_SetAtomicInt(&app.ai_cancel, 0);
    SDL_SetAtomicInt(&app.ai_done, 0);
}
