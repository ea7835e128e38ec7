// Floats in ascending order as unsigned integers, and a walk over every step-th float of a
// range in that order: how the start-up checks of the vector exponentials sample expf and
// compare their lanes with it. Plain inline code without a target attribute, so that each
// vector file's own functions (which carry theirs) can take it in. For the search's own files.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace search_detail {

inline uint32_t float_order(float f) { // the float's place among all floats, ascending
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : u | 0x80000000u;
}

inline float float_of_order(uint32_t k) { // and back
    const uint32_t u = (k & 0x80000000u) ? k & 0x7fffffffu : ~k;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Calls group(xs, filled) on every step-th float of [from, to] in ascending order, N at a time,
// the lanes of a last short group past `filled` set to zero. False at the first group that
// gives false, and for an empty range or a zero step.
template <int N, class Group>
bool every_float_group(float from, float to, uint32_t step, Group group) {
    const uint64_t first = float_order(from), last = float_order(to);
    if (step == 0 || first > last) return false;
    alignas(64) float xs[N];
    int filled = 0;
    for (uint64_t k = first; k <= last; k += step) {
        xs[filled++] = float_of_order(uint32_t(k));
        if (filled == N) {
            if (!group(xs, filled)) return false;
            filled = 0;
        }
    }
    for (int l = filled; l < N; ++l) xs[l] = 0.0f;
    return filled == 0 || group(xs, filled);
}

// Whether es[l] is expf(xs[l]), bit for bit, on each of the first `lanes` lanes.
inline bool lanes_equal_expf(const float* xs, const float* es, int lanes) {
    for (int l = 0; l < lanes; ++l) {
        const float want = expf(xs[l]);
        if (std::memcmp(&es[l], &want, sizeof want) != 0) return false;
    }
    return true;
}

} // namespace search_detail
