// The coach in slices, as where no thread is to be had (the browser): each bench position's
// hint and a whole game's review per rule set asked in slices of a frame's budget, and how
// long the slices ran: their count, the mean and the longest, against the budget. Run it
// natively, and built for the browser under node, where no frame may wait more than 20 ms:
//   bench_coach_slices [BUDGET_MS]      (8 by default, the play and review screens' slice)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "ai/ai.h"
#include "coach/coach.h"
#include "whole_game.h"

namespace {

struct Slices {
    int count;
    double total_ms;
    double longest_ms;
    double longest_cpu_ms; // the longest in this thread's processor time: a shared machine
                           // stretches a slice's clock time, not its work
    int over;              // slices more than 2 ms over the budget by the clock
};

// This thread's processor time in ms; its clock time where there is no such clock (the browser).
double cpu_ms() {
    timespec t{};
#ifdef CLOCK_THREAD_CPUTIME_ID
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
#endif
    return 1000.0 * search_clock();
}

// Runs the ask in slices of `budget_ms` to its end, timing each.
Slices run(CoachAsk& ask, double budget_ms) {
    Slices s{};
    for (bool more = true; more;) {
        const double start = search_clock(), cpu_start = cpu_ms();
        more = coach_slice(ask, budget_ms);
        const double ms = 1000.0 * (search_clock() - start);
        s.count += 1;
        s.total_ms += ms;
        s.longest_ms = std::max(s.longest_ms, ms);
        s.longest_cpu_ms = std::max(s.longest_cpu_ms, cpu_ms() - cpu_start);
        if (ms > budget_ms + 2) s.over += 1;
    }
    return s;
}

void report(const char* what, const Slices& s, int state) {
    std::printf("%-28s %4d slices  mean %5.2f ms  longest %5.2f ms (%5.2f ms of work)  %3d over "
                "by 2 ms  total %7.1f ms%s\n",
                what, s.count, s.count ? s.total_ms / s.count : 0.0, s.longest_ms, s.longest_cpu_ms,
                s.over, s.total_ms, state == COACH_ANSWERED ? "" : "  (no answer)");
}

} // namespace

int main(int argc, char** argv) {
    const double budget = argc > 1 ? std::atof(argv[1]) : 8.0;
    std::printf("slices of %.1f ms\n", budget);
    double longest = 0, longest_cpu = 0;
    CoachAsk ask{};
    ask.cooperative = 1;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        const BenchPosition& b = BENCH_POSITIONS[i];
        auto g = std::make_unique<Game>();
        if (!bench_game(b, *g)) continue;
        coach_ask_position(ask, nullptr, *g, 1, nullptr);
        const Slices s = run(ask, budget);
        char what[64];
        std::snprintf(what, sizeof what, "hint %s %s", VARIANTS[b.variant].key, b.label);
        report(what, s, coach_state(ask));
        longest = std::max(longest, s.longest_ms);
        longest_cpu = std::max(longest_cpu, s.longest_cpu_ms);
    }
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        const auto g = whole_game(v);
        coach_ask_review(ask, nullptr, *g, nullptr, nullptr, nullptr, 1, nullptr);
        const Slices s = run(ask, budget);
        char what[64];
        std::snprintf(what, sizeof what, "review %s, %d turns", VARIANTS[v].key, g->moves_played);
        report(what, s, coach_state(ask));
        longest = std::max(longest, s.longest_ms);
        longest_cpu = std::max(longest_cpu, s.longest_cpu_ms);
    }
    coach_drop(ask);
    std::printf("longest slice %.2f ms (%.2f ms of work) of a %.1f ms budget\n", longest,
                longest_cpu, budget);
    return 0;
}
