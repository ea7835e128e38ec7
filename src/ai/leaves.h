// Leaves valued together, eight lanes at a time: the portable code, and the entry points of
// the AVX2 code in leaves_avx2.cpp, which gives the same values. For the search's own files.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "ai/compact.h"

namespace search_detail {

// ---- Leaves, eight lanes at a time ---------------------------------------------------------

typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));

constexpr int LANES = 8;
constexpr int MAX_LEAVES = MAX_CHILDREN + LANES; // rounded up to whole chunks

// Each lane is one leaf, written from the point of view of the side s of the node that owns
// it: s's and the rival's path bits and the count differences s minus rival. A flipped lane is
// valued for the rival (the node then takes 1 - v); the others for s, after a rosette.
struct Leaves {
    alignas(32) int32_t own[MAX_LEAVES];  // path bits of s
    alignas(32) int32_t opp[MAX_LEAVES];  // path bits of the rival
    alignas(32) int32_t wait[MAX_LEAVES]; // waiting, s minus rival
    alignas(32) int32_t home[MAX_LEAVES]; // home, s minus rival
    alignas(32) int32_t flip[MAX_LEAVES]; // -1: valued for the rival, the node takes 1 - v
    alignas(32) float value[MAX_LEAVES];  // the lane's value for s
    int count;
};

inline void leaf_set(Leaves& b, int j, uint32_t own, uint32_t opp, int wait, int home,
                     int32_t flip) {
    b.own[j] = int32_t(own);
    b.opp[j] = int32_t(opp);
    b.wait[j] = wait;
    b.home[j] = home;
    b.flip[j] = flip;
}

inline void leaf_pad(Leaves& b) {
    for (int j = b.count; j % LANES != 0; ++j) leaf_set(b, j, 0, 0, 0, 0, 0);
}

// evaluate for every lane: each lane adds the throw term, then squares 0..L+1 in order (a
// square that both sides leave empty adds an exact zero, as in the plain sum), then one expf.
template <int V> void leaf_values(Leaves& b, const float* w, float throw_term) {
    constexpr int L = Board<V>::L;
    leaf_pad(b);
    float ws[L + 2];
    for (int i = 0; i < L + 2; ++i) ws[i] = w[i];
    for (int j = 0; j < b.count; j += LANES) {
        I8 own, opp, wait, home, flip;
        std::memcpy(&own, b.own + j, sizeof own);
        std::memcpy(&opp, b.opp + j, sizeof opp);
        std::memcpy(&wait, b.wait + j, sizeof wait);
        std::memcpy(&home, b.home + j, sizeof home);
        std::memcpy(&flip, b.flip + j, sizeof flip);
        const I8 me = (own & ~flip) | (opp & flip);
        const I8 other = (opp & ~flip) | (own & flip);
        wait = (wait ^ flip) - flip;
        home = (home ^ flip) - flip;
        F8 x = F8{} + throw_term;
        x = x + __builtin_convertvector(wait, F8) * ws[0];
#pragma GCC unroll 16
        for (int i = 1; i <= L; ++i) {
            const int k = L - i;
            const I8 d = ((me >> k) & 1) - ((other >> k) & 1);
            x = x + __builtin_convertvector(d, F8) * ws[i];
        }
        x = x + __builtin_convertvector(home, F8) * ws[L + 1];
        F8 e = F8{} + 1.0f;
        const int lanes = b.count - j < LANES ? b.count - j : LANES;
        for (int l = 0; l < lanes; ++l) e[l] = expf(-x[l]);
        const F8 v = 1.0f / (1.0f + e);
        const F8 u = 1.0f - v;
        const I8 out = ((I8)u & flip) | ((I8)v & ~flip);
        std::memcpy(b.value + j, &out, sizeof out);
    }
}

extern bool wide_leaves; // which of the two equal paths values the leaves
extern bool wide_exp;    // expf eight lanes at a time on the AVX2 path

#ifdef PELLANI_SEARCH_AVX2
// leaf_values with AVX2; only while wide_leaves.
template <int V>
__attribute__((target("avx2,fma"))) void leaf_values_avx2(Leaves& b, const float* w,
                                                          float throw_term);
// The value of side s about to throw at depth 1 with AVX2 (see expand_leaves in search.cpp);
// only while wide_leaves.
template <int V>
__attribute__((target("avx2,fma"))) float expand_leaves_avx2(Search& S, const Pos& p, int s);
#endif

template <int V> inline void leaf_values_any(Leaves& b, const float* w, float throw_term) {
#ifdef PELLANI_SEARCH_AVX2
    if (wide_leaves) {
        leaf_values_avx2<V>(b, w, throw_term);
        return;
    }
#endif
    leaf_values<V>(b, w, throw_term);
}

} // namespace search_detail
