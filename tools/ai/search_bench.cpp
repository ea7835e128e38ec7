// The search against the tests' plain transcription of it, side by side in one run: every
// bench position searched to a fixed depth without a deadline, as `pellani-bench --depth D`
// does. Both report nodes per second; the node counts must agree, or the fast search has
// changed what it computes and the comparison means nothing.
//   bench_search [--depth D]   (6 by default; Google Benchmark's own flags also apply)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ai/ai.h"
#include "reference.h"

namespace {

constexpr int EXPERT = 3;
int depth = 6;

std::vector<Game> bench_games() {
    std::vector<Game> games;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        auto g = std::make_unique<Game>();
        if (bench_game(BENCH_POSITIONS[i], *g)) games.push_back(*g);
    }
    return games;
}

uint64_t search_all(const std::vector<Game>& games) {
    uint64_t nodes = 0;
    for (const Game& g : games) {
        SearchTrace t;
        choose_move_traced(g, EXPERT, 1, nullptr, false, depth, &t);
        nodes += t.nodes;
    }
    return nodes;
}

uint64_t plain_all(const std::vector<Game>& games) {
    uint64_t nodes = 0;
    for (const Game& g : games) nodes += ref::choose(g, EXPERT, 1, nullptr, depth).nodes;
    return nodes;
}

uint64_t expected_nodes = 0;

void report(benchmark::State& state, uint64_t nodes) {
    if (expected_nodes == 0) expected_nodes = nodes;
    if (nodes != expected_nodes) state.SkipWithError("node counts differ between the two");
    state.counters["nodes"] = double(nodes);
    state.counters["nodes/s"] =
        benchmark::Counter(double(nodes), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainTranscription(benchmark::State& state) {
    const std::vector<Game> games = bench_games();
    uint64_t nodes = 0;
    for (auto _ : state) benchmark::DoNotOptimize(nodes = plain_all(games));
    report(state, nodes);
}

void BM_Search(benchmark::State& state) {
    const std::vector<Game> games = bench_games();
    const LeafPath want = LeafPath(state.range(0));
    if (search_leaf_path(want) != want) {
        search_leaf_path(LEAF_AVX512);
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    uint64_t nodes = 0;
    for (auto _ : state) benchmark::DoNotOptimize(nodes = search_all(games));
    search_leaf_path(LEAF_AVX512);
    report(state, nodes);
}

BENCHMARK(BM_PlainTranscription)->Unit(benchmark::kMillisecond)->UseRealTime();
// Leaves on each path: 0 portable, 1 AVX2, 2 AVX-512.
BENCHMARK(BM_Search)
    ->ArgName("leaves")
    ->Arg(LEAF_PORTABLE)
    ->Arg(LEAF_AVX2)
    ->Arg(LEAF_AVX512)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc) {
            depth = std::atoi(argv[++i]);
            if (depth < 1 || depth > 12) {
                std::fprintf(stderr, "bad value for --depth: %s\n", argv[i]);
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
    std::printf("depth %d\n", depth);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
