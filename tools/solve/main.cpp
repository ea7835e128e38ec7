// pellani-solve: the exact win chance of every position of a rule set under perfect play.
//   --variant KEY --out FILE   solve the whole table and write it to FILE (16-bit values;
//                              --float: a float each, the older format); on a terminal the
//                              solve's progress is shown on one line as it goes
//   --threads N                threads to use (default: every core the process may use)
//   --min-home N               solve only the layers where both sides have at least N pieces
//                              home, the rest left at 0 (a quick table for checks)
//   --count                    print the position count and the size of its table, only
//   --check A B                compare two table files of one rule set, either format, whole:
//                              the positions differing by more than 1e-7 (plus what 16-bit
//                              values may lose) and the largest difference; exit 0 within it
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

#include "../ai/options.h"
#include "ai/ai.h"
#include "solve/solve.h"

namespace {

constexpr const char* USAGE = "usage: pellani-solve --variant KEY (--out FILE [--float] | --count)"
                              " [--threads N] [--min-home N] | --check A B\n";
// Each pair stops within this of its fixed point, by the bound its last sweeps give. Where
// every value keeps within its pair's bound, this table and one solved to 1e-8 differ by at
// most 2^-25 + 3e-8 + 1e-8 + 2^-25 < 1e-7 (half a float's step below 1 for each rounding);
// measured on the whole of royal and Twenty Squares, a float's step (6e-8) at most.
constexpr double TOLERANCE = 3e-8;
// The agreement asked of two solvers' tables of floats.
constexpr double CHECK_TOLERANCE = 1e-7;
// A 16-bit value is within this of the float it came from.
constexpr double FIXED_ERROR = 1.0 / 131072;
constexpr double PROGRESS_EVERY_S = 0.25;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "1 h 02 min", "4 min 10 s", "12 s".
void print_duration(char* out, size_t size, double seconds) {
    const long s = long(seconds + 0.5);
    if (s >= 3600)
        std::snprintf(out, size, "%ld h %02ld min", s / 3600, s / 60 % 60);
    else if (s >= 60)
        std::snprintf(out, size, "%ld min %02ld s", s / 60, s % 60);
    else
        std::snprintf(out, size, "%ld s", s);
}

// The progress line, rewritten in place: the per-pair lines wipe it before they print.
struct ProgressLine {
    bool shown = false;
    int width = 0;
    double last = -1;
};

void progress_wipe(ProgressLine& line) {
    if (line.width > 0) std::printf("\r%*s\r", line.width, "");
    line.width = 0;
}

void progress_show(ProgressLine& line, const SolveProgress& p) {
    const double t = now();
    if (line.last >= 0 && t - line.last < PROGRESS_EVERY_S) return;
    line.last = t;
    char left[64] = "working it out";
    if (p.seconds_left >= 0) {
        char d[48];
        print_duration(d, sizeof d, p.seconds_left);
        std::snprintf(left, sizeof left, "%s left", d);
    }
    char text[128];
    const int n = std::snprintf(text, sizeof text, "layer %d-%d  %5.1f %%  %s", p.home_a, p.home_b,
                                100 * p.share, left);
    progress_wipe(line);
    std::printf("%s", text);
    line.width = n;
    std::fflush(stdout);
}

bool is_fixed(const TableView& v) {
    return v.fixed != nullptr;
}

int run_check(const char* a, const char* b) {
    TableView va, vb;
    char error[200];
    if (!table_open(a, -1, va, error, sizeof error)) {
        std::fprintf(stderr, "%s: %s\n", a, error);
        return 1;
    }
    if (!table_open(b, va.index.variant, vb, error, sizeof error)) {
        std::fprintf(stderr, "%s: %s\n", b, error);
        table_close(va);
        return 1;
    }
    const double allowed =
        CHECK_TOLERANCE + FIXED_ERROR * ((is_fixed(va) ? 1 : 0) + (is_fixed(vb) ? 1 : 0));
    uint64_t beyond = 0, worst_at = 0;
    double worst = 0;
    for (uint64_t i = 0; i < va.index.count; ++i) {
        const double d = std::abs(table_value(va, i) - table_value(vb, i));
        if (d > allowed) ++beyond;
        if (d > worst) {
            worst = d;
            worst_at = i;
        }
    }
    std::printf("%s: %llu positions, %llu differ by more than %.3g; largest difference %.3g "
                "(position %llu)\n",
                VARIANTS[va.index.variant].key, (unsigned long long)va.index.count,
                (unsigned long long)beyond, allowed, worst, (unsigned long long)worst_at);
    table_close(va);
    table_close(vb);
    return beyond == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const char* variant_key = nullptr;
    const char* out = nullptr;
    const char* check[2] = {nullptr, nullptr};
    bool count_only = false;
    uint32_t format = TABLE_FORMAT;
    long threads = usable_cores(), min_home = 0;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (std::strcmp(opt, "--count") == 0) {
            count_only = true;
            continue;
        }
        if (std::strcmp(opt, "--float") == 0) {
            format = TABLE_FORMAT_FLOAT;
            continue;
        }
        if (std::strcmp(opt, "--check") == 0) {
            if (i + 2 >= argc) {
                std::fprintf(stderr, "--check needs two files\n%s", USAGE);
                return 2;
            }
            check[0] = argv[++i];
            check[1] = argv[++i];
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
    if (check[0]) {
        if (variant_key || out || count_only) {
            std::fprintf(stderr, "%s", USAGE);
            return 2;
        }
        return run_check(check[0], check[1]);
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
    const double value_bytes = format == TABLE_FORMAT_FLOAT ? sizeof(float) : sizeof(uint16_t);
    std::printf("%s: %llu positions, largest layer pair %llu; table %.0f MB\n",
                VARIANTS[variant].key, (unsigned long long)index.count, (unsigned long long)largest,
                double(index.count) * value_bytes / 1e6);
    if (count_only) return 0;

    std::vector<float> table;
    ProgressLine line;
    line.shown = isatty(STDOUT_FILENO) == 1;
    const double start = now();
    solve_table(
        index, table, int(min_home), int(threads), TOLERANCE,
        [&](const SolveReport& r) {
            progress_wipe(line);
            std::printf("layer %d-%d  positions %10llu  moves %5.2f  sweeps %3d  %8.2f s (moves "
                        "%.2f s)\n",
                        r.home_a, r.home_b, (unsigned long long)r.positions,
                        double(r.moves) / double(r.positions), r.sweeps, r.seconds,
                        r.build_seconds);
            line.last = -1; // the line comes back at the next word from the solver
            std::fflush(stdout);
        },
        [&](const SolveProgress& p) {
            if (line.shown) progress_show(line, p);
        });
    progress_wipe(line);
    const double seconds = now() - start;
    const Spot begin{{0, 0}, {0, 0}};
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("solved in %.1f s on %ld threads, peak memory %.0f MB\n", seconds, threads,
                double(usage.ru_maxrss) / 1024);
    if (min_home == 0)
        std::printf("start position: %.9f for the side that begins\n",
                    double(table[spot_rank(index, begin)]));
    if (!out) return 0; // the fullest layers only, solved to be timed
    const double written = now();
    if (!table_write(out, index, table, format)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    std::printf("written to %s (format %u, read back and verified) in %.1f s\n", out, format,
                now() - written);
    return 0;
}
