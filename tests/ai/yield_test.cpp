// The search's hook, which a search run in slices between frames uses to hand the frame back:
// it changes no node, value or choice, the time it holds the search is not the search's, and
// a cancel set while it held the search stops it at once.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/ai.h"
#include "positions.h"

namespace {

constexpr int EXPERT = 3;

// A hook that counts its calls; on call `act_at` it sets `cancel` when given one, else holds
// the search for `hold_seconds` of the clock, as a run of frames would.
struct Hook {
    int calls = 0;
    int act_at = 0;
    double hold_seconds = 0;
    int* cancel = nullptr;
};

double hook_call(void* data) {
    Hook& h = *static_cast<Hook*>(data);
    if (++h.calls != h.act_at) return 0.0;
    if (h.cancel != nullptr) {
        __atomic_store_n(h.cancel, 1, __ATOMIC_RELAXED);
        return 0.0;
    }
    const double from = search_clock();
    while (search_clock() - from < h.hold_seconds) {
    }
    return search_clock() - from;
}

SearchTrace think(const Game& g, int level, ChooseOptions o, Hook* hook,
                  const int* cancel = nullptr) {
    if (hook != nullptr) o.yield = {hook_call, hook};
    SearchTrace t;
    choose_move_with(g, level, 7, cancel, o, &t);
    return t;
}

void expect_same(const SearchTrace& a, const SearchTrace& b) {
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.choice, b.choice);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(std::memcmp(a.value, b.value, sizeof(float) * size_t(a.count)), 0);
}

// Every level, and Expert's options that would share its passes: with a hook the search runs
// on the caller's thread alone, with the node counts of the plain one-thread search.
TEST(Yield, AHookChangesNoNodeValueOrChoice) {
    const struct {
        const char* what;
        int level;
        ChooseOptions options;
    } cases[] = {
        {"Easy", 0, {false, 0, 1, false, 0, false}},
        {"Medium", 1, {false, 0, 1, false, 0, false}},
        {"Hard", 2, {false, 0, 1, false, 0, false}},
        {"Expert to depth 5", EXPERT, {false, 5, 1, false, 0, false}},
        {"Expert asked for 3 threads", EXPERT, {false, 5, 3, false, 0, false}},
        {"Expert on its split table", EXPERT, {false, 5, 1, false, DEEP_TABLE_BITS, false}},
    };
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        for (const Game& g : random_positions(v, 900 + uint64_t(v), 3, 7, 2)) {
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << VARIANTS[v].key << ", " << c.what);
                ChooseOptions plain = c.options;
                plain.threads = 1;
                const SearchTrace alone = think(g, c.level, plain, nullptr);
                Hook hook;
                const SearchTrace hooked = think(g, c.level, c.options, &hook);
                expect_same(hooked, alone);
                EXPECT_EQ(hooked.threads, 1);
                if (c.level == EXPERT) {
                    EXPECT_GT(hook.calls, 10) << "called as the flag is read";
                }
            }
        }
    }
}

// Expert on its clock, held once for longer than its whole budget late in a pass: it still
// finishes that pass and begins and finishes the next, as if it had not been held.
TEST(Yield, TheTimeTheHookHoldsTheSearchIsNotCountedAgainstTheBudget) {
    const Game g = random_positions(VARIANT_ROYAL, 31, 1, 5, 3)[0];
    // The split table, as on the clock, so that the passes meet the same nodes either way.
    const ChooseOptions fixed = {false, 5, 1, false, DEEP_TABLE_BITS, false};
    ChooseOptions upto4 = fixed;
    upto4.max_depth = 4;
    Hook through4, through5;
    const SearchTrace t4 = think(g, EXPERT, upto4, &through4);
    think(g, EXPERT, fixed, &through5);
    // The pass of depth 4 is large enough to foresee the next from.
    ASSERT_GE(t4.nodes, 4096u * 2);
    ASSERT_GT(through5.calls, through4.calls) << "the hook is called during the fifth pass";

    ChooseOptions clocked = {true, 6, 1, true, DEEP_TABLE_BITS, false};
    Hook held;
    held.act_at = through5.calls; // the fifth pass's last call
    held.hold_seconds = LEVELS[EXPERT].seconds + 0.2;
    const SearchTrace t = think(g, EXPERT, clocked, &held);
    EXPECT_EQ(t.aborted_at, 0u) << "stopped by a clock that counted the hold";
    EXPECT_EQ(t.skipped, 0) << "the last pass foreseen from a time that counted the hold";
    ChooseOptions to6 = fixed;
    to6.max_depth = 6;
    const SearchTrace unheld = think(g, EXPERT, to6, nullptr);
    EXPECT_EQ(t.depth, 6);
    EXPECT_EQ(t.choice, unheld.choice);
    EXPECT_EQ(std::memcmp(t.value, unheld.value, sizeof(float) * size_t(t.count)), 0);
}

// A cancel that comes while the hook holds the search (a person's undo between slices) stops
// it where the hook returns, before it searches on to its next call.
TEST(Yield, ACancelWhileHeldStopsTheSearchAsTheHookReturns) {
    const Game g = random_positions(VARIANT_MASTERS, 5, 1, 5, 3)[0];
    int cancel = 0;
    Hook hook;
    hook.act_at = 3;
    hook.cancel = &cancel;
    const ChooseOptions deep = {false, 8, 1, false, 0, false};
    const SearchTrace t = think(g, EXPERT, deep, &hook, &cancel);
    EXPECT_EQ(hook.calls, 3);
    EXPECT_NE(t.aborted_at, 0u);
    EXPECT_LT(t.depth, 8);
}

} // namespace
