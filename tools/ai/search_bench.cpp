// The search against the tests' plain transcription of it, side by side in one run: every
// bench position searched to a fixed depth without a deadline, as `pellani-bench --depth D`
// does. Both report nodes per second; the node counts, values and choices must agree, or the
// fast search has changed what it computes and the comparison means nothing.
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

// What a run found: its node count, and a hash of every move's value and every choice.
struct Found {
    uint64_t nodes = 0;
    uint64_t values = 0;
};

void found_add(Found& f, uint64_t nodes, int choice, const float* values, int count) {
    f.nodes += nodes;
    f.values = f.values * 0x100000001b3ull ^ uint64_t(choice);
    for (int i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        f.values = f.values * 0x100000001b3ull ^ bits;
    }
}

Found search_all(const std::vector<Game>& games, bool pipeline) {
    Found f;
    for (const Game& g : games) {
        SearchTrace t;
        const ChooseOptions options = {false, depth, 1, false, 0, pipeline};
        choose_move_with(g, EXPERT, 1, nullptr, options, &t);
        found_add(f, t.nodes, t.choice, t.value, t.count);
    }
    return f;
}

Found plain_all(const std::vector<Game>& games) {
    Found f;
    for (const Game& g : games) {
        const ref::Choice r = ref::choose(g, EXPERT, 1, nullptr, depth);
        int moves[MAX_LEGAL];
        found_add(f, r.nodes, r.choice, r.value, legal_moves(g, moves));
    }
    return f;
}

Found expected;

void report(benchmark::State& state, const Found& found) {
    if (expected.nodes == 0) expected = found;
    if (found.nodes != expected.nodes) state.SkipWithError("node counts differ between runs");
    if (found.values != expected.values) state.SkipWithError("values differ between runs");
    state.counters["nodes"] = double(found.nodes);
    state.counters["nodes/s"] =
        benchmark::Counter(double(found.nodes), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainTranscription(benchmark::State& state) {
    const std::vector<Game> games = bench_games();
    Found found;
    for (auto _ : state) benchmark::DoNotOptimize(found = plain_all(games));
    report(state, found);
}

void BM_Search(benchmark::State& state) {
    const std::vector<Game> games = bench_games();
    const LeafPath want = LeafPath(state.range(0));
    if (search_leaf_path(want) != want) {
        search_leaf_path(LEAF_AVX512);
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    Found found;
    for (auto _ : state) benchmark::DoNotOptimize(found = search_all(games, state.range(1) != 0));
    search_leaf_path(LEAF_AVX512);
    report(state, found);
}

BENCHMARK(BM_PlainTranscription)->Unit(benchmark::kMillisecond)->UseRealTime();
// Leaves on each path: 0 portable, 2 AVX2, 3 AVX-512; alone, or with one thread counting the
// nodes and a second valuing the passes.
BENCHMARK(BM_Search)
    ->ArgNames({"leaves", "pipeline"})
    ->ArgsProduct({{LEAF_PORTABLE, LEAF_AVX2, LEAF_AVX512}, {0, 1}})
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
