// Speed of the rules as a search meets them: move lists, moves, throws, whole games, perft.
#include "rules/rules.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

Game middle_game(int variant) {
    Game g;
    const char* light[] = {"1 4 7 12 15", "2 6 11 13 17", "3 5 9 14"};
    const char* dark[] = {"2 8 9 13", "4 8 10 15", "6 12 15 16"};
    game_setup(g, variant, light[variant], dark[variant], SIDE_LIGHT, "");
    return g;
}

void BM_LegalMoves(benchmark::State& state) {
    Game g = middle_game(int(state.range(0)));
    int moves[MAX_LEGAL];
    int roll = 1;
    for (auto _ : state) {
        g.roll = roll;
        roll = roll == 4 ? 1 : roll + 1;
        benchmark::DoNotOptimize(legal_moves(g, moves));
        benchmark::DoNotOptimize(moves);
    }
}
BENCHMARK(BM_LegalMoves)->DenseRange(0, 2);

// Throw, list, play, and put the position back by its head only, as a search does.
void BM_PlayAndRestore(benchmark::State& state) {
    Game g = middle_game(int(state.range(0)));
    constexpr size_t HEAD = offsetof(Game, move_log);
    unsigned char saved[HEAD];
    std::memcpy(saved, &g, HEAD);
    int roll = 1;
    for (auto _ : state) {
        g.roll = roll;
        roll = roll == 4 ? 1 : roll + 1;
        int moves[MAX_LEGAL];
        const int n = legal_moves(g, moves);
        game_play(g, n ? moves[n - 1] : -1);
        benchmark::DoNotOptimize(g.squares);
        std::memcpy(&g, saved, HEAD);
    }
}
BENCHMARK(BM_PlayAndRestore)->DenseRange(0, 2);

// Whole random games from the start; items are moves.
void BM_RandomGame(benchmark::State& state) {
    const int variant = int(state.range(0));
    Rng pick;
    rng_seed(pick, 3);
    uint64_t seed = 1;
    int64_t moves_total = 0;
    Game g;
    for (auto _ : state) {
        game_new(g, variant, seed++);
        while (g.winner < 0) {
            game_throw(g);
            int moves[MAX_LEGAL];
            const int n = legal_moves(g, moves);
            game_play(g, n ? moves[rng_below(pick, uint32_t(n))] : -1);
        }
        moves_total += g.moves_played;
    }
    state.SetItemsProcessed(moves_total);
}
BENCHMARK(BM_RandomGame)->DenseRange(0, 2);

void BM_ThrowForMove(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(throw_for_move(0x1234, n++));
}
BENCHMARK(BM_ThrowForMove);

// Undo replays the record from the start, twice (one pass checks that it replays at all).
void BM_UndoLongGame(benchmark::State& state) {
    Game g;
    game_new(g, VARIANT_MASTERS, 99);
    Rng pick;
    rng_seed(pick, 5);
    while (g.winner < 0) {
        game_throw(g);
        int moves[MAX_LEGAL];
        const int n = legal_moves(g, moves);
        game_play(g, n ? moves[rng_below(pick, uint32_t(n))] : -1);
    }
    state.counters["moves"] = g.moves_played;
    Game work;
    for (auto _ : state) {
        work = g;
        game_undo(work, 1);
        benchmark::DoNotOptimize(work.roll);
    }
}
BENCHMARK(BM_UndoLongGame);

void BM_Perft(benchmark::State& state) {
    const Game g = middle_game(int(state.range(0)));
    uint64_t nodes = 0;
    for (auto _ : state) nodes += perft(g, 4);
    state.SetItemsProcessed(int64_t(nodes));
}
BENCHMARK(BM_Perft)->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
