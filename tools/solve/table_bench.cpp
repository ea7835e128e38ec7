// What a table file costs the game: opening a royal-size compact file whose stamp matches
// (what every start pays), opening one without a stamp (the verification, once after a copy),
// and the checksum alone over the values in memory.
//   bench_table [FILE]   a table file to open; without one a royal-size file of made-up values
//                        is written in the system's temporary folder first, and removed after
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "solve/solve.h"

namespace {

std::string table_path;

void open_or_fail(benchmark::State& state, TableView& view) {
    char error[200];
    if (!table_open(table_path.c_str(), -1, view, error, sizeof error)) state.SkipWithError(error);
}

void BM_OpenStamped(benchmark::State& state) {
    TableView view;
    open_or_fail(state, view); // writes the stamp if it was missing
    table_close(view);
    for (auto _ : state) {
        open_or_fail(state, view);
        // One value read, as the first move of a game would.
        benchmark::DoNotOptimize(table_value(view, view.index.count / 2));
        table_close(view);
    }
}
BENCHMARK(BM_OpenStamped)->Unit(benchmark::kMillisecond);

void BM_OpenVerified(benchmark::State& state) {
    for (auto _ : state) {
        std::filesystem::remove(table_path + ".stamp");
        TableView view;
        open_or_fail(state, view);
        table_close(view);
    }
}
BENCHMARK(BM_OpenVerified)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChecksumInMemory(benchmark::State& state) {
    SolveIndex x;
    solve_index_init(x, VARIANT_ROYAL);
    std::vector<uint16_t> values(x.count);
    for (uint64_t i = 0; i < x.count; ++i) values[i] = uint16_t(i * 2654435761u >> 16);
    for (auto _ : state) benchmark::DoNotOptimize(table_checksum_fixed(values.data(), x.count));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(x.count * 2));
}
BENCHMARK(BM_ChecksumInMemory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string made;
    if (argc > 1) {
        table_path = argv[1];
    } else {
        made = (std::filesystem::temp_directory_path() /
                ("pellani-bench-" + std::to_string(long(getpid())) + ".table"))
                   .string();
        SolveIndex x;
        solve_index_init(x, VARIANT_ROYAL);
        std::vector<float> values(x.count);
        for (uint64_t i = 0; i < x.count; ++i) values[i] = float(i % 65521) / 65521.0f;
        if (!table_write(made.c_str(), x, values)) {
            std::fprintf(stderr, "cannot write %s\n", made.c_str());
            return 1;
        }
        table_path = made;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!made.empty()) {
        std::filesystem::remove(made);
        std::filesystem::remove(made + ".stamp");
    }
    return 0;
}
