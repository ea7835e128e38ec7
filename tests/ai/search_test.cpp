#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ai/ai.h"
#include "positions.h"
#include "reference.h"

namespace {

constexpr int EASY = 0, MEDIUM = 1, HARD = 2, EXPERT = 3;
constexpr LeafPath LEAF_PATHS[] = {LEAF_PORTABLE, LEAF_SIMD128, LEAF_AVX2, LEAF_AVX512};
constexpr const char* LEAF_NAMES[] = {"portable", "SIMD128", "AVX2", "AVX-512"};

std::unique_ptr<Game> setup(int variant, const char* light, const char* dark, int side, int roll) {
    auto g = std::make_unique<Game>();
    const char throws[2] = {char('0' + roll), '\0'};
    EXPECT_TRUE(game_setup(*g, variant, light, dark, side, throws));
    game_throw(*g);
    return g;
}

SearchTrace think(const Game& g, int level, int max_depth, uint64_t seed = 1,
                  const int* cancel = nullptr) {
    SearchTrace t;
    choose_move_traced(g, level, seed, cancel, false, max_depth, &t);
    return t;
}

void expect_same(const SearchTrace& t, const ref::Choice& r, const char* what) {
    EXPECT_EQ(t.choice, r.choice) << what;
    EXPECT_EQ(t.depth, r.depth) << what;
    EXPECT_EQ(t.nodes, r.nodes) << what;
    EXPECT_EQ(t.aborted_at, r.aborted_at) << what;
    for (int i = 0; i < t.count; ++i) EXPECT_EQ(t.value[i], r.value[i]) << what << " move " << i;
}

// Small positions at depths 0 to 2 against an expectimax without a table: the table and the
// batched leaves change no value.
TEST(Search, ValuesEqualPlainExpectimax) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        for (const Game& g : random_positions(v, 40 + uint64_t(v), 12, 7, 2)) {
            for (int depth = 0; depth <= 2; ++depth) {
                const int level = depth == 0 ? MEDIUM : EXPERT;
                const SearchTrace t = think(g, level, depth);
                const ref::Choice r = ref::choose(g, level, 1, nullptr, depth, false);
                ASSERT_EQ(t.depth, r.depth);
                for (int i = 0; i < t.count; ++i)
                    EXPECT_EQ(t.value[i], r.value[i])
                        << VARIANTS[v].key << " depth " << depth << " move " << i;
                // Seen through Position, one node at a time, the values are the same too.
                Search S;
                search_init(S, v, nullptr, nullptr, INFINITY);
                ref::Search plain(v, false);
                const Position p = position_of(g);
                EXPECT_EQ(chance_value(S, p, g.turn, depth), plain.chance(p, g.turn, depth));
                EXPECT_EQ(S.nodes, plain.nodes);
            }
        }
    }
}

// Depth-1 nodes list their replies in code of their own: many positions of every rule set,
// either side to throw, every leaf path this CPU has, against the plain recursion.
TEST(Search, DepthOneNodesEqualPlainRecursion) {
    for (LeafPath path : LEAF_PATHS) {
        if (search_leaf_path(path) != path) continue; // the CPU lacks it
        for (int v = 0; v < VARIANT_COUNT; ++v) {
            for (const Game& g : random_positions(v, 600 + uint64_t(v), 1500, 1)) {
                const Position p = position_of(g);
                for (int side = 0; side < 2; ++side) {
                    Search S;
                    search_init(S, v, nullptr, nullptr, INFINITY);
                    ref::Search plain(v, false);
                    ASSERT_EQ(chance_value(S, p, side, 1), plain.chance(p, side, 1))
                        << VARIANTS[v].key << " leaves " << LEAF_NAMES[path];
                    ASSERT_EQ(S.nodes, plain.nodes);
                }
            }
        }
    }
    search_leaf_path(LEAF_AVX512);
}

// With the table, deeper: every value, every node count and every choice as the plain
// recursion gives them, for every level, on every way of valuing the leaves.
TEST(Search, EqualsPlainRecursionWithTable) {
    for (LeafPath path : LEAF_PATHS)
        for (int v = 0; v < VARIANT_COUNT; ++v) {
            if (search_leaf_path(path) != path) continue; // the CPU lacks it
            SCOPED_TRACE(LEAF_NAMES[path]);
            int i = 0;
            for (const Game& g : random_positions(v, 70 + uint64_t(v), 8, 11, 2)) {
                const int depth = 3 + i++ % 2;
                expect_same(think(g, EXPERT, depth), ref::choose(g, EXPERT, 1, nullptr, depth),
                            VARIANTS[v].key);
                for (int level : {EASY, MEDIUM, HARD})
                    expect_same(think(g, level, 0, 99), ref::choose(g, level, 99, nullptr, 0),
                                LEVELS[level].name);
            }
        }
    search_leaf_path(LEAF_AVX512);
}

// The cancel flag is read at the first node of depth 1 or more whose count is a multiple of
// 1024; the answer is the pick of the last pass that finished.
TEST(Search, CancelEndsAtTheNextCheckedNode) {
    const int on = 1;
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        for (const Game& g : random_positions(v, 90 + uint64_t(v), 6, 13, 3)) {
            const SearchTrace t = think(g, EXPERT, 0, 1, &on);
            const ref::Choice r = ref::choose(g, EXPERT, 1, &on, 5);
            ASSERT_GT(t.aborted_at, 0u);
            EXPECT_EQ(t.aborted_at % 1024, 0u);
            EXPECT_EQ(t.aborted_at, r.aborted_at);
            EXPECT_EQ(t.depth, r.depth);
            EXPECT_EQ(t.choice, r.choice);
            // The pick is that of the same search run to the finished depth.
            if (t.depth >= 1) {
                const SearchTrace done = think(g, EXPERT, t.depth);
                EXPECT_EQ(t.choice, done.choice);
                EXPECT_LT(done.nodes, t.aborted_at);
            } else {
                EXPECT_EQ(t.choice, t.from[0]);
            }
        }
    }
    // The clocked entry honours the flag the same way.
    // Raised by another thread while Expert thinks on its clock: the search stops early with the
    // pick of a pass that finished.
    {
        auto busy = setup(VARIANT_MASTERS, "1 4 6 8 10 11", "2 5 7 9 12", SIDE_DARK, 3);
        int flag = 0;
        SearchTrace t;
        std::thread worker([&] { choose_move_traced(*busy, EXPERT, 1, &flag, true, 0, &t); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        __atomic_store_n(&flag, 1, __ATOMIC_RELAXED);
        worker.join();
        ASSERT_GT(t.aborted_at, 0u);
        EXPECT_EQ(t.aborted_at % 1024, 0u);
        EXPECT_LT(t.depth, LEVELS[EXPERT].depth);
        if (t.depth >= 1) {
            EXPECT_EQ(t.choice, think(*busy, EXPERT, t.depth).choice);
        }
    }
    // Expert as the game calls it by default (two threads, each counting its own nodes) may
    // finish a deeper pass before the flag is read; its pick is that pass's.
    auto g = setup(VARIANT_ROYAL, "5 7 9 13", "6 8 10 3", SIDE_LIGHT, 2);
    SearchTrace game_trace;
    const ChooseOptions as_game = {true, 0, 2, true, 0, false};
    const int pick = choose_move_with(*g, EXPERT, 1, &on, as_game, &game_trace);
    EXPECT_EQ(pick, game_trace.choice);
    ASSERT_GE(game_trace.depth, 1);
    EXPECT_EQ(pick, think(*g, EXPERT, game_trace.depth).choice);
    EXPECT_EQ(choose_move(*g, EXPERT, 1, &on, 2), pick);
}

TEST(Search, EdgeCases) {
    struct Case {
        const char* what;
        int variant;
        const char* light;
        const char* dark;
        int side;
        int roll;
        int level;
        int choice;     // expected square
        float value;    // expected value of the choice, or -1 not checked
        int depth;      // expected last finished pass
        uint64_t nodes; // expected nodes, or 0 not checked
    };
    const Case cases[] = {
        // Only 9 can move; at depth 0 that costs one evaluation.
        {"single move, easy", VARIANT_ROYAL, "15 15 15 15 15 15 9", "12 5", SIDE_LIGHT, 2, EASY, 9,
         -1, 0, 1},
        {"single move, expert: one pass", VARIANT_ROYAL, "15 15 15 15 15 15 9", "12 5", SIDE_LIGHT,
         2, EXPERT, 9, -1, 1, 0},
        // 13 cannot move with 3; 12 goes home.
        {"only a move home", VARIANT_ROYAL, "15 15 15 15 15 13 12", "6", SIDE_LIGHT, 3, HARD, 12,
         -1, 1, 0},
        {"only a move home, dark", VARIANT_TWENTY, "9", "17 17 17 14 15", SIDE_DARK, 3, EXPERT, 14,
         -1, 1, 0},
        {"winning move", VARIANT_MASTERS, "17 17 17 17 17 17 14", "9", SIDE_LIGHT, 3, EASY, 14,
         1.0f, 0, 0},
        {"winning move, medium", VARIANT_TWENTY, "", "17 17 17 17 16", SIDE_DARK, 1, MEDIUM, 16,
         1.0f, 0, 0},
        {"winning move, expert", VARIANT_ROYAL, "15 15 15 15 15 15 12", "", SIDE_LIGHT, 3, EXPERT,
         12, 1.0f, 1, 0},
    };
    for (const Case& c : cases) {
        auto g = setup(c.variant, c.light, c.dark, c.side, c.roll);
        int moves[MAX_LEGAL];
        const int n = legal_moves(*g, moves);
        ASSERT_EQ(n, 1) << c.what;
        for (uint64_t seed : {1u, 2u, 3u, 77u}) {
            const SearchTrace t = think(*g, c.level, 0, seed);
            const int expected = c.choice >= 0 ? c.choice : moves[0];
            EXPECT_EQ(t.choice, expected) << c.what;
            EXPECT_EQ(choose_move(*g, c.level, seed, nullptr, 0), expected) << c.what;
            EXPECT_EQ(t.depth, c.depth) << c.what;
            if (c.value >= 0) {
                EXPECT_EQ(t.value[0], c.value) << c.what;
            }
            if (c.nodes != 0) {
                EXPECT_EQ(t.nodes, c.nodes) << c.what;
            }
        }
    }
    // Nothing legal: -1, and no search.
    auto g = setup(VARIANT_ROYAL, "", "", SIDE_LIGHT, 0);
    EXPECT_EQ(choose_move(*g, EXPERT, 1, nullptr, 0), -1);
}

TEST(Search, OutOfRangeLevelsAreClamped) {
    for (const Game& g : random_positions(VARIANT_ROYAL, 21, 5, 9, 2)) {
        for (auto [given, level] : {std::pair{7, EXPERT}, {-1, EASY}, {99, EXPERT}, {-50, EASY}}) {
            const SearchTrace a = think(g, given, 2, 5);
            const SearchTrace b = think(g, level, 2, 5);
            EXPECT_EQ(a.choice, b.choice);
            EXPECT_EQ(a.nodes, b.nodes);
            EXPECT_EQ(a.depth, b.depth);
            EXPECT_EQ(std::memcmp(a.value, b.value, sizeof a.value), 0);
        }
    }
}

// Exact ties between moves happen; the lower square wins them at the levels without noise.
TEST(Search, TiesGoToTheLowerSquare) {
    int ties = 0;
    for (const Game& g : random_positions(VARIANT_ROYAL, 8, 3000, 1, 2)) {
        for (int level : {HARD, EXPERT}) {
            const SearchTrace t = think(g, level, 1);
            int best = 0;
            for (int i = 1; i < t.count; ++i)
                if (t.value[i] > t.value[best]) best = i;
            EXPECT_EQ(t.choice, t.from[best]);
            for (int i = best + 1; i < t.count; ++i) ties += t.value[i] == t.value[best];
        }
    }
    EXPECT_GT(ties, 0) << "no tie met: the lower-square rule went untested";
}

// Noise moves the choice at the weak levels, reproducibly with the seed, but never off a
// clearly best move: Easy's noise is under 0.06 either way.
TEST(Search, NoiseIsSeededAndBounded) {
    int changed = 0;
    for (const Game& g : random_positions(VARIANT_TWENTY, 31, 60, 2, 3)) {
        const SearchTrace plain = think(g, EASY, 0, 1);
        int best = 0;
        for (int i = 1; i < plain.count; ++i)
            if (plain.value[i] > plain.value[best]) best = i;
        for (uint64_t seed = 1; seed <= 8; ++seed) {
            const SearchTrace t = think(g, EASY, 0, seed);
            EXPECT_EQ(t.choice, think(g, EASY, 0, seed).choice);
            int chosen = 0;
            while (t.from[chosen] != t.choice) ++chosen;
            EXPECT_GT(t.value[chosen], t.value[best] - 0.12f);
            changed += chosen != best;
        }
    }
    EXPECT_GT(changed, 0);
}

// A position met again at the same depth is answered from the table: one node, same value.
TEST(Search, TableAnswersARepeatedPosition) {
    auto table = std::make_unique<TableEntry[]>(TABLE_SLOTS);
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        for (const Game& g : random_positions(v, 50, 4, 17, 2)) {
            std::fill(table.get(), table.get() + TABLE_SLOTS, TableEntry{});
            Search S;
            search_init(S, v, table.get(), nullptr, INFINITY);
            const Position p = position_of(g);
            const float first = chance_value(S, p, g.turn, 3);
            const uint64_t nodes = S.nodes;
            EXPECT_GT(nodes, 100u);
            EXPECT_EQ(chance_value(S, p, g.turn, 3), first);
            EXPECT_EQ(S.nodes, nodes + 1);
            // Another depth is another entry: searched again.
            chance_value(S, p, g.turn, 2);
            EXPECT_GT(S.nodes, nodes + 2);
        }
    }
}

// The same search twice, and after other searches, gives the same answer: nothing leaks.
TEST(Search, Reproducible) {
    const auto games = random_positions(VARIANT_MASTERS, 12, 4, 19, 3);
    std::vector<SearchTrace> first;
    for (const Game& g : games) first.push_back(think(g, EXPERT, 4, 3));
    for (const Game& g : random_positions(VARIANT_ROYAL, 13, 3, 5, 2)) think(g, EXPERT, 3);
    for (size_t i = games.size(); i-- > 0;) {
        const SearchTrace again = think(games[i], EXPERT, 4, 3);
        EXPECT_EQ(again.choice, first[i].choice);
        EXPECT_EQ(again.nodes, first[i].nodes);
        EXPECT_EQ(std::memcmp(again.value, first[i].value, sizeof again.value), 0);
    }
}

// The bench's signature. A change that means to alter the search updates this number and says
// so; a change that only makes it faster leaves it alone.
TEST(Search, BenchSignature) {
    uint64_t nodes = 0;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        auto g = std::make_unique<Game>();
        ASSERT_TRUE(bench_game(BENCH_POSITIONS[i], *g)) << BENCH_POSITIONS[i].label;
        nodes += think(*g, EXPERT, 4).nodes;
    }
    EXPECT_EQ(nodes, 1079082u); // pellani-bench --depth 4
}

// Every leaf path this build has (in the browser build: SIMD128, its default) gives the bench's
// positions at depth 5 the portable path's choices, values and node counts, bit for bit; the
// nodes add up to the bench's signature at that depth.
TEST(Search, EveryLeafPathGivesThePortableBench) {
#ifdef __EMSCRIPTEN__
    EXPECT_EQ(search_leaf_path(LEAF_AVX512), LEAF_SIMD128);
    EXPECT_TRUE(search_wide_exp_agrees(0.0f, 0.0f, 1)) << "SIMD128 values leaves with expf";
#endif
    std::vector<std::unique_ptr<Game>> games;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        games.push_back(std::make_unique<Game>());
        ASSERT_TRUE(bench_game(BENCH_POSITIONS[i], *games.back())) << BENCH_POSITIONS[i].label;
    }
    ASSERT_EQ(search_leaf_path(LEAF_PORTABLE), LEAF_PORTABLE);
    std::vector<SearchTrace> portable;
    uint64_t nodes = 0;
    for (const auto& g : games) {
        portable.push_back(think(*g, EXPERT, 5));
        nodes += portable.back().nodes;
    }
    EXPECT_EQ(nodes, 8682446u); // pellani-bench --depth 5
    for (LeafPath path : LEAF_PATHS) {
        if (path == LEAF_PORTABLE || search_leaf_path(path) != path) continue;
        for (size_t i = 0; i < games.size(); ++i) {
            const SearchTrace t = think(*games[i], EXPERT, 5);
            const char* label = BENCH_POSITIONS[i].label;
            EXPECT_EQ(t.choice, portable[i].choice) << LEAF_NAMES[path] << " " << label;
            EXPECT_EQ(t.nodes, portable[i].nodes) << LEAF_NAMES[path] << " " << label;
            EXPECT_EQ(std::memcmp(t.value, portable[i].value, sizeof t.value), 0)
                << LEAF_NAMES[path] << " " << label;
        }
    }
    search_leaf_path(LEAF_AVX512);
}

} // namespace
