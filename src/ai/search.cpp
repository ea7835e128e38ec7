// Expectimax over moves and throws on a compact position, with the transposition table, the
// deadline and the cancel flag; and the level's choice of a move on top of it.
//
// Speed comes from things that keep every value and every node count as the plain recursion
// gives them: positions are 12-byte bit sets handled by code compiled for each rule set; the
// leaves below a node of depth 1 (most of all nodes) are valued together, with AVX2
// where the CPU has it: one vector per throw, a lane per piece, each lane adding its terms in
// the reference order, and an eight-lane copy of the C library's expf; the four throws run
// side by side; and the table slots of a node's children are prefetched before the first
// child is searched. Without AVX2 and FMA a portable path gives the same values.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "ai/ai.h"

// The vector path is x86's; elsewhere (or built with PELLANI_PORTABLE_SEARCH) only the
// portable code is compiled, with the same values.
#if defined(__x86_64__) && !defined(PELLANI_PORTABLE_SEARCH)
#define PELLANI_SEARCH_AVX2 1
#include <immintrin.h>
#endif

namespace {

constexpr uint64_t GOLDEN = 0x9E3779B97F4A7C15ull; // multiplicative hashing of keys
constexpr uint64_t CHECK_EVERY_MASK = 1023;        // clock and flag read when nodes % 1024 == 0
constexpr int MAX_CHILDREN = 4 * 7 + 1;            // every piece for every throw, and throw 0

// Path square i (1..L) of a side is bit L - i, so the bits stand in the key's order.
struct Pos {
    uint32_t m[2];   // path pieces per side
    uint8_t wait[2]; // waiting pile per side
    uint8_t home[2]; // pieces borne off per side
};

template <int V> struct Board {
    static constexpr int L = VARIANTS[V].path_length;
    static constexpr int PIECES = VARIANTS[V].pieces;
    static constexpr uint32_t bit(int square) { return 1u << (L - square); }
    static constexpr bool rosette(int square) { return square <= L && is_rosette(V, square); }
};

uint32_t pos_slot(uint64_t key) {
    return uint32_t((key * GOLDEN) >> (64 - TABLE_BITS));
}

template <int V> uint64_t pos_key(const Pos& p, int side) {
    constexpr int L = Board<V>::L;
    return (uint64_t(side + 1) << (2 * L + 6)) | (uint64_t(p.m[0]) << (L + 6)) |
           (uint64_t(p.wait[0]) << (L + 3)) | (uint64_t(p.m[1]) << 3) | uint64_t(p.wait[1]);
}

template <int V> Pos pos_from(const Position& p) {
    using B = Board<V>;
    Pos q = {};
    for (int s = 0; s < 2; ++s) {
        for (int i = 1; i <= B::L; ++i)
            if (p.squares[s][i] != 0) q.m[s] |= B::bit(i);
        q.wait[s] = uint8_t(p.squares[s][0]);
        q.home[s] = uint8_t(p.squares[s][B::L + 1]);
    }
    return q;
}

template <int V> Position position_from(const Pos& q) {
    using B = Board<V>;
    Position p = {};
    for (int s = 0; s < 2; ++s) {
        for (int i = 1; i <= B::L; ++i) p.squares[s][i] = (q.m[s] & B::bit(i)) != 0;
        p.squares[s][0] = int8_t(q.wait[s]);
        p.squares[s][B::L + 1] = int8_t(q.home[s]);
    }
    return p;
}

// Masks of squares in the mover's own numbering (bit L - i for square i).
template <int V> struct Masks {
    using B = Board<V>;
    static constexpr uint32_t of(bool (*pred)(int)) {
        uint32_t m = 0;
        for (int i = 1; i <= B::L; ++i)
            if (pred(i)) m |= B::bit(i);
        return m;
    }
    static constexpr uint32_t SHARED = of([](int i) { return rival_square(V, i) != 0; });
    static constexpr uint32_t SAFE = of([](int i) { return is_safe_square(V, i); });
    static constexpr uint32_t ROSETTE = of([](int i) { return is_rosette(V, i); });
    // The far end of the long way round is numbered backwards by the rival: squares 12..16
    // (bits 4..0) meet the rival's 16..12 (bits 0..4).
    static constexpr bool MIRRORED = V == VARIANT_MASTERS;
    static constexpr uint32_t MIRROR = 0x1f;
    struct PerBit {
        uint32_t rival[32]; // bit b: the rival's bit of the cell of square L - b, 0 if private
        int32_t flip[32];   // bit b: 0 when square L - b is a rosette (the mover throws again)
    };
    static constexpr PerBit make_per_bit() {
        PerBit t = {};
        for (int b = 0; b < B::L; ++b) {
            const int q = rival_square(V, B::L - b);
            t.rival[b] = q == 0 ? 0u : B::bit(q);
            t.flip[b] = is_rosette(V, B::L - b) ? 0 : -1;
        }
        return t;
    }
    static constexpr PerBit PER_BIT = make_per_bit();
};

inline uint32_t reverse5(uint32_t x) {
    return ((x & 1) << 4) | ((x & 2) << 2) | (x & 4) | ((x & 8) >> 2) | ((x & 16) >> 4);
}

// The rival's path pieces on the cells they share with the mover, in the mover's numbering;
// the same map takes a mover's shared square to the rival's bit.
template <int V> inline uint32_t rival_view(uint32_t m) {
    using M = Masks<V>;
    if constexpr (M::MIRRORED)
        return (m & M::SHARED & ~M::MIRROR) | reverse5(m & M::MIRROR);
    else
        return m & M::SHARED;
}

// A position from the mover's and the rival's fields, built whole: writing one field of a copy
// through the run-time side would make the copy's next read wait on the store.
inline Pos pos_of_sides(int s, uint32_t m_s, uint32_t m_r, int wait_s, int wait_r, int home_s,
                        int home_r) {
    Pos q;
    q.m[0] = s ? m_r : m_s;
    q.m[1] = s ? m_s : m_r;
    q.wait[0] = uint8_t(s ? wait_r : wait_s);
    q.wait[1] = uint8_t(s ? wait_s : wait_r);
    q.home[0] = uint8_t(s ? home_r : home_s);
    q.home[1] = uint8_t(s ? home_s : home_r);
    return q;
}

// Calls f(child, to) for every legal move of side s with throw t (1..4), in ascending order of
// the square the piece leaves: entering, then the path, then the piece that goes home.
template <int V, class F> inline void for_each_move(const Pos& p, int s, int t, F&& f) {
    using B = Board<V>;
    using M = Masks<V>;
    const int r = 1 - s;
    const uint32_t own = p.m[s], opp = p.m[r];
    const int wait_s = p.wait[s], wait_r = p.wait[r], home_s = p.home[s], home_r = p.home[r];
    const uint32_t seen = rival_view<V>(opp);
    if (wait_s != 0 && (own & B::bit(t)) == 0)
        f(pos_of_sides(s, own | B::bit(t), opp, wait_s - 1, wait_r, home_s, home_r), t);
    // Landing squares of path pieces, bit b standing for square L - b.
    for (uint32_t land = (own >> t) & ~own & ~(seen & M::SAFE); land != 0;) {
        const int b = 31 - __builtin_clz(land);
        const uint32_t to_bit = 1u << b;
        land &= ~to_bit;
        f(pos_of_sides(s, own ^ to_bit ^ (to_bit << t), opp & ~M::PER_BIT.rival[b], wait_s,
                       wait_r + int((seen >> b) & 1), home_s, home_r),
          B::L - b);
    }
    if (own & (1u << (t - 1)))
        f(pos_of_sides(s, own & ~(1u << (t - 1)), opp, wait_s, wait_r, home_s + 1, home_r),
          B::L + 1);
}

// The one move of side s's piece on `from` with throw t: the square reached and the position
// after it in `out`, or -1 when it is not legal.
template <int V> int apply(const Pos& p, int s, int from, int t, Pos& out) {
    int reached = -1;
    if (t < 1 || t > 4 || from < 0 || from > Board<V>::L) return -1;
    for_each_move<V>(p, s, t, [&](const Pos& q, int to) {
        if (to == from + t) {
            out = q;
            reached = to;
        }
    });
    return reached;
}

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

#ifdef PELLANI_SEARCH_AVX2

// ---- The exponential, eight lanes at a time -----------------------------------------------

// The C library's single-precision exponential on machines with FMA, step for step: 2^(k/32)
// from a table times a cubic in the remainder, all in double precision with the same fused
// operations, then one rounding to float. Same table, same coefficients, same order, so the
// same bits; a self-check against expf at start-up keeps it off where the library differs.
constexpr uint64_t EXP2_TABLE[32] = {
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

__attribute__((target("avx2,fma"), always_inline)) inline __m256d exp_half(__m128 x4) {
    const __m256d xd = _mm256_cvtps_pd(x4);
    const __m256d inv = _mm256_castsi256_pd(_mm256_set1_epi64x(int64_t(EXP_INV_LN2_32)));
    const __m256d shift = _mm256_castsi256_pd(_mm256_set1_epi64x(int64_t(EXP_SHIFT)));
    __m256d kd = _mm256_fmadd_pd(inv, xd, shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, shift);
    const __m256d r = _mm256_fmsub_pd(inv, xd, kd);
    const __m256i index = _mm256_and_si256(ki, _mm256_set1_epi64x(31));
    const __m256i t = _mm256_add_epi64(
        _mm256_i64gather_epi64(reinterpret_cast<const long long*>(EXP2_TABLE), index, 8),
        _mm256_slli_epi64(ki, 47));
    const __m256d z = _mm256_fmadd_pd(r, _mm256_castsi256_pd(_mm256_set1_epi64x(int64_t(EXP_C0))),
                                      _mm256_castsi256_pd(_mm256_set1_epi64x(int64_t(EXP_C1))));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_fmadd_pd(r, _mm256_castsi256_pd(_mm256_set1_epi64x(int64_t(EXP_C2))),
                                _mm256_set1_pd(1.0));
    y = _mm256_fmadd_pd(z, r2, y);
    return _mm256_mul_pd(y, _mm256_castsi256_pd(t));
}

// Whether every lane of x takes the main path of the library's expf (|x| below about 80).
__attribute__((target("avx2,fma"), always_inline)) inline bool exp8_in_range(__m256 x) {
    const __m256i top =
        _mm256_and_si256(_mm256_srli_epi32(_mm256_castps_si256(x), 20), _mm256_set1_epi32(0x7ff));
    return _mm256_testz_si256(_mm256_cmpgt_epi32(top, _mm256_set1_epi32(EXP_LARGE_TOP)),
                              _mm256_set1_epi32(-1));
}

__attribute__((target("avx2,fma"), always_inline)) inline __m256 exp8_unchecked(__m256 x) {
    const __m128 lo = _mm256_cvtpd_ps(exp_half(_mm256_castps256_ps128(x)));
    const __m128 hi = _mm256_cvtpd_ps(exp_half(_mm256_extractf128_ps(x, 1)));
    return _mm256_set_m128(hi, lo);
}

// expf of eight lanes; false (and nothing written) when a lane needs the library's slow path.
__attribute__((target("avx2,fma"), always_inline)) inline bool exp8(__m256 x, __m256& out) {
    if (!exp8_in_range(x)) return false;
    out = exp8_unchecked(x);
    return true;
}

// Floats in ascending order as unsigned integers, and back.
uint32_t float_order(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : u | 0x80000000u;
}

float float_of_order(uint32_t k) {
    const uint32_t u = (k & 0x80000000u) ? k & 0x7fffffffu : ~k;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Compares the eight-lane exponential with expf on `filled` lanes of xs.
__attribute__((target("avx2,fma"))) bool exp8_lanes_agree(float* xs, int filled) {
    for (int l = filled; l < LANES; ++l) xs[l] = 0.0f;
    __m256 e;
    if (!exp8(_mm256_loadu_ps(xs), e)) return true; // the search takes the library's path here
    alignas(32) float es[LANES];
    _mm256_store_ps(es, e);
    for (int l = 0; l < filled; ++l) {
        const float want = expf(xs[l]);
        if (std::memcmp(&es[l], &want, sizeof want) != 0) return false;
    }
    return true;
}

bool exp8_agrees(float from, float to, uint32_t step) {
    const uint64_t first = float_order(from), last = float_order(to);
    if (step == 0 || first > last) return false;
    float xs[LANES];
    int filled = 0;
    for (uint64_t k = first; k <= last; k += step) {
        xs[filled++] = float_of_order(uint32_t(k));
        if (filled == LANES) {
            if (!exp8_lanes_agree(xs, filled)) return false;
            filled = 0;
        }
    }
    return filled == 0 || exp8_lanes_agree(xs, filled);
}

bool cpu_has_avx2_fma() {
    __builtin_cpu_init(); // static initialisers may run before the library's own
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

const bool HAVE_AVX2 = cpu_has_avx2_fma();
// A sample across the evaluation's range and beyond; any difference keeps the library's expf.
const bool EXP8_AGREES = HAVE_AVX2 && exp8_agrees(-100.0f, 100.0f, 1u << 17);
bool wide_leaves = HAVE_AVX2;             // which of the two equal paths values the leaves
bool wide_exp = HAVE_AVX2 && EXP8_AGREES; // expf eight lanes at a time on the AVX2 path

// The same with AVX2, chosen at run time: a square's term is picked rather than multiplied,
// w where only the valued side stands, -w where only its rival does, a zero otherwise.
__attribute__((target("avx2,fma"), always_inline)) inline __m256i load8(const int32_t* a) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(a));
}

// Values for the node's side s of eight leaves given from s's point of view (see Leaves).
template <int V>
__attribute__((target("avx2,fma"), always_inline)) inline __m256
value8(__m256i own, __m256i opp, __m256i wait, __m256i home, __m256i flip, const float* w,
       float throw_term) {
    constexpr int L = Board<V>::L;
    const __m256i sign = _mm256_set1_epi32(int32_t(0x80000000u));
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    wait = _mm256_sub_epi32(_mm256_xor_si256(wait, flip), flip);
    home = _mm256_sub_epi32(_mm256_xor_si256(home, flip), flip);
    const __m256i differ = _mm256_xor_si256(own, opp);
    const __m256i other = _mm256_blendv_epi8(opp, own, flip);
    __m256 x = _mm256_set1_ps(throw_term);
    x = _mm256_add_ps(x, _mm256_mul_ps(_mm256_cvtepi32_ps(wait), _mm256_set1_ps(w[0])));
#pragma GCC unroll 16
    for (int i = 1; i <= L; ++i) {
        const int up = 31 - (L - i); // moves square i's bit to the sign
        const __m256 pick = _mm256_castsi256_ps(_mm256_slli_epi32(differ, up));
        const __m256 neg =
            _mm256_castsi256_ps(_mm256_and_si256(_mm256_slli_epi32(other, up), sign));
        const __m256 term = _mm256_xor_ps(_mm256_blendv_ps(zero, _mm256_set1_ps(w[i]), pick), neg);
        x = _mm256_add_ps(x, term);
    }
    x = _mm256_add_ps(x, _mm256_mul_ps(_mm256_cvtepi32_ps(home), _mm256_set1_ps(w[L + 1])));
    x = _mm256_xor_ps(x, _mm256_castsi256_ps(sign));
    __m256 e;
    if (!wide_exp || !exp8(x, e)) {
        alignas(32) float xs[LANES];
        _mm256_store_ps(xs, x);
        for (int l = 0; l < LANES; ++l) xs[l] = expf(xs[l]);
        e = _mm256_load_ps(xs);
    }
    const __m256 v = _mm256_div_ps(one, _mm256_add_ps(one, e));
    return _mm256_blendv_ps(v, _mm256_sub_ps(one, v), _mm256_castsi256_ps(flip));
}

// value8 for four vectors at once: four independent chains of additions keep the adder busy.
template <int V>
__attribute__((target("avx2,fma"), always_inline)) inline void
value8x4(const __m256i* own, const __m256i* opp, const __m256i* wait, const __m256i* home,
         const __m256i* flip, const float* w, float throw_term, __m256* out) {
    constexpr int L = Board<V>::L;
    constexpr int N = 4;
    const __m256i sign = _mm256_set1_epi32(int32_t(0x80000000u));
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256i differ[N], other[N];
    __m256 x[N];
    const __m256 w0 = _mm256_set1_ps(w[0]);
    for (int q = 0; q < N; ++q) {
        const __m256i wq = _mm256_sub_epi32(_mm256_xor_si256(wait[q], flip[q]), flip[q]);
        differ[q] = _mm256_xor_si256(own[q], opp[q]);
        other[q] = _mm256_blendv_epi8(opp[q], own[q], flip[q]);
        x[q] = _mm256_add_ps(_mm256_set1_ps(throw_term), _mm256_mul_ps(_mm256_cvtepi32_ps(wq), w0));
    }
#pragma GCC unroll 16
    for (int i = 1; i <= L; ++i) {
        const int up = 31 - (L - i); // moves square i's bit to the sign
        const __m256 wi = _mm256_set1_ps(w[i]);
        for (int q = 0; q < N; ++q) {
            const __m256 pick = _mm256_castsi256_ps(_mm256_slli_epi32(differ[q], up));
            const __m256 neg =
                _mm256_castsi256_ps(_mm256_and_si256(_mm256_slli_epi32(other[q], up), sign));
            x[q] = _mm256_add_ps(
                x[q], _mm256_xor_ps(_mm256_blendv_ps(_mm256_setzero_ps(), wi, pick), neg));
        }
    }
    const __m256 wh = _mm256_set1_ps(w[L + 1]);
    bool fast = wide_exp;
    for (int q = 0; q < N; ++q) {
        const __m256i hq = _mm256_sub_epi32(_mm256_xor_si256(home[q], flip[q]), flip[q]);
        x[q] = _mm256_add_ps(x[q], _mm256_mul_ps(_mm256_cvtepi32_ps(hq), wh));
        x[q] = _mm256_xor_ps(x[q], _mm256_castsi256_ps(sign));
        fast = fast && exp8_in_range(x[q]);
    }
    __m256 e[N];
    if (fast) {
        for (int q = 0; q < N; ++q) e[q] = exp8_unchecked(x[q]);
    } else {
        for (int q = 0; q < N; ++q) {
            alignas(32) float xs[LANES];
            _mm256_store_ps(xs, x[q]);
            for (int l = 0; l < LANES; ++l) xs[l] = expf(xs[l]);
            e[q] = _mm256_load_ps(xs);
        }
    }
    for (int q = 0; q < N; ++q) {
        const __m256 v = _mm256_div_ps(one, _mm256_add_ps(one, e[q]));
        out[q] = _mm256_blendv_ps(v, _mm256_sub_ps(one, v), _mm256_castsi256_ps(flip[q]));
    }
}

template <int V>
__attribute__((target("avx2,fma"))) void leaf_values_avx2(Leaves& b, const float* w,
                                                          float throw_term) {
    leaf_pad(b);
    for (int j = 0; j < b.count; j += LANES)
        _mm256_store_ps(b.value + j,
                        value8<V>(load8(b.own + j), load8(b.opp + j), load8(b.wait + j),
                                  load8(b.home + j), load8(b.flip + j), w, throw_term));
}

#else

const bool HAVE_AVX2 = false;
const bool EXP8_AGREES = false;
bool wide_leaves = false;
bool wide_exp = false;

bool exp8_agrees(float, float, uint32_t) {
    return false;
}

template <int V> void leaf_values_avx2(Leaves& b, const float* w, float throw_term) {
    leaf_values<V>(b, w, throw_term);
}

#endif

template <int V> inline void leaf_values_any(Leaves& b, const float* w, float throw_term) {
    if (wide_leaves)
        leaf_values_avx2<V>(b, w, throw_term);
    else
        leaf_values<V>(b, w, throw_term);
}

// ---- The recursion -------------------------------------------------------------------------

void check_stop(Search& S) {
    if (S.aborted) return;
    const bool cancelled = S.cancel != nullptr && __atomic_load_n(S.cancel, __ATOMIC_RELAXED) != 0;
    if (cancelled || (S.deadline < INFINITY && search_clock() > S.deadline)) {
        S.aborted = 1;
        S.aborted_at = S.nodes;
    }
}

#ifdef PELLANI_SEARCH_AVX2

// The rival's bits of the cells that landing bits stand on (rival_view, lane by lane).
template <int V>
__attribute__((target("avx2,fma"), always_inline)) inline __m256i rival_view8(__m256i m) {
    using M = Masks<V>;
    if constexpr (M::MIRRORED) {
        const __m256i far = _mm256_and_si256(m, _mm256_set1_epi32(M::MIRROR));
        __m256i r = _mm256_and_si256(m, _mm256_set1_epi32(int32_t(M::SHARED & ~M::MIRROR)));
        r = _mm256_or_si256(r, _mm256_slli_epi32(_mm256_and_si256(far, _mm256_set1_epi32(1)), 4));
        r = _mm256_or_si256(r, _mm256_slli_epi32(_mm256_and_si256(far, _mm256_set1_epi32(2)), 2));
        r = _mm256_or_si256(r, _mm256_and_si256(far, _mm256_set1_epi32(4)));
        r = _mm256_or_si256(r, _mm256_srli_epi32(_mm256_and_si256(far, _mm256_set1_epi32(8)), 2));
        return _mm256_or_si256(r,
                               _mm256_srli_epi32(_mm256_and_si256(far, _mm256_set1_epi32(16)), 4));
    } else {
        return _mm256_and_si256(m, _mm256_set1_epi32(int32_t(M::SHARED)));
    }
}

// expand_leaves with AVX2: one vector per throw, a lane per piece of s (entering first when a
// piece waits) and lane 7 for the position as it stands, valued for the rival: the pass. An
// illegal move's lane is computed and then ignored.
template <int V>
__attribute__((target("avx2,fma"))) float expand_leaves_avx2(Search& S, const Pos& p, int s) {
    using B = Board<V>;
    using M = Masks<V>;
    const int r = 1 - s;
    const uint32_t own = p.m[s], opp = p.m[r];
    const uint32_t seen = rival_view<V>(opp);
    const bool waiting = p.wait[s] != 0;
    // Lane i holds the i-th lowest piece bit (from lane 1 when lane 0 enters a piece), built in
    // registers: a vector load of freshly stored lanes would wait for the stores.
    uint32_t m = own, bits[LANES - 1];
    for (int i = 0; i < LANES - 1; ++i) {
        bits[i] = m & -m;
        m &= m - 1;
    }
    const int lanes = __builtin_popcount(own) + (waiting ? 1 : 0);
    const __m256i F =
        waiting ? _mm256_setr_epi32(0, int32_t(bits[0]), int32_t(bits[1]), int32_t(bits[2]),
                                    int32_t(bits[3]), int32_t(bits[4]), int32_t(bits[5]), 0)
                : _mm256_setr_epi32(int32_t(bits[0]), int32_t(bits[1]), int32_t(bits[2]),
                                    int32_t(bits[3]), int32_t(bits[4]), int32_t(bits[5]),
                                    int32_t(bits[6]), 0);
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i pieces = _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes), index);
    const __m256i enter =
        waiting ? _mm256_cmpeq_epi32(index, _mm256_setzero_si256()) : _mm256_setzero_si256();
    const __m256i own8 = _mm256_set1_epi32(int32_t(own));
    const __m256i opp8 = _mm256_set1_epi32(int32_t(opp));
    const __m256i seen8 = _mm256_set1_epi32(int32_t(seen));
    const __m256i stop8 = _mm256_set1_epi32(int32_t(own | (seen & M::SAFE)));
    const __m256i wait8 = _mm256_set1_epi32(int(p.wait[s]) - int(p.wait[r]));
    const __m256i home8 = _mm256_set1_epi32(int(p.home[s]) - int(p.home[r]));
    const __m256i rosette8 = _mm256_set1_epi32(int32_t(M::ROSETTE));
    const __m256i zero = _mm256_setzero_si256();
    const bool last_home = p.home[s] + 1 == B::PIECES;

    __m256i own2[4], opp2[4], wait2[4], home2[4], flip[4];
    int legal_bits[4], win_bits[4];
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
        const int t = q + 1;
        const __m256i to = _mm256_blendv_epi8(_mm256_srli_epi32(F, t),
                                              _mm256_set1_epi32(int32_t(B::bit(t))), enter);
        const __m256i goes_home = _mm256_cmpeq_epi32(F, _mm256_set1_epi32(1 << (t - 1)));
        const __m256i lands = _mm256_andnot_si256(
            _mm256_or_si256(_mm256_cmpeq_epi32(to, zero),
                            _mm256_cmpgt_epi32(_mm256_and_si256(to, stop8), zero)),
            pieces);
        const __m256i legal = _mm256_or_si256(lands, _mm256_and_si256(goes_home, pieces));
        const __m256i taken = _mm256_and_si256(to, seen8);
        const __m256i took = _mm256_cmpgt_epi32(taken, zero); // -1 where a rival is taken
        own2[q] = _mm256_xor_si256(own8, _mm256_xor_si256(F, to));
        opp2[q] = _mm256_andnot_si256(rival_view8<V>(taken), opp8);
        wait2[q] = _mm256_add_epi32(_mm256_add_epi32(wait8, took), enter);
        home2[q] = _mm256_sub_epi32(home8, goes_home);
        flip[q] = _mm256_cmpeq_epi32(_mm256_and_si256(to, rosette8), zero);
        legal_bits[q] = _mm256_movemask_ps(_mm256_castsi256_ps(legal));
        win_bits[q] =
            last_home ? _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(goes_home, legal)))
                      : 0;
    }
    __m256 v[4];
    value8x4<V>(own2, opp2, wait2, home2, flip, S.weights, S.throw_term, v);
    const float pass = _mm256_cvtss_f32(_mm256_permutevar8x32_ps(v[0], _mm256_set1_epi32(7)));

    float c[5];
    uint64_t leaves = 1;
    for (int q = 0; q < 4; ++q) {
        const int t = q + 1;
        if (legal_bits[q] == 0) {
            c[t] = pass;
            leaves += 1;
        } else if (win_bits[q] != 0) {
            c[t] = 1.0f; // a winning move makes this throw worth 1 whatever else it offers
            leaves += uint64_t(__builtin_popcount(legal_bits[q] & ~win_bits[q]));
        } else {
            __m256 m = _mm256_blendv_ps(
                _mm256_set1_ps(-1.0f), v[q],
                _mm256_castsi256_ps(_mm256_cmpgt_epi32(
                    _mm256_and_si256(_mm256_set1_epi32(legal_bits[q]),
                                     _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
                    zero)));
            m = _mm256_max_ps(m, _mm256_permute2f128_ps(m, m, 1));
            m = _mm256_max_ps(m, _mm256_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
            m = _mm256_max_ps(m, _mm256_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
            c[t] = _mm256_cvtss_f32(m);
            leaves += uint64_t(__builtin_popcount(legal_bits[q]));
        }
    }
    S.nodes += leaves;
    float total = 0.0f;
    total = total + pass * THROW_ODDS[0];
    for (int t = 1; t <= 4; ++t) total = total + c[t] * THROW_ODDS[t];
    return total;
}

#else

template <int V> float expand_leaves(Search& S, const Pos& p, int s);

template <int V> float expand_leaves_avx2(Search& S, const Pos& p, int s) {
    return expand_leaves<V>(S, p, s);
}

#endif

// The value of side s about to throw at depth 1, its own count, check and probe done: every
// reply leads to a leaf, and the leaves are valued together. Within one throw the order of the
// leaves does not matter (only their maximum does), so they are listed branch-free.
template <int V> float expand_leaves(Search& S, const Pos& p, int s) {
    using B = Board<V>;
    using M = Masks<V>;
    const int r = 1 - s;
    const uint32_t own = p.m[s], opp = p.m[r];
    const uint32_t seen = rival_view<V>(opp);
    const int wait = int(p.wait[s]) - int(p.wait[r]);
    const int home = int(p.home[s]) - int(p.home[r]);
    Leaves b;
    leaf_set(b, 0, own, opp, wait, home, -1); // throw 0, and every throw that allows no move
    int n = 1;
    int first[6];
    bool none[5], wins[5];
    uint64_t leaves = 1;
    for (int t = 1; t <= 4; ++t) {
        first[t] = n;
        if (p.wait[s] != 0 && (own & B::bit(t)) == 0)
            leaf_set(b, n++, own | B::bit(t), opp, wait - 1, home, B::rosette(t) ? 0 : -1);
        // A rival on the landing cell is taken: clearing its bit is a no-op when none is there.
        for (uint32_t land = (own >> t) & ~own & ~(seen & M::SAFE); land != 0;) {
            const int k = __builtin_ctz(land);
            land &= land - 1;
            const uint32_t to_bit = 1u << k;
            leaf_set(b, n++, own ^ to_bit ^ (to_bit << t), opp & ~M::PER_BIT.rival[k],
                     wait - int((seen >> k) & 1), home, M::PER_BIT.flip[k]);
        }
        const bool goes_home = own & (1u << (t - 1));
        wins[t] = goes_home && p.home[s] + 1 == B::PIECES;
        if (goes_home && !wins[t])
            leaf_set(b, n++, own & ~(1u << (t - 1)), opp, wait, home + 1, -1);
        const int listed = n - first[t];
        none[t] = listed == 0 && !wins[t];
        leaves += none[t] ? 1 : uint64_t(listed);
        // A winning move makes this throw worth 1 whatever its other leaves are worth.
        if (wins[t]) n = first[t];
    }
    first[5] = n;
    b.count = n;
    S.nodes += leaves;
    leaf_values_any<V>(b, S.weights, S.throw_term);

    const float pass = b.value[0];
    float total = 0.0f;
    total = total + pass * THROW_ODDS[0];
    for (int t = 1; t <= 4; ++t) {
        float c = -1.0f;
        for (int j = first[t]; j < first[t + 1]; ++j) c = c < b.value[j] ? b.value[j] : c;
        if (wins[t]) c = 1.0f;
        if (none[t]) c = pass;
        total = total + c * THROW_ODDS[t];
    }
    return total;
}

template <int V> float node_value(Search& S, const Pos& p, int s, int d, uint64_t key);

struct Child {
    Pos p;
    uint64_t key; // of the child's position and side to throw; 0 for a winning move
    int8_t side;  // side to throw in the child
    int8_t flip;  // 1: the node takes 1 - the child's value
};

// The value of side s about to throw at depth d >= 2, its own count, check and probe done.
template <int V> float expand_nodes(Search& S, const Pos& p, int s, int d) {
    using B = Board<V>;
    const int r = 1 - s;
    Child kids[MAX_CHILDREN];
    int first[6] = {};
    int n = 0;
    const uint64_t pass_key = pos_key<V>(p, r);
    if (S.table != nullptr) __builtin_prefetch(&S.table[pos_slot(pass_key)]); // searched first
    for (int t = 1; t <= 4; ++t) {
        first[t] = n;
        for_each_move<V>(p, s, t, [&](const Pos& q, int to) {
            Child& k = kids[n++];
            k.p = q;
            if (k.p.home[s] == B::PIECES) {
                k.key = 0;
            } else {
                const bool again = B::rosette(to);
                k.side = int8_t(again ? s : r);
                k.flip = !again;
                k.key = pos_key<V>(k.p, k.side);
            }
        });
    }
    first[5] = n;
    if (S.table != nullptr) {
        for (int j = 0; j < n; ++j)
            if (kids[j].key != 0) __builtin_prefetch(&S.table[pos_slot(kids[j].key)]);
    }

    float total = 0.0f;
    total = total + (1.0f - node_value<V>(S, p, r, d - 1, pass_key)) * THROW_ODDS[0];
    for (int t = 1; t <= 4; ++t) {
        float c;
        if (first[t] == first[t + 1]) {
            c = 1.0f - node_value<V>(S, p, r, d - 1, pass_key);
        } else {
            c = -1.0f;
            for (int j = first[t]; j < first[t + 1]; ++j) {
                const Child& k = kids[j];
                float v;
                if (k.key == 0)
                    v = 1.0f;
                else if (k.flip)
                    v = 1.0f - node_value<V>(S, k.p, k.side, d - 1, k.key);
                else
                    v = node_value<V>(S, k.p, k.side, d - 1, k.key);
                c = c < v ? v : c;
            }
        }
        total = total + c * THROW_ODDS[t];
    }
    return total;
}

// chance_value at depth d >= 1 for the position p with side s to throw; key is theirs.
template <int V> float node_value(Search& S, const Pos& p, int s, int d, uint64_t key) {
    const uint64_t n = ++S.nodes;
    if ((n & CHECK_EVERY_MASK) == 0) check_stop(S);
    if (S.aborted) return 0.0f;
    TableEntry* e = nullptr;
    if (S.table != nullptr) {
        e = &S.table[pos_slot(key)];
        if (e->key == key && e->depth == d) return e->value;
    }
    const float total = d != 1        ? expand_nodes<V>(S, p, s, d)
                        : wide_leaves ? expand_leaves_avx2<V>(S, p, s)
                                      : expand_leaves<V>(S, p, s);
    if (e != nullptr && !S.aborted) *e = TableEntry{key, total, d};
    return total;
}

// A single leaf, as chance_value below depth 1 sees it.
template <int V> float leaf_value(Search& S, const Pos& p, int s) {
    S.nodes += 1;
    Leaves b;
    leaf_set(b, 0, p.m[s], p.m[1 - s], int(p.wait[s]) - int(p.wait[1 - s]),
             int(p.home[s]) - int(p.home[1 - s]), 0);
    b.count = 1;
    leaf_values_any<V>(b, S.weights, S.throw_term);
    return b.value[0];
}

template <int V> float chance_at(Search& S, const Pos& p, int s, int d) {
    if (d < 1) return leaf_value<V>(S, p, s);
    return node_value<V>(S, p, s, d, pos_key<V>(p, s));
}

template <int V> float after_move_at(Search& S, const Pos& p, int s, int to, int d) {
    using B = Board<V>;
    if (p.home[s] == B::PIECES) return 1.0f;
    if (B::rosette(to)) return chance_at<V>(S, p, s, d);
    return 1.0f - chance_at<V>(S, p, 1 - s, d);
}

// Runs f with the rule set as a compile-time constant.
template <class F> decltype(auto) with_variant(int variant, F&& f) {
    switch (variant) {
    case VARIANT_MASTERS:
        return f(std::integral_constant<int, VARIANT_MASTERS>{});
    case VARIANT_TWENTY:
        return f(std::integral_constant<int, VARIANT_TWENTY>{});
    default:
        return f(std::integral_constant<int, VARIANT_ROYAL>{});
    }
}

} // namespace

bool search_wide_leaves(bool on) {
    wide_leaves = on && HAVE_AVX2;
    wide_exp = wide_leaves && EXP8_AGREES;
    return wide_leaves;
}

bool search_wide_exp_agrees(float from, float to, uint32_t step) {
    return HAVE_AVX2 && exp8_agrees(from, to, step);
}

// ---- The search seen through Position ------------------------------------------------------

double search_clock() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) * 1e-9;
}

void search_init(Search& search, int variant, TableEntry* table, const int* cancel,
                 double deadline) {
    search = Search{};
    search.variant = variant;
    search.L = VARIANTS[variant].path_length;
    search.pieces = VARIANTS[variant].pieces;
    for (int i = 1; i <= search.L; ++i) {
        search.rival[i] = uint8_t(rival_square(variant, i));
        search.rosette[i] = is_rosette(variant, i);
    }
    search.cancel = cancel;
    search.deadline = deadline;
    search.table = table;
    search.weights = EVAL_WEIGHTS[variant];
    search.throw_term = EVAL_THROW[variant];
}

int search_move(const Search& search, const Position& p, int side, int from, int roll,
                Position& out) {
    return with_variant(search.variant, [&](auto v) {
        constexpr int V = decltype(v)::value;
        Pos q;
        const int to = apply<V>(pos_from<V>(p), side, from, roll, q);
        if (to >= 0) out = position_from<V>(q);
        return to;
    });
}

float after_move_value(Search& search, const Position& p, int side, int to, int depth) {
    return with_variant(search.variant, [&](auto v) {
        constexpr int V = decltype(v)::value;
        return after_move_at<V>(search, pos_from<V>(p), side, to, depth);
    });
}

float chance_value(Search& search, const Position& p, int side, int depth) {
    return with_variant(search.variant, [&](auto v) {
        constexpr int V = decltype(v)::value;
        return chance_at<V>(search, pos_from<V>(p), side, depth);
    });
}

uint64_t position_key(const Position& p, int side, int L) {
    uint64_t k = uint64_t(side + 1);
    for (int s = 0; s < 2; ++s) {
        for (int i = 1; i <= L; ++i) k = 2 * k + uint64_t(p.squares[s][i]);
        k = 8 * k + uint64_t(p.squares[s][0]);
    }
    return k;
}

// ---- Choosing a move -----------------------------------------------------------------------

namespace {

constexpr int THROWS = 5;                     // 0..4 tips
constexpr int MAX_TASKS = MAX_LEGAL * THROWS; // a pass split by root move and reply throw
constexpr int MAX_THREADS = 64;
// A pass is not started when the last pass's time times its growth in nodes exceeds the time
// left by this factor: the growth from one depth to the next is steady within a factor of two
// on every bench position, so such a pass would not finish.
constexpr double SKIP_MARGIN = 2.0;
constexpr uint64_t SKIP_MIN_NODES = 4096; // passes smaller than this say little about growth

// The term of throw t in the value of side s about to throw at depth d >= 2: the best reply's
// value for s (or the pass's), as expand_nodes computes it; the node's value is the sum of
// these terms times THROW_ODDS, in throw order.
template <int V> float throw_term(Search& S, const Pos& p, int s, int t, int d) {
    using B = Board<V>;
    const int r = 1 - s;
    float c = -1.0f;
    bool any = false;
    if (t > 0) {
        for_each_move<V>(p, s, t, [&](const Pos& q, int to) {
            any = true;
            float v;
            if (q.home[s] == B::PIECES)
                v = 1.0f;
            else if (B::rosette(to))
                v = chance_at<V>(S, q, s, d - 1);
            else
                v = 1.0f - chance_at<V>(S, q, r, d - 1);
            c = c < v ? v : c;
        });
    }
    if (!any) c = 1.0f - chance_at<V>(S, p, r, d - 1);
    return c;
}

// What the root's move i leads to: the position, the side to throw there and whether the
// mover takes 1 - its value; `won` when the move takes the last piece home.
struct RootMove {
    Pos p;
    int side;
    bool flip;
    bool won;
};

// One pass of the choice spread over threads: task k is root move k / THROWS and reply throw
// k % THROWS (or the whole move, in task k * THROWS, when the pass is too shallow to split).
// Each thread searches with its own record and table; the values do not depend on the table,
// so every move's value is bit for bit the single thread's.
template <int V> struct Pass {
    const RootMove* moves;
    int count;
    int depth;
    int tasks[MAX_TASKS]; // task numbers in the order they are handed out
    int task_count;
    std::atomic<int> next;
    float term[MAX_TASKS]; // a split move's throw terms, or a whole move's value
};

template <int V> void run_tasks(Pass<V>& pass, Search& S) {
    for (;;) {
        const int n = pass.next.fetch_add(1, std::memory_order_relaxed);
        if (n >= pass.task_count || S.aborted) return;
        const int k = pass.tasks[n], i = k / THROWS, t = k % THROWS;
        const RootMove& m = pass.moves[i];
        if (pass.depth >= 2)
            pass.term[k] = throw_term<V>(S, m.p, m.side, t, pass.depth);
        else
            pass.term[k] = chance_at<V>(S, m.p, m.side, pass.depth);
        if (S.aborted) return;
    }
}

template <int V> float move_value(const Pass<V>& pass, int i) {
    const RootMove& m = pass.moves[i];
    if (m.won) return 1.0f;
    float total = pass.term[i * THROWS];
    if (pass.depth >= 2) {
        total = 0.0f;
        for (int t = 0; t < THROWS; ++t) total = total + pass.term[i * THROWS + t] * THROW_ODDS[t];
    }
    return m.flip ? 1.0f - total : total;
}

// Runs one pass on `threads` searchers (searchers[0] on this thread); true when every task
// finished.
template <int V> bool run_pass(Pass<V>& pass, Search* searchers, int threads) {
    pass.task_count = 0;
    for (int i = 0; i < pass.count; ++i) {
        if (pass.moves[i].won) continue;
        if (pass.depth >= 2)
            for (int t = 0; t < THROWS; ++t) pass.tasks[pass.task_count++] = i * THROWS + t;
        else
            pass.tasks[pass.task_count++] = i * THROWS;
    }
    pass.next.store(0, std::memory_order_relaxed);
    std::thread helpers[MAX_THREADS];
    int started = 0;
    for (int h = 1; h < threads && h < pass.task_count; ++h) {
        try {
            helpers[h] = std::thread(run_tasks<V>, std::ref(pass), std::ref(searchers[h]));
        } catch (const std::system_error&) {
            break; // fewer helpers: the same tasks, taken by the threads there are
        }
        started = h;
    }
    run_tasks<V>(pass, searchers[0]);
    bool finished = searchers[0].aborted == 0;
    for (int h = 1; h <= started; ++h) {
        helpers[h].join();
        finished = finished && searchers[h].aborted == 0;
    }
    // A helper that gave up stops its own tasks only; the others see the same clock and flag.
    return finished;
}

template <int V>
int choose_in(const Game& game, const int* moves, int count, int level, uint64_t seed,
              Search* searchers, int threads, const ChooseOptions& o, SearchTrace* trace) {
    const Level& lv = LEVELS[level];
    Rng rng;
    rng_seed(rng, seed);
    const Pos root = pos_from<V>(position_of(game));
    const int s = game.turn;
    int best = moves[0];
    int D = lv.depth;
    if (o.max_depth >= 1 && o.max_depth < D) D = o.max_depth;
    int d = D != 0 ? 1 : 0;
    Search& S = searchers[0];

    auto pass = std::make_unique<Pass<V>>();
    RootMove roots[MAX_LEGAL];
    for (int i = 0; i < count; ++i) {
        Pos q;
        const int to = apply<V>(root, s, moves[i], game.roll, q);
        const bool again = Board<V>::rosette(to);
        roots[i] = RootMove{q, again ? s : 1 - s, !again, q.home[s] == Board<V>::PIECES};
    }
    pass->moves = roots;
    pass->count = count;

    uint64_t nodes_before = 0, last_nodes = 0;
    double pass_start = search_clock();
    for (;;) {
        float values[MAX_LEGAL];
        if (threads > 1 && d >= 1) {
            pass->depth = d;
            if (!run_pass<V>(*pass, searchers, threads)) return best;
            for (int i = 0; i < count; ++i) values[i] = move_value<V>(*pass, i);
        } else {
            for (int i = 0; i < count; ++i) {
                Pos q;
                const int to = apply<V>(root, s, moves[i], game.roll, q);
                values[i] = after_move_at<V>(S, q, s, to, d);
                if (S.aborted) return best;
            }
        }
        float v_best = -1.0f;
        int pick = best;
        for (int i = 0; i < count; ++i) {
            float v = values[i];
            if (lv.noise > 0.0f && v < 1.0f) v = v + (2.0f * rng_unit(rng) - 1.0f) * lv.noise;
            if (v > v_best) {
                v_best = v;
                pick = moves[i];
            }
        }
        best = pick;
        if (trace != nullptr) {
            std::memcpy(trace->value, values, sizeof(float) * size_t(count));
            trace->depth = d;
        }
        if (count == 1 || d == D) return best;

        // Whether the next pass can finish: its cost foreseen from this pass's, grown as the
        // nodes grew from the pass before.
        uint64_t nodes = 0;
        for (int h = 0; h < threads; ++h) nodes += searchers[h].nodes;
        const uint64_t this_nodes = nodes - nodes_before;
        const double now = search_clock();
        if (o.skip_hopeless && S.deadline < INFINITY && last_nodes >= SKIP_MIN_NODES) {
            const double growth = double(this_nodes) / double(last_nodes);
            const double foreseen = (now - pass_start) * growth;
            if (foreseen > SKIP_MARGIN * (S.deadline - now)) {
                if (trace != nullptr) {
                    trace->skipped = 1;
                    trace->foreseen = foreseen;
                    trace->saved = S.deadline - now;
                }
                return best;
            }
        }
        last_nodes = this_nodes;
        nodes_before = nodes;
        pass_start = now;
        ++d;
    }
}

int thread_count(int level, const ChooseOptions& o) {
    if (LEVELS[level].depth < 2) return 1; // a pass of depth 1 is too small to share
    int n = o.threads;
    if (n <= 0) n = int(std::thread::hardware_concurrency());
    return n < 1 ? 1 : n > MAX_THREADS ? MAX_THREADS : n;
}

} // namespace

int choose_move_with(const Game& game, int level, uint64_t seed, const int* cancel,
                     const ChooseOptions& options, SearchTrace* trace) {
    const double called = search_clock();
    int moves[MAX_LEGAL];
    const int count = legal_moves(game, moves);
    if (trace != nullptr) {
        *trace = SearchTrace{};
        trace->count = count;
        std::memcpy(trace->from, moves, sizeof(int) * size_t(count));
        trace->depth = -1;
        trace->choice = -1;
    }
    if (count == 0) return -1;

    level = level < 0 ? 0 : level >= LEVEL_COUNT ? LEVEL_COUNT - 1 : level;
    int threads = thread_count(level, options);
    Search* searchers = static_cast<Search*>(std::calloc(size_t(threads), sizeof(Search)));
    TableEntry* tables = nullptr;
    // Fewer tables, fewer threads: every searcher owns one.
    while (searchers != nullptr && threads >= 1) {
        tables = static_cast<TableEntry*>(
            std::calloc(size_t(threads) * TABLE_SLOTS, sizeof(TableEntry)));
        if (tables != nullptr) break;
        threads /= 2;
    }
    if (searchers == nullptr || tables == nullptr) {
        std::free(tables);
        std::free(searchers);
        if (trace != nullptr) trace->choice = moves[0];
        return moves[0];
    }
    const double start = search_clock(); // the budget runs from here, after the allocation
    for (int h = 0; h < threads; ++h)
        search_init(searchers[h], game.variant, tables + size_t(h) * TABLE_SLOTS, cancel,
                    options.use_clock ? start + LEVELS[level].seconds : INFINITY);
    const int best = with_variant(game.variant, [&](auto v) {
        return choose_in<decltype(v)::value>(game, moves, count, level, seed, searchers, threads,
                                             options, trace);
    });
    if (trace != nullptr) {
        trace->choice = best;
        for (int h = 0; h < threads; ++h) {
            trace->nodes += searchers[h].nodes;
            if (searchers[h].aborted_at != 0 && trace->aborted_at == 0)
                trace->aborted_at = searchers[h].aborted_at;
        }
        trace->threads = threads;
        trace->seconds = search_clock() - called;
    }
    std::free(tables);
    std::free(searchers);
    return best;
}

int choose_move_traced(const Game& game, int level, uint64_t seed, const int* cancel,
                       bool use_clock, int max_depth, SearchTrace* trace) {
    const ChooseOptions options = {use_clock, max_depth, 1, false};
    return choose_move_with(game, level, seed, cancel, options, trace);
}

int choose_move(const Game& game, int level, uint64_t seed, const int* cancel) {
    const ChooseOptions options = {true, 0, 0, true};
    return choose_move_with(game, level, seed, cancel, options, nullptr);
}
