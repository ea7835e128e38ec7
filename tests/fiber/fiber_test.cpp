// Fibers: a function run in slices on the resumer's thread, each on a stack of its own.

#include "fiber/fiber.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A counter that writes where it stands into a shared log at every step and yields between
// steps; its count lives on its own stack.
struct Counter {
    char name;
    int steps;
    std::string* log;
    bool inside; // fiber_inside() as the function saw it
};

void count(void* data) {
    Counter& c = *static_cast<Counter*>(data);
    c.inside = fiber_inside();
    for (int i = 0; i < c.steps; ++i) {
        *c.log += c.name;
        *c.log += char('0' + i);
        fiber_yield();
    }
}

TEST(Fiber, RunsInSlicesUntilItsFunctionReturns) {
    std::string log;
    Counter c = {'a', 3, &log, false};
    Fiber* f = fiber_start(count, &c, FIBER_STACK_BYTES);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(log, "") << "nothing runs before the first resume";
    EXPECT_FALSE(fiber_done(f));
    const char* expected[] = {"a0", "a0a1", "a0a1a2"};
    for (const char* e : expected) {
        EXPECT_FALSE(fiber_resume(f));
        EXPECT_EQ(log, e);
        EXPECT_FALSE(fiber_inside()) << "back on the resumer's side";
    }
    EXPECT_TRUE(fiber_resume(f)) << "the function returns after its last yield";
    EXPECT_TRUE(fiber_done(f));
    EXPECT_TRUE(fiber_resume(f)) << "a finished fiber is done at once";
    EXPECT_EQ(log, "a0a1a2");
    EXPECT_TRUE(c.inside);
    fiber_free(f);
}

TEST(Fiber, TwoFibersKeepTheirOwnStacksAcrossYields) {
    std::string log;
    Counter a = {'a', 3, &log, false}, b = {'b', 2, &log, false};
    Fiber* fa = fiber_start(count, &a, FIBER_STACK_BYTES);
    Fiber* fb = fiber_start(count, &b, FIBER_STACK_BYTES);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    bool done_a = false, done_b = false;
    while (!done_a || !done_b) {
        done_a = fiber_resume(fa);
        done_b = fiber_resume(fb);
    }
    EXPECT_EQ(log, "a0b0a1b1a2");
    fiber_free(fa);
    fiber_free(fb);
}

// Deep recursion with a large frame at each level, yielding at the bottom: what the search
// asks of a fiber's stack, and more. Each level checks its own frame after the resume.
int descend(int depth) {
    unsigned char frame[2048];
    std::memset(frame, depth & 0xff, sizeof frame);
    int below = 0;
    if (depth == 0)
        fiber_yield();
    else
        below = descend(depth - 1);
    for (unsigned char byte : frame)
        if (byte != (depth & 0xff)) return -1000000;
    return below + frame[depth % sizeof frame] + 1;
}

// The resumer's stack written over, deep enough to reach anything shared.
int scribble() {
    volatile unsigned char junk[64 << 10];
    for (auto& byte : junk) byte = 0x55;
    return junk[sizeof junk - 1];
}

void deep(void* data) {
    *static_cast<int*>(data) = descend(200);
}

TEST(Fiber, ADeepRecursionYieldsAtItsBottomAndComesBackWhole) {
    int result = 0;
    Fiber* f = fiber_start(deep, &result, FIBER_STACK_BYTES);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(fiber_resume(f));
    // The resumer's own stack is used meanwhile, over where the fiber's frames would be if
    // they shared it.
    EXPECT_EQ(scribble(), 0x55);
    EXPECT_TRUE(fiber_resume(f));
    int expected = 0;
    for (int d = 0; d <= 200; ++d) expected += (d & 0xff) + 1;
    EXPECT_EQ(result, expected);
    fiber_free(f);
}

} // namespace
