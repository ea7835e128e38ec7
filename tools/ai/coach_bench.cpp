// The coach's estimate against its budget: one hint's answer by Expert's search at the coach's
// depth on every bench position (a hint is to take at most 0.3 s on two cores in the hardest
// middle games), and the review of a whole game per rule set (a few seconds). Run it on two
// cores, as a player's machine gives the coach: `taskset -c 0,1 bench_coach`.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/ai.h"
#include "coach/coach.h"
#include "whole_game.h"

namespace {

void BM_Hint(benchmark::State& state) {
    const BenchPosition& b = BENCH_POSITIONS[state.range(0)];
    auto g = std::make_unique<Game>();
    if (!bench_game(b, *g)) {
        state.SkipWithError("the position does not set up");
        return;
    }
    state.SetLabel(std::string(VARIANTS[b.variant].key) + " " + b.label);
    Coaching c;
    for (auto _ : state) benchmark::DoNotOptimize(coach_position(nullptr, *g, nullptr, c));
}

void BM_ReviewWholeGame(benchmark::State& state) {
    const auto g = whole_game(int(state.range(0)));
    state.SetLabel(std::string(VARIANTS[g->variant].key) + ", " + std::to_string(g->moves_played) +
                   " turns");
    Review r;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            review_game(nullptr, *g, nullptr, nullptr, nullptr, nullptr, nullptr, r));
}

BENCHMARK(BM_Hint)
    ->DenseRange(0, BENCH_POSITION_COUNT - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReviewWholeGame)
    ->DenseRange(0, VARIANT_COUNT - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
