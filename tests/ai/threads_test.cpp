// Expert's passes shared among helper threads: every finished pass gives the values and the
// choice of the single-threaded search at that depth, and cancelling stops every helper.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ai/ai.h"
#include "harness/pinned.h"
#include "positions.h"
#include "reference.h"

namespace {

constexpr int EXPERT = 3;

SearchTrace think(const Game& g, int threads, int depth, const int* cancel = nullptr,
                  bool clock = false, int table_bits = 0, bool pipeline = false) {
    SearchTrace t;
    const ChooseOptions options = {clock, depth, threads, true, table_bits, pipeline};
    choose_move_with(g, EXPERT, 1, cancel, options, &t);
    return t;
}

void expect_same_values(const SearchTrace& t, const SearchTrace& one, const char* what) {
    ASSERT_EQ(t.depth, one.depth) << what;
    EXPECT_EQ(t.choice, one.choice) << what;
    for (int i = 0; i < t.count; ++i) EXPECT_EQ(t.value[i], one.value[i]) << what << " move " << i;
}

// Each pass depth from 1 (moves shared whole) up (shared by reply throw), for two helpers, an
// odd count and more threads than tasks; the one-thread search is the plain transcription's.
TEST(Threads, EveryPassEqualsOneThread) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        int i = 0;
        for (const Game& g : random_positions(v, 300 + uint64_t(v), 6, 9, 2)) {
            const int deepest = 3 + i++ % 2;
            for (int depth = 1; depth <= deepest; ++depth) {
                const SearchTrace one = think(g, 1, depth);
                if (depth == deepest) {
                    const ref::Choice r = ref::choose(g, EXPERT, 1, nullptr, depth);
                    EXPECT_EQ(one.nodes, r.nodes);
                    EXPECT_EQ(std::memcmp(one.value, r.value, sizeof(float) * size_t(one.count)),
                              0);
                }
                for (int threads : {2, 3, 40}) {
                    const SearchTrace t = think(g, threads, depth);
                    EXPECT_EQ(t.threads, threads);
                    expect_same_values(t, one, VARIANTS[v].key);
                }
            }
        }
    }
}

// Expert's split table (depth 1 apart, deeper entries in buckets of two that keep the deeper
// one) changes node counts only: from a few buckets, where every store pushes another entry
// out, to a roomy table, on one thread and on helpers.
TEST(Threads, SplitTableGivesTheSameValues) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        for (const Game& g : random_positions(v, 700 + uint64_t(v), 4, 9, 2)) {
            for (int depth = 2; depth <= 4; ++depth) {
                const SearchTrace one = think(g, 1, depth);
                for (int bits : {1, 6, 16}) {
                    for (int threads : {1, 3}) {
                        const SearchTrace t = think(g, threads, depth, nullptr, false, bits);
                        expect_same_values(t, one, VARIANTS[v].key);
                        if (bits == 16 && threads == 1 && depth == 4) {
                            EXPECT_LT(t.nodes, one.nodes);
                        }
                    }
                }
            }
        }
    }
}

// One thread counting, a second valuing the last pass on a shared table and the first joining
// it: the pass and every count as the plain recursion gives them, from single depth-1 nodes up,
// for every rule set and leaf path.
TEST(Threads, PipelineEqualsPlainRecursion) {
    for (LeafPath path : {LEAF_PORTABLE, LEAF_SIMD128, LEAF_AVX2, LEAF_AVX512}) {
        if (search_leaf_path(path) != path) continue; // the CPU lacks it
        for (int v = 0; v < VARIANT_COUNT; ++v) {
            int i = 0;
            for (const Game& g : random_positions(v, 900 + uint64_t(v), 6, 7, 2)) {
                const int depth = 1 + i++ % 4;
                SearchTrace t = think(g, 1, depth, nullptr, false, 0, true);
                const ref::Choice r = ref::choose(g, EXPERT, 1, nullptr, depth);
                EXPECT_EQ(t.nodes, r.nodes) << VARIANTS[v].key << " depth " << depth;
                EXPECT_EQ(t.choice, r.choice);
                EXPECT_EQ(std::memcmp(t.value, r.value, sizeof(float) * size_t(t.count)), 0)
                    << VARIANTS[v].key << " depth " << depth;
            }
        }
    }
    search_leaf_path(LEAF_AVX512);
}

// Near the end, where a reply to a root move takes the rival's last piece home: that reply is
// worth 1 without a search, in the two-thread search's tasks as in the recursion.
TEST(Threads, PipelineSeesWinningReplies) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        const int L = VARIANTS[v].path_length, pieces = VARIANTS[v].pieces;
        std::string home;
        for (int i = 0; i < pieces - 1; ++i) home += std::to_string(L + 1) + " ";
        const std::string light = std::to_string(L + 1) + " 3 " + std::to_string(L - 5);
        for (const std::string& last : {std::to_string(L), std::to_string(L - 1)}) {
            auto g = std::make_unique<Game>();
            ASSERT_TRUE(game_setup(*g, v, light.c_str(), (home + last).c_str(), SIDE_LIGHT, "2"));
            game_throw(*g);
            for (int depth = 2; depth <= 4; ++depth) {
                const SearchTrace t = think(*g, 1, depth, nullptr, false, 0, true);
                const ref::Choice r = ref::choose(*g, EXPERT, 1, nullptr, depth);
                EXPECT_EQ(t.nodes, r.nodes) << VARIANTS[v].key << " depth " << depth;
                EXPECT_EQ(t.choice, r.choice);
                EXPECT_EQ(std::memcmp(t.value, r.value, sizeof(float) * size_t(t.count)), 0)
                    << VARIANTS[v].key << " " << last << " depth " << depth;
            }
        }
    }
}

// The second thread's table is kept from call to call. The long way round with two pieces home
// a side and twenty squares give the same keys to the same pieces, with other values: a call
// must never find the entries of the call before, nor of a call that holds the table meanwhile
// (which then maps its own).
TEST(Threads, PipelineCallsKeepApart) {
    const char* setups[][2] = {{"1 4 6", "2 5 7"}, {"3 9", "4 13 14"}, {"", "1"}};
    for (const auto& setup : setups) {
        for (int v : {VARIANT_MASTERS, VARIANT_TWENTY, VARIANT_MASTERS}) {
            const std::string home = v == VARIANT_MASTERS ? "17 17 " : "";
            auto g = std::make_unique<Game>();
            ASSERT_TRUE(game_setup(*g, v, (home + setup[0]).c_str(), (home + setup[1]).c_str(),
                                   SIDE_LIGHT, "2"));
            game_throw(*g);
            const SearchTrace alone = think(*g, 1, 4);
            SearchTrace meanwhile;
            std::thread other([&] { meanwhile = think(*g, 1, 3, nullptr, false, 0, true); });
            const SearchTrace piped = think(*g, 1, 4, nullptr, false, 0, true);
            other.join();
            EXPECT_EQ(piped.nodes, alone.nodes) << VARIANTS[v].key << " " << setup[0];
            expect_same_values(piped, alone, VARIANTS[v].key);
            expect_same_values(meanwhile, think(*g, 1, 3), VARIANTS[v].key);
        }
    }
}

// Searchers on three threads share one table of the smallest size, searching the same
// positions at once in different orders, so that they read and write the same words: every
// value is the search's without a table.
TEST(Threads, SharedTableServesThreadsAtOnce) {
    constexpr int THREADS = 3, DEPTH = 3;
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        const std::vector<Game> games = random_positions(v, 700 + uint64_t(v), 8, 7, 2);
        std::vector<float> alone;
        for (const Game& g : games) {
            Search S;
            search_init(S, v, nullptr, nullptr, INFINITY);
            alone.push_back(chance_value(S, position_of(g), g.turn, DEPTH));
        }
        const size_t words = shared_table_words(SHARED_MIN_BITS, SHARED_MIN_BITS);
        std::vector<uint64_t> table(words, 0);
        float found[THREADS][8] = {};
        std::thread threads[THREADS];
        for (int h = 0; h < THREADS; ++h) {
            threads[h] = std::thread([&, h] {
                Search S;
                search_init(S, v, nullptr, nullptr, INFINITY);
                search_shared_table(S, table.data(), SHARED_MIN_BITS, SHARED_MIN_BITS, 1);
                for (size_t n = 0; n < games.size(); ++n) {
                    const size_t i = h % 2 == 0 ? n : games.size() - 1 - n;
                    found[h][i] = chance_value(S, position_of(games[i]), games[i].turn, DEPTH);
                }
            });
        }
        for (std::thread& t : threads) t.join();
        for (int h = 0; h < THREADS; ++h)
            for (size_t i = 0; i < games.size(); ++i)
                EXPECT_EQ(found[h][i], alone[i]) << VARIANTS[v].key << " thread " << h;
    }
}

// The cancel flag is read at the same nodes as alone, so a search cancelled before it began
// gives up at the same node, with the same passes finished; raised from another thread during
// a deep search, it ends the search and the valuing thread with it.
TEST(Threads, PipelineCancels) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        for (const Game& g : random_positions(v, 1300 + uint64_t(v), 3, 9, 2)) {
            const int raised = 1;
            const SearchTrace alone = think(g, 1, 6, &raised);
            const SearchTrace piped = think(g, 1, 6, &raised, false, 0, true);
            EXPECT_GT(piped.aborted_at, 0u);
            EXPECT_EQ(piped.aborted_at, alone.aborted_at);
            EXPECT_EQ(piped.depth, alone.depth);
            EXPECT_EQ(piped.choice, alone.choice);
        }
    }
    auto g = std::make_unique<Game>();
    ASSERT_TRUE(game_setup(*g, VARIANT_MASTERS, "1 4 6 8 10 11", "2 5 7 9 12", SIDE_DARK, "3"));
    game_throw(*g);
    int flag = 0;
    SearchTrace t;
    std::thread worker([&] { t = think(*g, 1, 12, &flag, false, 0, true); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    __atomic_store_n(&flag, 1, __ATOMIC_RELAXED);
    worker.join();
    ASSERT_GT(t.aborted_at, 0u);
    if (t.depth >= 1) expect_same_values(t, think(*g, 1, t.depth), "cancelled");
}

// In a child process: room for the small table and little more, then Expert's choice with the
// large one asked for. 0 when its pass equals `one`.
int search_short_of_memory(const Game& g, const SearchTrace& one) {
    unsigned long pages = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr || std::fscanf(f, "%lu", &pages) != 1) return 2;
    std::fclose(f);
    const rlim_t room = rlim_t(pages) * 4096 + rlim_t(TABLE_SLOTS * sizeof(TableEntry)) * 2;
    const struct rlimit limit = {room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    const SearchTrace t = think(g, 1, 3, nullptr, false, DEEP_TABLE_BITS);
    const bool same = t.depth == one.depth && t.choice == one.choice &&
                      std::memcmp(t.value, one.value, sizeof(float) * size_t(t.count)) == 0;
    return same ? 0 : 1;
}

// Where the large table cannot be had, the small one serves: the same finished passes, not a
// move played unsearched.
TEST(Threads, ShortOfMemoryTheSmallTableServes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own reservations leave no room to limit";
#endif
    auto g = std::make_unique<Game>();
    ASSERT_TRUE(game_setup(*g, VARIANT_MASTERS, "1 4 6 8 10 11", "2 5 7 9 12", SIDE_DARK, "3"));
    game_throw(*g);
    const SearchTrace one = think(*g, 1, 3);
    EXPECT_EXIT(std::_Exit(search_short_of_memory(*g, one)), testing::ExitedWithCode(0), "");
}

// A winning move and a single move are answered without helpers, as one thread does.
TEST(Threads, WinsAndSingleMoves) {
    struct Case {
        int variant;
        const char* light;
        const char* dark;
        int side;
        int roll;
    };
    const Case cases[] = {
        {VARIANT_ROYAL, "15 15 15 15 15 15 12", "", SIDE_LIGHT, 3},    // the one move wins
        {VARIANT_ROYAL, "15 15 15 15 15 15 9", "12 5", SIDE_LIGHT, 2}, // one move
        {VARIANT_MASTERS, "1 4 6 8 10 11", "2 5 7 9 12", SIDE_DARK, 3},
    };
    for (const Case& c : cases) {
        auto g = std::make_unique<Game>();
        const char throws[2] = {char('0' + c.roll), '\0'};
        ASSERT_TRUE(game_setup(*g, c.variant, c.light, c.dark, c.side, throws));
        game_throw(*g);
        for (int depth = 1; depth <= 3; ++depth) {
            const SearchTrace one = think(*g, 1, depth);
            expect_same_values(think(*g, 4, depth), one, c.light);
            expect_same_values(think(*g, 1, depth, nullptr, false, 0, true), one, c.light);
        }
    }
}

// "One a core" means the cores the program may run on, not the machine's: under a mask of n
// cores, contiguous or not, Expert starts n searchers, the caller's included.
TEST(Threads, OneACoreCountsTheCoresThisThreadMayUse) {
    auto g = std::make_unique<Game>();
    ASSERT_TRUE(game_setup(*g, VARIANT_MASTERS, "1 4 6 8 10 11", "2 5 7 9 12", SIDE_DARK, "3"));
    game_throw(*g);
    const SearchTrace one = think(*g, 1, 2);
    const struct {
        std::vector<int> places; // of the cores in this thread's mask
        int cores;
    } cases[] = {{{0}, 1}, {{0, 1}, 2}, {{0, 2, 4}, 3}};
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cores);
        const Pinned pinned(c.places);
        if (!pinned.ok) continue; // a machine with fewer cores
        ++ran;
        EXPECT_EQ(usable_cores(), c.cores);
        const SearchTrace t = think(*g, 0, 2);
        EXPECT_EQ(t.threads, c.cores);
        expect_same_values(t, one, "pinned");
    }
    EXPECT_GE(ran, 1);
}

// The threads a wish gives on so many usable cores, as the game's setting asks them.
TEST(Threads, AWishOfThreadsOnTheUsableCores) {
    const struct {
        int wanted, cores, threads;
    } cases[] = {
        {2, 15, 2},    {2, 2, 2}, {2, 1, 1},    // the default: two, one on a single core
        {0, 15, 15},   {0, 1, 1}, {0, 100, 64}, // every core, up to the most one choice starts
        {1, 15, 1},    {5, 3, 3}, {64, 15, 15}, // never more than the cores
        {64, 100, 64}, {0, 0, 1}, {-3, 4, 4},   // at least one; a wish below 0 is every core
    };
    for (const auto& c : cases)
        EXPECT_EQ(threads_for(c.wanted, c.cores), c.threads)
            << "wanted " << c.wanted << " on " << c.cores << " cores";
}

// Raised from another thread while four searchers think on the clock: the choice returns with
// every helper stopped (the call joins them), from a pass that finished, as one thread gives it.
TEST(Threads, CancelStopsEveryHelper) {
    auto g = std::make_unique<Game>();
    ASSERT_TRUE(game_setup(*g, VARIANT_MASTERS, "1 4 6 8 10 11", "2 5 7 9 12", SIDE_DARK, "3"));
    game_throw(*g);
    for (int wait_ms : {0, 30}) {
        int flag = 0;
        SearchTrace t;
        std::thread worker([&] { t = think(*g, 4, 0, &flag, true); });
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        __atomic_store_n(&flag, 1, __ATOMIC_RELAXED);
        worker.join();
        ASSERT_GT(t.aborted_at, 0u);
        EXPECT_LT(t.depth, LEVELS[EXPERT].depth);
        if (t.depth >= 1) expect_same_values(t, think(*g, 1, t.depth), "cancelled");
    }
}

} // namespace
