// Speed of the save files as the play screen meets them: an autosave is written after every
// throw and move, and the load screen reads every save to list it. Files go to a private
// temporary folder.
#include "rules/rules.h"
#include "saves/saves.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A game of random legal moves, played to its end, or to `turns` throws when that is sooner.
Game played_game(int variant, uint64_t seed, int turns) {
    Game g;
    game_new(g, variant, seed);
    Rng rng;
    rng_seed(rng, seed);
    for (int i = 0; i < turns && g.winner < 0; i++) {
        game_throw(g);
        int moves[MAX_LEGAL];
        int n = legal_moves(g, moves);
        game_play(g, n == 0 ? -1 : moves[rng_below(rng, uint32_t(n))]);
    }
    return g;
}

// The longest record: 4000 entries, here lost turns, after which the move limit ends the game.
Game full_record() {
    Game g;
    game_new(g, VARIANT_ROYAL, 7);
    while (g.winner < 0) {
        g.roll = 0;
        game_play(g, -1);
    }
    return g;
}

struct Folder {
    std::filesystem::path dir;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellani-bench-XXXXXX");
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const PlayerSetup PLAYERS[2] = {{"Ann", 0, 1, 0}, {"Computer", 1, 3, 1}};

Game bench_game(int kind) {
    return kind == 0 ? played_game(VARIANT_ROYAL, 5, 1000000) : full_record();
}

void BM_SaveWrite(benchmark::State& state) {
    Folder folder;
    std::string path = (folder.dir / "autosave.json").string();
    Game g = bench_game(int(state.range(0)));
    char error[128];
    for (auto _ : state)
        if (!save_write(path.c_str(), g, PLAYERS, "2026-12-30 05:00", error, sizeof error))
            state.SkipWithError(error);
    state.counters["moves"] = g.moves_played;
}
BENCHMARK(BM_SaveWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SaveRead(benchmark::State& state) {
    Folder folder;
    std::string path = (folder.dir / "autosave.json").string();
    Game g = bench_game(int(state.range(0)));
    char error[128];
    if (!save_write(path.c_str(), g, PLAYERS, "2026-12-30 05:00", error, sizeof error))
        state.SkipWithError(error);
    Game back;
    PlayerSetup players[2];
    SaveSummary summary;
    for (auto _ : state)
        if (!save_read(path.c_str(), back, players, &summary, error, sizeof error))
            state.SkipWithError(error);
    state.counters["moves"] = g.moves_played;
}
BENCHMARK(BM_SaveRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
