#pragma once
// The calling thread held to some of the cores it may run on, as `taskset` or a container's CPU
// set would hold the whole program, until the holder goes; threads started meanwhile inherit
// the mask.

#include <sched.h>

#include <vector>

struct Pinned {
    cpu_set_t before;
    bool ok = false; // false when the mask has too few cores for the places asked

    // `places` index the cores of the present mask (0 its first, 2 its third), so the held
    // set need not be contiguous.
    explicit Pinned(const std::vector<int>& places) {
        CPU_ZERO(&before);
        if (sched_getaffinity(0, sizeof before, &before) != 0) return;
        int cores[CPU_SETSIZE];
        int count = 0;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &before)) cores[count++] = c;
        cpu_set_t held;
        CPU_ZERO(&held);
        for (int place : places) {
            if (place >= count) return;
            CPU_SET(cores[place], &held);
        }
        ok = sched_setaffinity(0, sizeof held, &held) == 0;
    }
    ~Pinned() {
        if (ok) sched_setaffinity(0, sizeof before, &before);
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
};
