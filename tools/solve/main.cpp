// pellani-solve: the exact win chance of every position of a rule set under perfect play.
//   --variant KEY --out FILE   solve the whole table and write it to FILE
//   --threads N                threads to use (default: every core the process may use)
//   --count                    print the position count and the size of its table, only
#include <chrono>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

#include "../ai/options.h"
#include "ai/ai.h"
#include "solve/solve.h"

namespace {

constexpr const char* USAGE =
    "usage: pellani-solve --variant KEY (--out FILE | --count) [--threads N]\n";
constexpr double TOLERANCE = 1e-9;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char** argv) {
    const char* variant_key = nullptr;
    const char* out = nullptr;
    bool count_only = false;
    long threads = usable_cores();
    long min_home = 0;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (std::strcmp(opt, "--count") == 0) {
            count_only = true;
            continue;
        }
        const char* val = i + 1 < argc ? argv[++i] : nullptr;
        bool ok = val != nullptr;
        if (!ok)
            ;
        else if (std::strcmp(opt, "--variant") == 0)
            variant_key = val;
        else if (std::strcmp(opt, "--out") == 0)
            out = val;
        else if (std::strcmp(opt, "--threads") == 0)
            ok = read_long(val, 1, 1024, threads);
        else if (std::strcmp(opt, "--min-home") == 0)
            ok = read_long(val, 0, 6, min_home);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "bad option: %s\n%s", opt, USAGE);
            return 2;
        }
    }
    const int variant = variant_key ? variant_from_key(variant_key) : -1;
    if (variant < 0 || (out == nullptr && !count_only && min_home == 0)) {
        std::fprintf(stderr, "%s", USAGE);
        return 2;
    }
    SolveIndex index;
    solve_index_init(index, variant);
    uint64_t largest = 0;
    for (const LayerPair& p : solve_pairs(index)) largest = std::max(largest, p.end - p.start);
    const double table_mb = double(index.count) * sizeof(float) / 1e6;
    std::printf("%s: %llu positions, largest layer pair %llu; table %.0f MB\n",
                VARIANTS[variant].key, (unsigned long long)index.count, (unsigned long long)largest,
                table_mb);
    if (count_only) return 0;

    std::vector<float> table;
    const double start = now();
    solve_table(index, table, int(min_home), int(threads), TOLERANCE, [](const SolveReport& r) {
        std::printf(
            "layer %d-%d  positions %10llu  moves %5.2f  sweeps %3d  %8.2f s (moves %.2f s)\n",
            r.home_a, r.home_b, (unsigned long long)r.positions,
            double(r.moves) / double(r.positions), r.sweeps, r.seconds, r.build_seconds);
        std::fflush(stdout);
    });
    const double seconds = now() - start;
    const Spot begin{{0, 0}, {0, 0}};
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("solved in %.1f s on %ld threads, peak memory %.0f MB\n", seconds, threads,
                double(usage.ru_maxrss) / 1024);
    std::printf("start position: %.9f for the side that begins\n",
                double(table[spot_rank(index, begin)]));
    if (min_home > 0) return 0; // a table of the fullest layers only is never written
    if (!table_write(out, index, table, TABLE_FORMAT_FLOAT)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    std::printf("written to %s\n", out);
    return 0;
}
