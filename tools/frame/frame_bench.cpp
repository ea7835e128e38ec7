// CPU time of drawing: whole play-screen frames of a game between two computers and the
// parts a frame is made of, the computer's search in slices between frames, on a hidden 1920 x 1080
// window with the software renderer (as a screenshot run and the tests draw). Run from anywhere:
// the built assets are found through the build folder. SDL's headless drivers are chosen here
// unless the caller set others.
//   bench_frame [--benchmark_filter=...] [--window WxH]

#include "ai/ai.h"
#include "app/app.h"
#include "board/board.h"
#include "core/settings.h"
#include "draw/layers.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "rules/rules.h"
#include "screens/play/play.h"
#include "tables/tables.h"

#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

App* g_bench_app = nullptr;

// A game between two computers some way in, with a throw pending, drawn at rest.
void mid_game(App& app) {
    app.setup_players[0] = {"Computer 1", 1, 2, 0};
    app.setup_players[1] = {"Computer 2", 1, 2, 0};
    app.setup_variant = VARIANT_ROYAL;
    start_new_game(app);
    Game& g = app.table.game;
    Rng rng;
    rng_seed(rng, 7);
    for (int i = 0; i < 40 && g.winner < 0; ++i) {
        game_throw(g);
        int moves[MAX_LEGAL];
        const int n = legal_moves(g, moves);
        game_play(g, n ? moves[rng_below(rng, uint32_t(n))] : -1);
    }
    resume_play(app);
    app.toast_since = 0;
}

void frames(benchmark::State& state, void (*draw)(App&), uint64_t step_ms = 16) {
    App& app = *g_bench_app;
    mid_game(app);
    for (auto _ : state) {
        app.now += step_ms;
        SDL_SetRenderDrawColor(app.renderer, 0, 0, 0, 255);
        SDL_RenderClear(app.renderer);
        draw(app);
        // The software renderer draws when the queue is flushed: count that too.
        SDL_FlushRenderer(app.renderer);
    }
    stop_thinking(app);
}

void whole_frame(App& app) {
    screen_frame(app);
}
void background(App& app) {
    draw_background(app.renderer);
}
void board(App& app) {
    const BoardLayout layout = {PLAY_BOARD_X, PLAY_BOARD_Y, PLAY_BOARD_W, app.table.game.variant};
    draw_board(app.renderer, &layout);
}
void scene(App& app) {
    const BoardLayout layout = {PLAY_BOARD_X, PLAY_BOARD_Y, PLAY_BOARD_W, app.table.game.variant};
    draw_board_scene(frame_of(app), app.table, app.play, &layout);
}
void panels(App& app) {
    for (int side : {SIDE_DARK, SIDE_LIGHT}) {
        panel_backing(app, side);
        panel_contents(app, side);
    }
}
void tray(App& app) {
    dice_tray(app, 250, 580, true);
}

void board_shadow(App& app) {
    for (int n = 6; n >= 1; n--) {
        const float d = 4.0f * float(n);
        fill_round_rect(app.renderer, 30 - d + 8, 540 - 292 - d + 12, 1500 + 2 * d, 585 + 2 * d,
                        d + 20, 0x26000000);
    }
}
void board_picture(App& app) {
    draw_picture(app.renderer, board_texture(app.table.game.variant), {30, 248, 1500, 585});
}
void BM_BoardShadow(benchmark::State& s) {
    frames(s, board_shadow);
}
void BM_BoardPicture(benchmark::State& s) {
    frames(s, board_picture);
}
BENCHMARK(BM_BoardShadow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardPicture)->Unit(benchmark::kMillisecond);

// Every frame of a game between two computers at "Hard", 16 ms apart, with no delay between
// their turns: the median and the worst frame, the search's own thread aside.
void BM_DemoGameFrames(benchmark::State& state) {
    App& app = *g_bench_app;
    g_settings.ai_delay = 0;
    for (auto _ : state) {
        app.setup_players[0] = {"Computer 1", 1, 2, 0};
        app.setup_players[1] = {"Computer 2", 1, 2, 0};
        start_new_game(app);
        std::vector<double> ms;
        while (app.table.game.winner < 0 || app.now < app.play.result_at + 500) {
            app.now += 16;
            const uint64_t start = SDL_GetTicksNS();
            SDL_SetRenderDrawColor(app.renderer, 0, 0, 0, 255);
            SDL_RenderClear(app.renderer);
            screen_frame(app);
            SDL_FlushRenderer(app.renderer);
            ms.push_back(double(SDL_GetTicksNS() - start) / 1e6);
            // Let a finished search be taken by the next frame, as the clock would.
            while (app.ai.thread && !SDL_GetAtomicInt(&app.ai.done)) SDL_Delay(1);
        }
        std::sort(ms.begin(), ms.end());
        state.counters["frames"] = double(ms.size());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
        state.counters["worst_ms"] = ms.back();
    }
    stop_thinking(app);
    g_settings.ai_delay = SETTINGS_DEFAULTS.ai_delay;
}
BENCHMARK(BM_DemoGameFrames)->Unit(benchmark::kSecond)->Iterations(1);

// How long stop_thinking takes to end an Expert search at a random moment of it: the
// wait a player has after Undo, New game or quitting while the computer thinks.
void BM_ExpertCancelLatency(benchmark::State& state) {
    App& app = *g_bench_app;
    std::vector<double> ms;
    Rng rng;
    rng_seed(rng, 11);
    for (auto _ : state) {
        for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
            if (!bench_game(BENCH_POSITIONS[i], app.table.game)) continue;
            start_thinking(app, 3, 1);
            SDL_Delay(20 + rng_below(rng, 1500));
            const uint64_t start = SDL_GetTicksNS();
            stop_thinking(app);
            ms.push_back(double(SDL_GetTicksNS() - start) / 1e6);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}
BENCHMARK(BM_ExpertCancelLatency)->Unit(benchmark::kSecond)->Iterations(1);

// A whole game of Expert against Expert on its real clock, each search in slices of 8 ms as
// where no thread is to be had: the longest slice, the slices' median, and the searches'
// time, the game's own moves played by the rules without drawing.
void BM_ExpertGameSlices(benchmark::State& state) {
    App& app = *g_bench_app;
    app.ai.cooperative = 1;
    std::vector<double> ms;
    int searches = 0;
    double longest_search_s = 0;
    for (auto _ : state) {
        Game& g = app.table.game;
        game_new(g, VARIANT_ROYAL, 12345);
        while (g.winner < 0) {
            game_throw(g);
            int moves[MAX_LEGAL];
            if (legal_moves(g, moves) < 2) {
                game_play(g, legal_moves(g, moves) ? moves[0] : -1);
                continue;
            }
            const uint64_t began = SDL_GetTicksNS();
            start_thinking(app, 3, uint64_t(g.moves_played) + 1);
            for (;;) {
                const uint64_t start = SDL_GetTicksNS();
                const bool more = think_slice(app, 8);
                ms.push_back(double(SDL_GetTicksNS() - start) / 1e6);
                if (!more) break;
            }
            longest_search_s = std::max(longest_search_s, double(SDL_GetTicksNS() - began) / 1e9);
            ++searches;
            join_thinking(app);
            SDL_SetAtomicInt(&app.ai.done, 0);
            game_play(g, app.ai.move);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["searches"] = searches;
    state.counters["slices"] = double(ms.size());
    state.counters["median_slice_ms"] = ms[ms.size() / 2];
    state.counters["p99_slice_ms"] = ms[ms.size() * 99 / 100];
    state.counters["longest_slice_ms"] = ms.back();
    state.counters["longest_search_s"] = longest_search_s;
    app.ai.cooperative = 0;
}
BENCHMARK(BM_ExpertGameSlices)->Unit(benchmark::kSecond)->Iterations(1);

// Every frame of a game of Expert against Expert with the search in slices, 16 ms apart, no
// delay between turns: the frames that ran a slice (drawing and slice), their median and the
// worst, the worst of the others.
void BM_ExpertGameFramesInSlices(benchmark::State& state) {
    App& app = *g_bench_app;
    g_settings.ai_delay = 0;
    app.ai.cooperative = 1;
    for (auto _ : state) {
        app.setup_players[0] = {"Computer 1", 1, 3, 0};
        app.setup_players[1] = {"Computer 2", 1, 3, 0};
        start_new_game(app);
        std::vector<double> thinking_ms;
        double other_worst = 0;
        while (app.table.game.winner < 0 || app.now < app.play.result_at + 500) {
            app.now += 16;
            const int slices = app.ai.slices;
            const bool searching = app.ai.fiber != nullptr;
            const uint64_t start = SDL_GetTicksNS();
            SDL_SetRenderDrawColor(app.renderer, 0, 0, 0, 255);
            SDL_RenderClear(app.renderer);
            screen_frame(app);
            SDL_FlushRenderer(app.renderer);
            const double ms = double(SDL_GetTicksNS() - start) / 1e6;
            if (searching && app.ai.slices != slices)
                thinking_ms.push_back(ms);
            else
                other_worst = std::max(other_worst, ms);
        }
        std::sort(thinking_ms.begin(), thinking_ms.end());
        state.counters["thinking_frames"] = double(thinking_ms.size());
        state.counters["thinking_median_ms"] = thinking_ms[thinking_ms.size() / 2];
        state.counters["thinking_worst_ms"] = thinking_ms.back();
        state.counters["other_worst_ms"] = other_worst;
    }
    stop_thinking(app);
    app.ai.cooperative = 0;
    g_settings.ai_delay = SETTINGS_DEFAULTS.ai_delay;
}
BENCHMARK(BM_ExpertGameFramesInSlices)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PlayFrame(benchmark::State& s) {
    frames(s, whole_frame);
}
// The same frame again and again: a human to move, choosing with a throw made.
void BM_PlayFrameAtRest(benchmark::State& s) {
    App& app = *g_bench_app;
    mid_game(app);
    app.table.players[0].computer = app.table.players[1].computer = 0;
    Game& g = app.table.game;
    while (g.winner < 0) {
        game_throw(g);
        int moves[MAX_LEGAL];
        if (legal_moves(g, moves) > 0) break;
        game_play(g, -1);
    }
    resume_play(app);
    app.toast_since = 0;
    app.now += 5000;
    for (auto _ : s) {
        SDL_SetRenderDrawColor(app.renderer, 0, 0, 0, 255);
        SDL_RenderClear(app.renderer);
        screen_frame(app);
        SDL_FlushRenderer(app.renderer);
    }
}
BENCHMARK(BM_PlayFrameAtRest)->Unit(benchmark::kMillisecond);

// Whole frames while the game computes Twenty Squares' table on the other cores, as the
// settings' Compute does: with the frame's hold (the computation waits while the picture
// moves) and, to compare, with the hold lifted again after every frame.
void whole_frame_unheld(App& app) {
    screen_frame(app);
    tables_hold(app.tables, false);
}
void frames_while_computing(benchmark::State& state, void (*draw)(App&)) {
    App& app = *g_bench_app;
    char why[160] = "folder too long";
    if (!tables_init(app.tables, app.data_dir, "") ||
        !tables_start(app.tables, VARIANT_TWENTY, why, sizeof why)) {
        state.SkipWithError(why);
        return;
    }
    // Into the sweeps, past the first pairs' set-up.
    for (int i = 0; i < 400 && tables_poll(app.tables) && app.tables.share < 0.02; ++i)
        SDL_Delay(50);
    frames(state, draw);
    state.counters["computing"] = app.tables.computing != 0;
    tables_shutdown(app.tables);
}
void BM_PlayFrameWhileComputing(benchmark::State& s) {
    frames_while_computing(s, whole_frame);
}
void BM_PlayFrameWhileComputingUnheld(benchmark::State& s) {
    frames_while_computing(s, whole_frame_unheld);
}
BENCHMARK(BM_PlayFrameWhileComputing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrameWhileComputingUnheld)->Unit(benchmark::kMillisecond);
void nothing(App&) {}
void BM_ClearOnly(benchmark::State& s) {
    frames(s, nothing);
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond);
void BM_Background(benchmark::State& s) {
    frames(s, background);
}
void BM_Board(benchmark::State& s) {
    frames(s, board);
}
void BM_BoardScene(benchmark::State& s) {
    frames(s, scene);
}
void BM_SidePanels(benchmark::State& s) {
    frames(s, panels);
}
void BM_DiceTray(benchmark::State& s) {
    frames(s, tray);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Background)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Board)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SidePanels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiceTray)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    int w = 1920, h = 1080;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--window") == 0) std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "offscreen", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    static App app;
    g_bench_app = &app;
    if (!SDL_CreateWindowAndRenderer("Pellani bench", w, h, SDL_WINDOW_HIDDEN, &app.window,
                                     &app.renderer)) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderLogicalPresentation(app.renderer, 1920, 1080, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    SDL_SetRenderDrawBlendMode(app.renderer, SDL_BLENDMODE_BLEND);
    std::snprintf(app.asset_root, sizeof(app.asset_root), "%s", PELLANI_ASSETS_ROOT);
    text_init(app.asset_root);
    load_piece_art(app.renderer, app.asset_root);
    load_board_art(app.renderer, app.asset_root);
    std::snprintf(app.data_dir, sizeof(app.data_dir), "%s/", SDL_GetCurrentDirectory());
    std::string folder = (std::filesystem::temp_directory_path() / "pellani-bench-XXXXXX").string();
    if (mkdtemp(folder.data()))
        std::snprintf(app.data_dir, sizeof(app.data_dir), "%s/", folder.c_str());
    g_settings = SETTINGS_DEFAULTS;
    app.play.hover_from = -1;
    app.now = 100000;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    free_piece_art();
    free_board_art();
    text_shutdown();
    SDL_DestroyRenderer(app.renderer);
    SDL_DestroyWindow(app.window);
    SDL_Quit();
    std::filesystem::remove_all(folder);
    return 0;
}
