// Leaves valued together, eight lanes at a time: the portable code, and the entry points of
// the AVX2 code in leaves_avx2.cpp and of the WebAssembly SIMD code in leaves_simd128.cpp,
// which give the same values. For the search's own files.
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

// e: expf of each of the first `lanes` lanes of x, 1 in the others; the library's, a lane at a
// time. (By reference: vectors wider than the baseline's registers have no agreed passing.)
struct LibraryExp {
    void operator()(const F8& x, int lanes, F8& e) const {
        e = F8{} + 1.0f;
        for (int l = 0; l < lanes; ++l) e[l] = expf(x[l]);
    }
};

// evaluate for every lane: each lane adds the throw term, then squares 0..L+1 in order (a
// square that both sides leave empty adds an exact zero, as in the plain sum), then one expf,
// by `exp` (LibraryExp or a vector copy of it that gives the same bits).
template <int V, class Exp = LibraryExp>
void leaf_values(Leaves& b, const float* w, float throw_term, Exp exp = {}) {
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
        F8 e;
        exp(-x, b.count - j < LANES ? b.count - j : LANES, e);
        const F8 v = 1.0f / (1.0f + e);
        const F8 u = 1.0f - v;
        const I8 out = ((I8)u & flip) | ((I8)v & ~flip);
        std::memcpy(b.value + j, &out, sizeof out);
    }
}

// What value_two_start leaves for value_two_finish: a lane per child, throw t's in lanes
// 8 (t - 1) up to 8 t, lane 7 the pass.
struct DepthTwo {
    static constexpr int PASS = LANES - 1;
    alignas(32) uint32_t slot[4 * LANES], tag[4 * LANES]; // the child's word and its tag
    alignas(32) uint32_t own[4 * LANES], opp[4 * LANES];  // the node's side s's bits, the rival's
    alignas(32) uint32_t wait_s[4 * LANES], wait_r[4 * LANES], home_s[4 * LANES];
    int legal_bits[4], win_bits[4], again_bits[4]; // moves; those that win; those that throw again
    uint8_t probe[1 + 4 * LANES];                  // the lanes to read: the pass, then the moves
    int probes;
    Pos p; // the node, side s to throw
    int s;
};

extern int leaf_path;       // the LeafPath that values the leaves of depth-1 nodes
extern bool wide_exp;       // expf eight lanes at a time on the vector paths
void check_stop(Search& S); // reads the flag and the clock: every CHECK_EVERY_MASK + 1 nodes

#if defined(PELLANI_SEARCH_AVX2) || defined(PELLANI_SEARCH_SIMD128)
// The C library's single-precision exponential, step for step: 2^(k/32) from a table times a
// cubic in the remainder, all in double precision, then one rounding to float. glibc on
// machines with FMA fuses its multiply-adds, and so does the AVX2 copy; emscripten's musl has
// no fused operation, and neither has the SIMD128 copy. Same table, same coefficients, same
// order, so the same bits; a self-check against expf at start-up keeps it off where the
// library differs.
alignas(64) constexpr uint64_t EXP2_TABLE[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
constexpr uint64_t EXP_INV_LN2_32 = 0x40471547652b82fe; // 32 / ln 2
constexpr uint64_t EXP_SHIFT = 0x4338000000000000;      // 1.5 * 2^52: rounds to an integer
constexpr uint64_t EXP_C0 = 0x3ebc6af84b912394;         // cubic, scaled for r = 32 x / ln 2 - k
constexpr uint64_t EXP_C1 = 0x3f2ebfce50fac4f3;
constexpr uint64_t EXP_C2 = 0x3f962e42ff0c52d6;
constexpr uint32_t EXP_LARGE_TOP = 0x42a; // |x| from about 80 on: the library's own path
#endif

#ifdef PELLANI_SEARCH_SIMD128
// leaf_values with WebAssembly SIMD: the same sums, and expf four lanes at a time where the
// start-up check found it equal to the library's; only on the SIMD128 path.
template <int V> void leaf_values_simd128(Leaves& b, const float* w, float throw_term);
// Whether the four-lane exponential equals expf on every step-th float of [from, to].
bool exp4_agrees(float from, float to, uint32_t step);
#endif

#ifdef PELLANI_SEARCH_AVX2
// leaf_values with AVX2; only on the vector paths.
template <int V>
__attribute__((target("avx2,fma"))) void leaf_values_avx2(Leaves& b, const float* w,
                                                          float throw_term);
// The value of side s about to throw at depth 1 with AVX2 (see expand_leaves in search.cpp);
// only on the AVX2 path.
template <int V>
__attribute__((target("avx2,fma"))) float expand_leaves_avx2(Search& S, const Pos& p, int s);
// The same with AVX-512, sixteen lanes a vector; only on the AVX-512 path, with the square
// terms filled for the search's weights.
template <int V>
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma,bmi2"))) float
expand_leaves_avx512(Search& S, const Pos& p, int s);
// count_children at depth 2 with AVX2 (see search.cpp): the children's leaves counted eight
// at a time, their probes run without a branch; only on the vector paths.
template <int V>
__attribute__((target("avx2,fma"))) void count_depth_two_avx2(Search& S, const Pos& p, int s);
// count_children at depth 3 the same way, its children of depth 2 made a throw a vector; only
// on the vector paths.
template <int V>
__attribute__((target("avx2,fma"))) void count_depth_three_avx2(Search& S, const Pos& p, int s);
// A node of depth 2 on the shared table, valued in two steps on the AVX2 path: the start makes
// its children a throw a vector as count_depth_two_avx2 does and prefetches their words; the
// finish, once they have had time to arrive, reads them, values the children not found, and
// gives the node's value as expand_nodes would. Its node count is not the lone search's (the
// pass is probed once).
template <int V>
__attribute__((target("avx2,fma"))) void value_two_start(const Search& S, const Pos& p, int s,
                                                         DepthTwo& two);
template <int V>
__attribute__((target("avx2,fma"))) float value_two_finish(Search& S, DepthTwo& two);
// Fills S.leaf_terms from S.weights: before a search on the AVX-512 path.
void leaf_terms_fill(Search& S);
#endif

// Whether the exponential of the AVX-512 path equals expf on every step-th float of
// [from, to]; only where the CPU has AVX-512 (false in a build without the vector paths).
bool exp16_agrees(float from, float to, uint32_t step);

template <int V> inline void leaf_values_any(Leaves& b, const float* w, float throw_term) {
#ifdef PELLANI_SEARCH_SIMD128
    if (leaf_path == LEAF_SIMD128) {
        leaf_values_simd128<V>(b, w, throw_term);
        return;
    }
#endif
#ifdef PELLANI_SEARCH_AVX2
    if (leaf_path >= LEAF_AVX2) {
        leaf_values_avx2<V>(b, w, throw_term);
        return;
    }
#endif
    leaf_values<V>(b, w, throw_term);
}

} // namespace search_detail
