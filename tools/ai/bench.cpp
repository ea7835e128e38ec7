// pellani-bench: the computer player's speed and strength.
//   (default)  every bench position searched at Expert to --depth D (4) without a deadline;
//              prints nodes and time per rule set, then "Nodes searched: N", "Nodes/second: X";
//              --table-bits B: with Expert's split table of 2^B buckets (other node counts);
//              --pipeline: one thread counts, a second values (the same node counts)
//   --expert   every bench position with Expert's real time budget: the depth it completes,
//              the passes it did not begin, its cancel latency (--threads N: 0, a usable core each)
//   --arena    the levels play each other (--games N per pairing, --variant KEY, --seed S,
//              --expert-depth D caps Expert without a clock, 0 gives it its real budget;
//              --versus-depth D: only Expert on its clock against Expert at depth D)
//   --versus-perfect TABLE  every level against the perfect player of a solved table
//              (--games N per level, --seed S, --expert-depth D as in the arena); repeatable,
//              and TABLE may be a folder of tables: each of its rule sets' tables that is there
//   --leaves P values leaves on path P (portable, simd128, avx2 or avx512) or the widest
//              below it the CPU has, as on a CPU that lacks the wider ones (same values,
//              slower); simd128 is WebAssembly's alone
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "ai/ai.h"
#include "options.h"
#include "perfect.h"

namespace {

constexpr int EXPERT = 3;
constexpr const char* USAGE =
    "usage: pellani-bench [--depth D] [--table-bits B] [--pipeline] | --expert [--threads N]"
    " | --arena [--games N] [--variant KEY] [--seed S]"
    " [--expert-depth D] [--versus-depth D] [--threads N] [--leaves P]"
    " | --versus-perfect TABLE|FOLDER... [--games N]\n";

bool set_leaf_path(const char* name) {
    constexpr const char* NAMES[] = {"portable", "simd128", "avx2", "avx512"};
    for (int k = 0; k < 4; ++k)
        if (std::strcmp(name, NAMES[k]) == 0) {
            const LeafPath got = search_leaf_path(LeafPath(k));
            if (got != k) std::printf("Leaves: %s (the CPU has no %s)\n", NAMES[got], name);
            return true;
        }
    return false;
}

int run_depth(int depth, int table_bits, bool pipeline) {
    // One untimed search first, so the figures leave out the process's first page faults.
    auto warm = std::make_unique<Game>();
    if (bench_game(BENCH_POSITIONS[0], *warm))
        choose_move_traced(*warm, EXPERT, 1, nullptr, false, depth, nullptr);
    uint64_t total_nodes = 0;
    double total_seconds = 0;
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        uint64_t nodes = 0;
        double seconds = 0;
        for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
            const BenchPosition& b = BENCH_POSITIONS[i];
            if (b.variant != v) continue;
            auto game = std::make_unique<Game>();
            if (!bench_game(b, *game)) {
                std::fprintf(stderr, "bad bench position %s %s\n", VARIANTS[v].key, b.label);
                return 1;
            }
            SearchTrace t;
            const ChooseOptions options = {false, depth, 1, false, table_bits, pipeline};
            choose_move_with(*game, EXPERT, 1, nullptr, options, &t);
            nodes += t.nodes;
            seconds += t.seconds;
        }
        std::printf("%-8s nodes %12llu  time %8.3f s  %10.0f nodes/s\n", VARIANTS[v].key,
                    (unsigned long long)nodes, seconds, double(nodes) / seconds);
        total_nodes += nodes;
        total_seconds += seconds;
    }
    std::printf("Nodes searched: %llu\n", (unsigned long long)total_nodes);
    std::printf("Nodes/second: %.0f\n", double(total_nodes) / total_seconds);
    return 0;
}

// Time from raising the cancel flag to the choice's return, on a search that would run on.
double cancel_latency(const Game& game, int threads) {
    int cancel = 0;
    double raised = 0;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        raised = search_clock();
        __atomic_store_n(&cancel, 1, __ATOMIC_RELAXED);
    });
    const ChooseOptions options = {false, 0, threads, false, DEEP_TABLE_BITS, false};
    choose_move_with(game, EXPERT, 1, &cancel, options, nullptr);
    const double returned = search_clock();
    canceller.join();
    return returned - raised;
}

int run_expert(int threads) {
    double depth_sum = 0;
    int searched = 0, skipped = 0, deeper = 0;
    int depths[64];
    double saved = 0;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        const BenchPosition& b = BENCH_POSITIONS[i];
        auto game = std::make_unique<Game>();
        if (!bench_game(b, *game)) return 1;
        SearchTrace t;
        const ChooseOptions options = {true, 0, threads, true, 0, false};
        choose_move_with(*game, EXPERT, 1, nullptr, options, &t);
        std::printf("%-8s %-12s moves %2d  depth %2d  nodes %11llu  %6.3f s  threads %2d",
                    VARIANTS[b.variant].key, b.label, t.count, t.depth, (unsigned long long)t.nodes,
                    t.seconds, t.threads);
        if (t.skipped) {
            // Whether the pass not begun would have finished in the whole budget after all.
            SearchTrace full;
            const ChooseOptions all = {true, 0, threads, false, 0, false};
            choose_move_with(*game, EXPERT, 1, nullptr, all, &full);
            std::printf("  skipped depth %d (foreseen %.2f s, %.2f s left); without skipping "
                        "depth %d",
                        t.depth + 1, t.foreseen, t.saved, full.depth);
            ++skipped;
            deeper += full.depth > t.depth;
            saved += t.saved;
        }
        std::printf("\n");
        if (t.count > 1) {
            depth_sum += t.depth;
            depths[searched++] = t.depth;
        }
    }
    std::sort(depths, depths + searched);
    std::printf("Average depth completed: %.2f (over %d positions with a choice)\n",
                depth_sum / searched, searched);
    std::printf("Median depth %d, least %d\n", depths[searched / 2], depths[0]);
    std::printf("Passes skipped: %d, of which would have finished: %d; saved %.3f s a move\n",
                skipped, deeper, saved / BENCH_POSITION_COUNT);
    auto game = std::make_unique<Game>();
    if (bench_game(BENCH_POSITIONS[0], *game))
        std::printf("Cancel latency: %.3f ms\n", 1000 * cancel_latency(*game, threads));
    return 0;
}

uint64_t mix(uint64_t x) {
    x ^= x >> 31;
    x *= 0x9E3779B97F4A7C15ull;
    return x ^ (x >> 29);
}

// Who plays a side: a level, on its clock or capped at a depth without one.
struct Player {
    int level;
    bool clock;
    int depth;   // 0: the level's own
    int threads; // Expert's searchers on its clock
};

// One game: player[0] plays light. Returns the winning side.
int play_game(int variant, uint64_t seed, const Player player[2]) {
    auto game = std::make_unique<Game>();
    game_new(*game, variant, seed);
    while (game->winner < 0) {
        game_throw(*game);
        int moves[MAX_LEGAL];
        if (legal_moves(*game, moves) == 0) {
            game_play(*game, -1);
            continue;
        }
        const Player& p = player[game->turn];
        const uint64_t noise_seed = mix(seed * 4001 + uint64_t(game->moves_played));
        // The split table for both sides: the same values, the capped side only sooner.
        const ChooseOptions options = {p.clock,
                                       p.depth,
                                       p.clock ? p.threads : 1,
                                       true,
                                       p.level == EXPERT ? DEEP_TABLE_BITS : 0,
                                       false};
        game_play(*game, choose_move_with(*game, p.level, noise_seed, nullptr, options, nullptr));
    }
    return game->winner;
}

Player player_of(int level, int expert_depth, int threads) {
    const bool clock = level == EXPERT && expert_depth == 0;
    return Player{level, clock, expert_depth, threads};
}

// Each pairing plays `games` games, the first player taking light in even games.
int run_arena(int variant, int games, uint64_t seed, int expert_depth, int versus_depth,
              int threads) {
    Player pairs[4][2];
    int pair_count = 0;
    if (versus_depth > 0) {
        pairs[pair_count][0] = Player{EXPERT, true, 0, threads};
        pairs[pair_count++][1] = Player{EXPERT, false, versus_depth, 1};
        std::printf("%s, %d games, seed %llu, Expert on its clock (%d threads, 0 a usable core) "
                    "against Expert at depth %d\n",
                    VARIANTS[variant].key, games, (unsigned long long)seed, threads, versus_depth);
    } else {
        const int levels[][2] = {{1, 0}, {2, 1}, {3, 2}, {3, 0}};
        for (const auto& l : levels) {
            pairs[pair_count][0] = player_of(l[0], expert_depth, threads);
            pairs[pair_count++][1] = player_of(l[1], expert_depth, threads);
        }
        std::printf("%s, %d games per pairing, seed %llu, Expert %s\n", VARIANTS[variant].key,
                    games, (unsigned long long)seed,
                    expert_depth > 0 ? "without clock" : "with its 2 s budget");
        if (expert_depth > 0) std::printf("Expert searches to depth %d\n", expert_depth);
    }
    for (int k = 0; k < pair_count; ++k) {
        int wins = 0;
        const double start = search_clock();
        for (int g = 0; g < games; ++g) {
            const int side = g % 2;
            Player player[2];
            player[side] = pairs[k][0];
            player[1 - side] = pairs[k][1];
            wins += play_game(variant, seed + uint64_t(g), player) == side;
        }
        const double n = games, p = wins / n, z = 1.96;
        const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
        const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
        std::printf("%-6s vs %-6s  wins %4d of %4d  %5.1f %%  (95 %% interval %5.1f - %5.1f %%)"
                    "  %.1f s\n",
                    LEVELS[pairs[k][0].level].name, LEVELS[pairs[k][1].level].name, wins, games,
                    100 * p, 100 * (centre - half), 100 * (centre + half), search_clock() - start);
        std::fflush(stdout);
    }
    return 0;
}

// Each path a table file, or a folder whose tables of each rule set are taken (by their
// names, table_file_name). False, with the reason on stderr, when one cannot be read.
bool load_tables(const std::vector<const char*>& paths, std::vector<TableView>& out) {
    for (const char* path : paths) {
        struct stat st {};
        if (::stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) {
            out.emplace_back();
            if (!perfect_load(path, out.back())) return false;
            continue;
        }
        int found = 0;
        for (int v = 0; v < VARIANT_COUNT; ++v) {
            char name[64];
            table_file_name(v, name, sizeof name);
            const std::string file = std::string(path) + "/" + name;
            if (::stat(file.c_str(), &st) != 0) continue;
            out.emplace_back();
            if (!perfect_load(file.c_str(), out.back())) return false;
            ++found;
        }
        if (found == 0) {
            std::fprintf(stderr, "%s: no table files in the folder\n", path);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long depth = 4, games = 100, expert_depth = 3, threads = 0, versus_depth = 0, table_bits = 0;
    bool expert = false, arena = false, pipeline = false;
    uint64_t seed = 1;
    const char* variant_key = "royal";
    std::vector<const char*> perfect;
    const long deepest = LEVELS[EXPERT].depth;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        const char* val = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true, known = true;
        if (std::strcmp(opt, "--expert") == 0)
            expert = true;
        else if (std::strcmp(opt, "--arena") == 0)
            arena = true;
        else if (std::strcmp(opt, "--pipeline") == 0)
            pipeline = true;
        else if (val == nullptr)
            known = false;
        else if (std::strcmp(opt, "--leaves") == 0)
            ok = set_leaf_path(argv[++i]);
        else if (std::strcmp(opt, "--depth") == 0)
            ok = read_long(argv[++i], 1, deepest, depth);
        else if (std::strcmp(opt, "--games") == 0)
            ok = read_long(argv[++i], 1, INT_MAX, games);
        else if (std::strcmp(opt, "--expert-depth") == 0)
            ok = read_long(argv[++i], 0, deepest, expert_depth);
        else if (std::strcmp(opt, "--versus-depth") == 0)
            ok = read_long(argv[++i], 1, deepest, versus_depth);
        else if (std::strcmp(opt, "--table-bits") == 0)
            ok = read_long(argv[++i], 0, DEEP_TABLE_BITS, table_bits);
        else if (std::strcmp(opt, "--threads") == 0)
            ok = read_long(argv[++i], 0, 64, threads);
        else if (std::strcmp(opt, "--seed") == 0)
            ok = read_seed(argv[++i], seed);
        else if (std::strcmp(opt, "--variant") == 0)
            variant_key = argv[++i];
        else if (std::strcmp(opt, "--versus-perfect") == 0)
            perfect.push_back(argv[++i]);
        else
            known = false;
        if (!known || !ok) {
            if (!ok) std::fprintf(stderr, "bad value for %s: %s\n", opt, val);
            std::fprintf(stderr, "%s", USAGE);
            return 2;
        }
    }
    if (!perfect.empty()) {
        std::vector<TableView> tables;
        const bool ok = load_tables(perfect, tables);
        const int code = ok ? run_versus_perfect(tables, int(games), seed, int(expert_depth)) : 1;
        for (TableView& t : tables) table_close(t);
        return code;
    }
    if (arena) {
        const int variant = variant_from_key(variant_key);
        if (variant < 0) {
            std::fprintf(stderr, "unknown rule set: %s\n%s", variant_key, USAGE);
            return 2;
        }
        return run_arena(variant, int(games), seed, int(expert_depth), int(versus_depth),
                         int(threads));
    }
    if (expert) return run_expert(int(threads));
    return run_depth(int(depth), int(table_bits), pipeline);
}
