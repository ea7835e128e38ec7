// The AVX2 code of the search: an eight-lane copy of the C library's expf, the kernels that
// value eight leaves a vector, the depth-1 node that lists its replies a throw a vector, and
// the nodes of depth 2 and 3 of the two-thread search (the count's, and the value search's of
// depth 2 in two steps), which make their children a throw a vector.
// Every function carries its own target attribute instead of the file being built with
// -mavx2: shared inline code compiled here then stays plain, and nothing runs the vector code
// unless the CPU check below found AVX2 and FMA.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ai/float_order.h"
#include "ai/leaves.h"

#ifdef PELLANI_SEARCH_AVX2
#include <immintrin.h>
#endif

namespace search_detail {

#ifdef PELLANI_SEARCH_AVX2

// ---- The exponential, eight lanes at a time -----------------------------------------------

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

// Compares the eight-lane exponential with expf on `filled` lanes of xs, the rest zero.
__attribute__((target("avx2,fma"))) bool exp8_lanes_agree(const float* xs, int filled) {
    __m256 e;
    if (!exp8(_mm256_loadu_ps(xs), e)) return true; // the search takes the library's path here
    alignas(32) float es[LANES];
    _mm256_store_ps(es, e);
    return lanes_equal_expf(xs, es, filled);
}

bool exp8_agrees(float from, float to, uint32_t step) {
    return every_float_group<LANES>(from, to, step, exp8_lanes_agree);
}

bool cpu_has_avx2_fma() {
    __builtin_cpu_init(); // static initialisers may run before the library's own
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// The parts of AVX-512 that the sixteen-lane kernel uses (the system keeps their registers),
// and BMI2 for its bit spreading.
bool cpu_has_avx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("bmi2");
}

const bool HAVE_AVX2 = cpu_has_avx2_fma();
const bool HAVE_AVX512 = HAVE_AVX2 && cpu_has_avx512();
const int WIDEST = HAVE_AVX512 ? LEAF_AVX512 : HAVE_AVX2 ? LEAF_AVX2 : LEAF_PORTABLE;
// A sample across the evaluation's range and beyond; any difference keeps the library's expf.
const bool EXP8_AGREES = HAVE_AVX2 && exp8_agrees(-100.0f, 100.0f, 1u << 17);
const bool EXP16_AGREES = HAVE_AVX512 && exp16_agrees(-100.0f, 100.0f, 1u << 17);

// The AVX-512 path values single leaves with the AVX2 kernels, so it needs both to agree.
bool exp_agrees_on(int path) {
    return path == LEAF_AVX512 ? EXP16_AGREES && EXP8_AGREES : path == LEAF_AVX2 && EXP8_AGREES;
}

int leaf_path = WIDEST;                // the widest path by default
bool wide_exp = exp_agrees_on(WIDEST); // expf in vectors on the vector paths

// The same with AVX2, chosen at run time: a square's term is picked rather than multiplied,
// w where only the valued side stands, -w where only its rival does, a zero otherwise.
__attribute__((target("avx2,fma"), always_inline)) inline __m256i load8(const int32_t* a) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(a));
}

// A square's term from the signs of `differ` and `other`, where the caller has moved the
// square's bits: w where only the valued side stands (differ set, other clear), -w where only
// its rival does, a zero where neither or both do (x + 0 is x for every sum the evaluation
// reaches). Two blends, one for the sign and one for the zero; `zero` comes in hidden from the
// compiler, which would otherwise turn the blend with a zero into a compare and a mask, one
// instruction more. The callers move the next square's bits up by doubling: an addition that
// any vector unit takes, where a shift would wait for the two units that shift.
__attribute__((target("avx2,fma"), always_inline)) inline __m256
square_term(__m256i differ, __m256i other, __m256 w, __m256 zero) {
    const __m256 signed_w =
        _mm256_blendv_ps(w, _mm256_xor_ps(w, _mm256_set1_ps(-0.0f)), _mm256_castsi256_ps(other));
    return _mm256_blendv_ps(zero, signed_w, _mm256_castsi256_ps(differ));
}

// Values for the node's side s of eight leaves given from s's point of view (see Leaves).
template <int V>
__attribute__((target("avx2,fma"), always_inline)) inline __m256
value8(__m256i own, __m256i opp, __m256i wait, __m256i home, __m256i flip, const float* w,
       float throw_term) {
    constexpr int L = Board<V>::L;
    const __m256i sign = _mm256_set1_epi32(int32_t(0x80000000u));
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 zero = _mm256_setzero_ps();
    asm("" : "+x"(zero)); // see square_term
    wait = _mm256_sub_epi32(_mm256_xor_si256(wait, flip), flip);
    home = _mm256_sub_epi32(_mm256_xor_si256(home, flip), flip);
    // Square 1's bits at the sign (square i is bit L - i).
    __m256i differ = _mm256_slli_epi32(_mm256_xor_si256(own, opp), 32 - L);
    __m256i other = _mm256_slli_epi32(_mm256_blendv_epi8(opp, own, flip), 32 - L);
    __m256 x = _mm256_set1_ps(throw_term);
    x = _mm256_add_ps(x, _mm256_mul_ps(_mm256_cvtepi32_ps(wait), _mm256_set1_ps(w[0])));
#pragma GCC unroll 16
    for (int i = 1; i <= L; ++i) {
        x = _mm256_add_ps(x, square_term(differ, other, _mm256_set1_ps(w[i]), zero));
        differ = _mm256_add_epi32(differ, differ);
        other = _mm256_add_epi32(other, other);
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
    __m256 zero = _mm256_setzero_ps();
    asm("" : "+x"(zero)); // see square_term
    __m256i differ[N], other[N];
    __m256 x[N];
    const __m256 w0 = _mm256_set1_ps(w[0]);
    for (int q = 0; q < N; ++q) {
        const __m256i wq = _mm256_sub_epi32(_mm256_xor_si256(wait[q], flip[q]), flip[q]);
        differ[q] = _mm256_xor_si256(own[q], opp[q]);
        other[q] = _mm256_blendv_epi8(opp[q], own[q], flip[q]);
        x[q] = _mm256_add_ps(_mm256_set1_ps(throw_term), _mm256_mul_ps(_mm256_cvtepi32_ps(wq), w0));
    }
    for (int q = 0; q < N; ++q) { // square 1's bits at the sign (square i is bit L - i)
        differ[q] = _mm256_slli_epi32(differ[q], 32 - L);
        other[q] = _mm256_slli_epi32(other[q], 32 - L);
    }
#pragma GCC unroll 16
    for (int i = 1; i <= L; ++i) {
        const __m256 wi = _mm256_set1_ps(w[i]);
        for (int q = 0; q < N; ++q) {
            x[q] = _mm256_add_ps(x[q], square_term(differ[q], other[q], wi, zero));
            differ[q] = _mm256_add_epi32(differ[q], differ[q]);
            other[q] = _mm256_add_epi32(other[q], other[q]);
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

// Side s's pieces a lane each: lane i holds the i-th lowest piece bit (or, with
// LOWEST_SQUARE_FIRST, the i-th highest), from lane 1 when lane 0 enters a waiting piece, and
// lane 7 none (the pass). Built in registers: a vector load of freshly stored lanes would wait
// for the stores. `pieces` marks the lanes with a piece, `enter` the entering one; the rest
// is the node broadcast: s's bits, the rival's, the rival's as s's squares see them, and the
// squares s cannot land on.
struct PieceLanes {
    __m256i F, pieces, enter;
    __m256i own, opp, seen, stop;
};

template <int V, bool LOWEST_SQUARE_FIRST>
__attribute__((target("avx2,fma"), always_inline)) inline PieceLanes piece_lanes(const Pos& p,
                                                                                 int s) {
    using M = Masks<V>;
    const uint32_t own = p.m[s], opp = p.m[1 - s];
    const uint32_t seen = rival_view<V>(opp);
    const bool waiting = p.wait[s] != 0;
    uint32_t m = own, bits[LANES - 1];
    for (int i = 0; i < LANES - 1; ++i) {
        if constexpr (LOWEST_SQUARE_FIRST) {
            bits[i] = m == 0 ? 0 : 0x80000000u >> __builtin_clz(m);
            m ^= bits[i];
        } else {
            bits[i] = m & -m;
            m &= m - 1;
        }
    }
    const int lanes = __builtin_popcount(own) + (waiting ? 1 : 0);
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    PieceLanes l;
    l.F = waiting ? _mm256_setr_epi32(0, int32_t(bits[0]), int32_t(bits[1]), int32_t(bits[2]),
                                      int32_t(bits[3]), int32_t(bits[4]), int32_t(bits[5]), 0)
                  : _mm256_setr_epi32(int32_t(bits[0]), int32_t(bits[1]), int32_t(bits[2]),
                                      int32_t(bits[3]), int32_t(bits[4]), int32_t(bits[5]),
                                      int32_t(bits[6]), 0);
    l.pieces = _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes), index);
    l.enter = waiting ? _mm256_cmpeq_epi32(index, _mm256_setzero_si256()) : _mm256_setzero_si256();
    l.own = _mm256_set1_epi32(int32_t(own));
    l.opp = _mm256_set1_epi32(int32_t(opp));
    l.seen = _mm256_set1_epi32(int32_t(seen));
    l.stop = _mm256_set1_epi32(int32_t(own | (seen & M::SAFE)));
    return l;
}

// Throw t's move of each lane's piece (see PieceLanes): the bit it lands on (0 for home),
// whether it goes home, whether the move is legal, -1 where it takes a rival piece, and the
// two sides' bits after it.
struct MoveLanes {
    __m256i to, goes_home, legal, took, own, opp;
};

template <int V>
__attribute__((target("avx2,fma"), always_inline)) inline MoveLanes move_lanes(const PieceLanes& l,
                                                                               int t) {
    using B = Board<V>;
    const __m256i zero = _mm256_setzero_si256();
    MoveLanes m;
    m.to = _mm256_blendv_epi8(_mm256_srli_epi32(l.F, t), _mm256_set1_epi32(int32_t(B::bit(t))),
                              l.enter);
    m.goes_home = _mm256_cmpeq_epi32(l.F, _mm256_set1_epi32(1 << (t - 1)));
    const __m256i lands = _mm256_andnot_si256(
        _mm256_or_si256(_mm256_cmpeq_epi32(m.to, zero),
                        _mm256_cmpgt_epi32(_mm256_and_si256(m.to, l.stop), zero)),
        l.pieces);
    m.legal = _mm256_or_si256(lands, _mm256_and_si256(m.goes_home, l.pieces));
    const __m256i taken = _mm256_and_si256(m.to, l.seen);
    m.took = _mm256_cmpgt_epi32(taken, zero);
    m.own = _mm256_xor_si256(l.own, _mm256_xor_si256(l.F, m.to));
    m.opp = _mm256_andnot_si256(rival_view8<V>(taken), l.opp);
    return m;
}

// expand_leaves with AVX2: one vector per throw, a lane per piece of s (entering first when a
// piece waits) and lane 7 for the position as it stands, valued for the rival: the pass. An
// illegal move's lane is computed and then ignored.
template <int V>
__attribute__((target("avx2,fma"), always_inline)) inline float leaves_value(Search& S,
                                                                             const Pos& p, int s) {
    using B = Board<V>;
    using M = Masks<V>;
    const int r = 1 - s;
    const PieceLanes lanes = piece_lanes<V, false>(p, s);
    const __m256i enter = lanes.enter;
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
        const MoveLanes mv = move_lanes<V>(lanes, t);
        const __m256i to = mv.to, goes_home = mv.goes_home, legal = mv.legal, took = mv.took;
        own2[q] = mv.own;
        opp2[q] = mv.opp;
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

template <int V>
__attribute__((target("avx2,fma"))) float expand_leaves_avx2(Search& S, const Pos& p, int s) {
    return leaves_value<V>(S, p, s);
}

// ---- The count at depth 2 -----------------------------------------------------------------

// The bits set in each 16-bit half of each lane, in that half: a table of nibbles gives each
// byte's count, and the bytes are summed in pairs.
__attribute__((target("avx2,fma"), always_inline)) inline __m256i half_counts(__m256i x) {
    const __m256i nibbles = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1,
                                             1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low4 = _mm256_set1_epi8(0x0f);
    const __m256i bytes = _mm256_add_epi8(
        _mm256_shuffle_epi8(nibbles, _mm256_and_si256(x, low4)),
        _mm256_shuffle_epi8(nibbles, _mm256_and_si256(_mm256_srli_epi16(x, 4), low4)));
    return _mm256_maddubs_epi16(bytes, _mm256_set1_epi8(1));
}

// leaf_count for eight positions at once, lane by lane, from the path bits of the side to
// throw and of its rival; `waiting` is -1 where that side has a piece waiting, `last` where
// one more piece home wins it the game.
template <int V>
__attribute__((target("avx2,fma"), always_inline)) inline __m256i
leaf_count8(__m256i own, __m256i opp, __m256i waiting, __m256i last) {
    using B = Board<V>;
    using M = Masks<V>;
    const __m256i blocked =
        _mm256_or_si256(own, _mm256_and_si256(rival_view8<V>(opp), _mm256_set1_epi32(M::SAFE)));
    // Throws 1 and 2 in one lane's halves, 3 and 4 in another's: landing bits are below bit 16.
    static_assert(B::L <= 16, "a throw's landing squares fit in sixteen bits");
    const __m256i land1 = _mm256_andnot_si256(blocked, _mm256_srli_epi32(own, 1));
    const __m256i land2 = _mm256_andnot_si256(blocked, _mm256_srli_epi32(own, 2));
    const __m256i land3 = _mm256_andnot_si256(blocked, _mm256_srli_epi32(own, 3));
    const __m256i land4 = _mm256_andnot_si256(blocked, _mm256_srli_epi32(own, 4));
    const __m256i counted[2] = {half_counts(_mm256_or_si256(land1, _mm256_slli_epi32(land2, 16))),
                                half_counts(_mm256_or_si256(land3, _mm256_slli_epi32(land4, 16)))};
    // Entering with throw t: a piece waits and square t is free; going home: a piece on bit
    // t - 1. Each as a one in the throw's half: throws 1 and 2, then 3 and 4.
    constexpr int L = B::L;
    const __m256i bit0 = _mm256_set1_epi32(1), bit16 = _mm256_set1_epi32(0x10000);
    const __m256i free = _mm256_xor_si256(own, _mm256_set1_epi32(-1));
    const __m256i enters[2] = {
        _mm256_and_si256(waiting,
                         _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(free, L - 1), bit0),
                                         _mm256_and_si256(_mm256_slli_epi32(free, 18 - L), bit16))),
        _mm256_and_si256(
            waiting, _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(free, L - 3), bit0),
                                     _mm256_and_si256(_mm256_slli_epi32(free, 20 - L), bit16)))};
    const __m256i home[2] = {_mm256_or_si256(_mm256_and_si256(own, bit0),
                                             _mm256_and_si256(_mm256_slli_epi32(own, 15), bit16)),
                             _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(own, 2), bit0),
                                             _mm256_and_si256(_mm256_slli_epi32(own, 13), bit16))};
    // A throw gives its moves, or the pass when it has none; a move that wins is no leaf, and
    // its throw gives no pass either: so max(moves, 1), or the other moves when one wins.
    const __m256i ones = _mm256_set1_epi32(0x00010001);
    __m256i sum = _mm256_setzero_si256();
    for (int h = 0; h < 2; ++h) {
        const __m256i moves = _mm256_add_epi16(_mm256_add_epi16(counted[h], enters[h]),
                                               _mm256_andnot_si256(last, home[h]));
        const __m256i least = _mm256_sub_epi16(ones, _mm256_and_si256(home[h], last));
        sum = _mm256_add_epi16(sum, _mm256_max_epu16(moves, least));
    }
    const __m256i leaves =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_and_si256(sum, _mm256_set1_epi32(0xffff)),
                                          _mm256_srli_epi32(sum, 16)),
                         bit0);
    return leaves;
}

// The top 32 bits of key * GOLDEN modulo 2^64 for eight keys below 2^64 given as halves:
// lo * GOLDEN's low half in full, the cross products' low halves.
__attribute__((target("avx2,fma"), always_inline)) inline __m256i hash_high8(__m256i lo,
                                                                             __m256i hi) {
    const __m256i g_lo = _mm256_set1_epi32(int32_t(uint32_t(GOLDEN)));
    const __m256i g_hi = _mm256_set1_epi32(int32_t(uint32_t(GOLDEN >> 32)));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(lo, g_lo), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(lo, 32), g_lo);
    const __m256i carried = _mm256_blend_epi32(even, odd, 0xaa);
    return _mm256_add_epi32(
        carried, _mm256_add_epi32(_mm256_mullo_epi32(lo, g_hi), _mm256_mullo_epi32(hi, g_lo)));
}

// The lanes whose bits are set.
__attribute__((target("avx2,fma"), always_inline)) inline __m256i legal_lanes(int bits) {
    return _mm256_cmpgt_epi32(
        _mm256_and_si256(_mm256_set1_epi32(bits), _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
        _mm256_setzero_si256());
}

// For each mask of eight lanes, the lanes it holds in ascending order, a byte each.
constexpr std::array<uint64_t, 256> make_lane_lists() {
    std::array<uint64_t, 256> t = {};
    for (uint32_t mask = 0; mask < 256; ++mask) {
        int n = 0;
        for (uint32_t lane = 0; lane < 8; ++lane)
            if (mask & (1u << lane)) t[mask] |= uint64_t(lane) << (8 * n++);
    }
    return t;
}
constexpr std::array<uint64_t, 256> LANE_LISTS = make_lane_lists();

// The lanes a depth-2 node's children are probed in, into `order` (1 + 4 * LANES bytes);
// returns how many. The pass (lane 7) first, then each throw's moves that do not win, from the
// lowest square; with `pass_again`, the pass again for a throw with no move, as the scalar
// walk probes it (lane 7 of every throw is the pass). Each throw's lanes are written eight at
// a time from LANE_LISTS: a loop over them would be mispredicted at each throw's end.
inline int probe_order(const int* legal_bits, const int* win_bits, bool pass_again,
                       uint8_t* order) {
    constexpr int PASS = LANES - 1;
    order[0] = PASS;
    int n = 1;
    for (int q = 0; q < 4; ++q) {
        const uint32_t moves = uint32_t(legal_bits[q] & ~win_bits[q]);
        const uint32_t mask = pass_again && legal_bits[q] == 0 ? 1u << PASS : moves;
        const uint64_t lanes = LANE_LISTS[mask] + uint64_t(LANES * q) * 0x0101010101010101ull;
        std::memcpy(order + n, &lanes, sizeof lanes);
        n += __builtin_popcount(mask);
    }
    return n;
}

// One throw's children of a depth-2 node, a lane each (see child_lanes).
struct ThrowChildren {
    __m256i own, opp;       // the path bits of s and of its rival r
    __m256i wait_s, wait_r; // their piles
    __m256i home_s;         // s's pieces home (r's are the node's)
    __m256i again;          // -1 where the move lands on a rosette: s throws again
    __m256i key_lo, key_hi; // pos_key's halves
};

// The children of side s's node for each throw t, made a throw a vector as expand_leaves_avx2
// makes its leaves, but a lane per piece in the order the scalar list gives them (entering,
// then from the lowest square up) and lane 7 the pass. Calls f(t - 1, children) for each
// throw; legal_bits and win_bits get the lanes that are moves and those that win.
template <int V, class Each>
__attribute__((target("avx2,fma"), always_inline)) inline void
child_lanes(const Pos& p, int s, int* legal_bits, int* win_bits, Each& f) {
    using B = Board<V>;
    using M = Masks<V>;
    constexpr int L = B::L;
    static_assert(2 * L + 8 <= 40 && L + 6 < 32, "a key's halves as below");
    const int r = 1 - s;
    // The lowest square first, as the scalar list takes the moves.
    const PieceLanes lanes = piece_lanes<V, true>(p, s);
    const __m256i enter = lanes.enter;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wait_s8 = _mm256_set1_epi32(p.wait[s]);
    const __m256i wait_r8 = _mm256_set1_epi32(p.wait[r]);
    const __m256i home_s8 = _mm256_set1_epi32(p.home[s]);
    const __m256i rosette8 = _mm256_set1_epi32(int32_t(M::ROSETTE));
    // The key's side field: the side of the node for a rosette, else the rival.
    const __m256i side_again = _mm256_set1_epi32(int32_t(uint32_t(s + 1) << (2 * L + 6 - 32)));
    const __m256i side_other = _mm256_set1_epi32(int32_t(uint32_t(r + 1) << (2 * L + 6 - 32)));
    const bool last_home = p.home[s] + 1 == B::PIECES;
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
        const int t = q + 1;
        const MoveLanes mv = move_lanes<V>(lanes, t);
        const __m256i to = mv.to, goes_home = mv.goes_home, legal = mv.legal, took = mv.took;
        ThrowChildren c;
        c.own = mv.own;
        c.opp = mv.opp;
        c.wait_s = _mm256_add_epi32(wait_s8, enter);
        c.wait_r = _mm256_sub_epi32(wait_r8, took);
        c.home_s = _mm256_sub_epi32(home_s8, goes_home);
        c.again = _mm256_cmpgt_epi32(_mm256_and_si256(to, rosette8), zero);
        legal_bits[q] = _mm256_movemask_ps(_mm256_castsi256_ps(legal));
        win_bits[q] =
            last_home ? _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(goes_home, legal)))
                      : 0;
        // The key (pos_key): side 0's bits and pile above side 1's, the side to throw on top.
        const __m256i m0 = s == 0 ? c.own : c.opp, m1 = s == 0 ? c.opp : c.own;
        const __m256i w0 = s == 0 ? c.wait_s : c.wait_r, w1 = s == 0 ? c.wait_r : c.wait_s;
        c.key_lo = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi32(m1, 3), w1),
            _mm256_or_si256(_mm256_slli_epi32(w0, L + 3), _mm256_slli_epi32(m0, L + 6)));
        c.key_hi = _mm256_or_si256(_mm256_srli_epi32(m0, 32 - (L + 6)),
                                   _mm256_blendv_epi8(side_other, side_again, c.again));
        f(q, c);
    }
}

// The count's part of count_depth_two_avx2 for each throw: the count word's slot, the key and
// the leaf count of each child.
template <int V> struct CountLanes {
    alignas(32) uint32_t slot[4 * LANES], key_lo[4 * LANES], key_hi[4 * LANES], below[4 * LANES];
    __m256i rival_last, pieces_less_one;

    __attribute__((target("avx2,fma"), always_inline)) inline void
    operator()(int q, const ThrowChildren& c) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(key_lo + 8 * q), c.key_lo);
        _mm256_store_si256(reinterpret_cast<__m256i*>(key_hi + 8 * q), c.key_hi);
        _mm256_store_si256(reinterpret_cast<__m256i*>(slot + 8 * q),
                           _mm256_srli_epi32(hash_high8(c.key_lo, c.key_hi), 32 - TABLE_BITS));
        // The child as the side to throw there sees it.
        const __m256i zero = _mm256_setzero_si256();
        const __m256i c_own = _mm256_blendv_epi8(c.opp, c.own, c.again);
        const __m256i c_opp = _mm256_blendv_epi8(c.own, c.opp, c.again);
        const __m256i c_waiting = _mm256_xor_si256(
            _mm256_cmpeq_epi32(_mm256_blendv_epi8(c.wait_r, c.wait_s, c.again), zero),
            _mm256_set1_epi32(-1));
        const __m256i c_last =
            _mm256_blendv_epi8(rival_last, _mm256_cmpeq_epi32(c.home_s, pieces_less_one), c.again);
        _mm256_store_si256(reinterpret_cast<__m256i*>(below + 8 * q),
                           leaf_count8<V>(c_own, c_opp, c_waiting, c_last));
    }
};

// count_children at depth 2 on the vector paths: each child's key, count word and leaf count
// from child_lanes, then the probes in the scalar walk's order.
template <int V>
__attribute__((target("avx2,fma"))) void count_depth_two_avx2(Search& S, const Pos& p, int s) {
    using B = Board<V>;
    const int r = 1 - s;
    CountLanes<V> k;
    k.rival_last = p.home[r] + 1 == B::PIECES ? _mm256_set1_epi32(-1) : _mm256_setzero_si256();
    k.pieces_less_one = _mm256_set1_epi32(B::PIECES - 1);
    int legal_bits[4], win_bits[4];
    child_lanes<V>(p, s, legal_bits, win_bits, k);

    // The probes in the scalar walk's order (for_each_probe).
    uint8_t order[1 + 4 * LANES];
    const int n = probe_order(legal_bits, win_bits, true, order);
    uint64_t* const words = S.count_words;
    for (int j = 0; j < n; ++j) __builtin_prefetch(words + k.slot[order[j]]);
    // Which probes find their word is as good as random: a branch on it would be mispredicted
    // once in three or four probes, so the count adds what it must either way and the word is
    // written back whether or not it was there.
    uint64_t nodes = S.nodes;
    for (int j = 0; j < n; ++j) {
        ++nodes;
        if ((nodes & CHECK_EVERY_MASK) == 0) {
            S.nodes = nodes;
            check_stop(S);
            if (S.aborted) {
                S.nodes += uint64_t(n - j - 1); // each child left still counts itself
                return;
            }
        }
        const int c = order[j];
        uint64_t* const at = words + k.slot[c];
        const uint64_t tag =
            uint64_t(k.key_hi[c] | 1u << (COUNT_DEPTH_SHIFT - 32)) << 32 | k.key_lo[c];
        const uint64_t missed = *at != tag;
        nodes += uint64_t(k.below[c]) & (0 - missed);
        *at = tag;
    }
    S.nodes = nodes;
}

// The count's node of depth 3 on the vector paths (count_children at depth 3): its children of
// depth 2 made as count_depth_two_avx2 makes its own, each child's word probed in the scalar
// walk's order, and the count of those not found taken on by count_depth_two_avx2.
struct CountThreeLanes {
    alignas(32) uint32_t slot[4 * LANES], key_lo[4 * LANES], key_hi[4 * LANES];
    alignas(32) uint32_t own[4 * LANES], opp[4 * LANES], wait_s[4 * LANES], wait_r[4 * LANES],
        home_s[4 * LANES];
    int again_bits[4];

    __attribute__((target("avx2,fma"), always_inline)) inline void
    operator()(int q, const ThrowChildren& c) {
        const int j = LANES * q;
        store8(key_lo + j, c.key_lo);
        store8(key_hi + j, c.key_hi);
        store8(slot + j, _mm256_srli_epi32(hash_high8(c.key_lo, c.key_hi), 32 - TABLE_BITS));
        store8(own + j, c.own);
        store8(opp + j, c.opp);
        store8(wait_s + j, c.wait_s);
        store8(wait_r + j, c.wait_r);
        store8(home_s + j, c.home_s);
        again_bits[q] = _mm256_movemask_ps(_mm256_castsi256_ps(c.again));
    }
    __attribute__((target("avx2,fma"), always_inline)) static inline void store8(uint32_t* at,
                                                                                 __m256i x) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), x);
    }
};

template <int V>
__attribute__((target("avx2,fma"))) void count_depth_three_avx2(Search& S, const Pos& p, int s) {
    const int r = 1 - s;
    CountThreeLanes k;
    int legal_bits[4], win_bits[4];
    child_lanes<V>(p, s, legal_bits, win_bits, k);
    uint8_t order[1 + 4 * LANES];
    const int n = probe_order(legal_bits, win_bits, true, order);
    uint64_t* const words = S.count_words;
    for (int j = 0; j < n; ++j) __builtin_prefetch(words + k.slot[order[j]]);
    for (int j = 0; j < n; ++j) {
        // count_node at depth 2.
        const uint64_t nodes = ++S.nodes;
        if ((nodes & CHECK_EVERY_MASK) == 0) check_stop(S);
        if (S.aborted) continue; // each child left still counts itself
        const int c = order[j];
        uint64_t* const at = words + k.slot[c];
        const uint64_t tag =
            uint64_t(k.key_hi[c] | 2u << (COUNT_DEPTH_SHIFT - 32)) << 32 | k.key_lo[c];
        if (*at == tag) continue;
        const int side = (k.again_bits[c / LANES] >> (c % LANES)) & 1 ? s : r;
        const Pos q = pos_of_sides(s, k.own[c], k.opp[c], int(k.wait_s[c]), int(k.wait_r[c]),
                                   int(k.home_s[c]), p.home[r]);
        count_depth_two_avx2<V>(S, q, side);
        if (!S.aborted) *at = tag;
    }
}

// The value search's part of child_lanes for each throw: where each child's word of depth 1
// is in the shared table and the tag it has there (shared_slot in search.cpp), and the child
// itself, to be valued if it is not found.
struct ValueLanes {
    DepthTwo& two;
    __m128i slot_shift, high_shift; // 40 - bits, bits - 8: the slot from the 40-bit hash
    __m256i check_mask, tag_high;   // the hash's rest; the stamp and depth 1

    __attribute__((target("avx2,fma"), always_inline)) inline void
    operator()(int q, const ThrowChildren& c) {
        const int j = LANES * q;
        // The hash: key * GOLDEN modulo 2^40, its low word and the byte above.
        const __m256i low =
            _mm256_mullo_epi32(c.key_lo, _mm256_set1_epi32(int32_t(uint32_t(GOLDEN))));
        const __m256i high =
            _mm256_and_si256(hash_high8(c.key_lo, c.key_hi), _mm256_set1_epi32(0xff));
        store8(two.slot + j, _mm256_or_si256(_mm256_sll_epi32(high, high_shift),
                                             _mm256_srl_epi32(low, slot_shift)));
        store8(two.tag + j, _mm256_or_si256(tag_high, _mm256_and_si256(low, check_mask)));
        store8(two.own + j, c.own);
        store8(two.opp + j, c.opp);
        store8(two.wait_s + j, c.wait_s);
        store8(two.wait_r + j, c.wait_r);
        store8(two.home_s + j, c.home_s);
        two.again_bits[q] = _mm256_movemask_ps(_mm256_castsi256_ps(c.again));
    }
    __attribute__((target("avx2,fma"), always_inline)) static inline void store8(uint32_t* at,
                                                                                 __m256i x) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), x);
    }
};

template <int V>
__attribute__((target("avx2,fma"))) void value_two_start(const Search& S, const Pos& p, int s,
                                                         DepthTwo& two) {
    constexpr int HASH_BITS = 40;
    const int bits = S.shared_bits;
    ValueLanes k{two, _mm_cvtsi32_si128(HASH_BITS - bits), _mm_cvtsi32_si128(bits - 8),
                 _mm256_set1_epi32(int32_t((uint32_t(1) << (HASH_BITS - bits)) - 1)),
                 _mm256_set1_epi32(int32_t(S.shared_stamp << 26 | uint32_t(1) << 22))};
    two.p = p;
    two.s = s;
    child_lanes<V>(p, s, two.legal_bits, two.win_bits, k);
    // The probes: the pass once, then every move that does not win.
    const int n = probe_order(two.legal_bits, two.win_bits, false, two.probe);
    two.probes = n;
    for (int j = 0; j < n; ++j) __builtin_prefetch(S.shared + two.slot[two.probe[j]]);
}

template <int V>
__attribute__((target("avx2,fma"))) float value_two_finish(Search& S, DepthTwo& two) {
    const int s = two.s, r = 1 - s, n = two.probes;
    const uint64_t before = S.nodes;
    S.nodes += uint64_t(n);
    if ((before >> 10) != (S.nodes >> 10)) check_stop(S);
    if (S.aborted) return 0.0f;
    // Found or not is as good as random: the words are read without a branch on it, and those
    // not found listed.
    uint64_t* const words = S.shared;
    alignas(32) float value[4 * LANES]; // the lanes not read are masked off below
    for (int q = 0; q < 4; ++q) _mm256_store_ps(value + LANES * q, _mm256_setzero_ps());
    uint8_t open[MAX_CHILDREN + 1];
    int opened = 0;
    for (int j = 0; j < n; ++j) {
        const int c = two.probe[j];
        const uint64_t word = __atomic_load_n(words + two.slot[c], __ATOMIC_RELAXED);
        const uint32_t low = uint32_t(word);
        std::memcpy(&value[c], &low, sizeof low);
        open[opened] = uint8_t(c);
        opened += uint32_t(word >> 32) != two.tag[c];
    }
    for (int j = 0; j < opened; ++j) {
        const int c = open[j];
        const int side = (two.again_bits[c / LANES] >> (c % LANES)) & 1 ? s : r;
        const Pos q = pos_of_sides(s, two.own[c], two.opp[c], int(two.wait_s[c]),
                                   int(two.wait_r[c]), int(two.home_s[c]), two.p.home[r]);
        const float v = leaves_value<V>(S, q, side);
        value[c] = v;
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        __atomic_store_n(words + two.slot[c], uint64_t(two.tag[c]) << 32 | bits, __ATOMIC_RELAXED);
    }

    // The node's value as expand_nodes takes it: a move that throws again keeps the child's
    // value, any other takes 1 - it, a winning move is worth 1; each throw takes the largest
    // (exact in any order), or the pass's when it has no move.
    const float pass = value[DepthTwo::PASS];
    const __m256 one = _mm256_set1_ps(1.0f);
    float total = 0.0f;
    total = total + (1.0f - pass) * THROW_ODDS[0];
    for (int q = 0; q < 4; ++q) {
        float c = 1.0f - pass;
        if (two.legal_bits[q] != 0) {
            const __m256 child = _mm256_load_ps(value + LANES * q);
            __m256 v = _mm256_blendv_ps(_mm256_sub_ps(one, child), child,
                                        _mm256_castsi256_ps(legal_lanes(two.again_bits[q])));
            v = _mm256_blendv_ps(v, one, _mm256_castsi256_ps(legal_lanes(two.win_bits[q])));
            __m256 m = _mm256_blendv_ps(_mm256_set1_ps(-1.0f), v,
                                        _mm256_castsi256_ps(legal_lanes(two.legal_bits[q])));
            m = _mm256_max_ps(m, _mm256_permute2f128_ps(m, m, 1));
            m = _mm256_max_ps(m, _mm256_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
            m = _mm256_max_ps(m, _mm256_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
            c = _mm256_cvtss_f32(m);
        }
        total = total + c * THROW_ODDS[q + 1];
    }
    return total;
}

template void count_depth_two_avx2<VARIANT_ROYAL>(Search&, const Pos&, int);
template void count_depth_two_avx2<VARIANT_MASTERS>(Search&, const Pos&, int);
template void count_depth_two_avx2<VARIANT_TWENTY>(Search&, const Pos&, int);
template void count_depth_three_avx2<VARIANT_ROYAL>(Search&, const Pos&, int);
template void count_depth_three_avx2<VARIANT_MASTERS>(Search&, const Pos&, int);
template void count_depth_three_avx2<VARIANT_TWENTY>(Search&, const Pos&, int);
template void value_two_start<VARIANT_ROYAL>(const Search&, const Pos&, int, DepthTwo&);
template float value_two_finish<VARIANT_ROYAL>(Search&, DepthTwo&);
template void value_two_start<VARIANT_MASTERS>(const Search&, const Pos&, int, DepthTwo&);
template float value_two_finish<VARIANT_MASTERS>(Search&, DepthTwo&);
template void value_two_start<VARIANT_TWENTY>(const Search&, const Pos&, int, DepthTwo&);
template float value_two_finish<VARIANT_TWENTY>(Search&, DepthTwo&);
template void leaf_values_avx2<VARIANT_ROYAL>(Leaves&, const float*, float);
template void leaf_values_avx2<VARIANT_MASTERS>(Leaves&, const float*, float);
template void leaf_values_avx2<VARIANT_TWENTY>(Leaves&, const float*, float);
template float expand_leaves_avx2<VARIANT_ROYAL>(Search&, const Pos&, int);
template float expand_leaves_avx2<VARIANT_MASTERS>(Search&, const Pos&, int);
template float expand_leaves_avx2<VARIANT_TWENTY>(Search&, const Pos&, int);

#else

#ifdef PELLANI_SEARCH_SIMD128
// A sample across the evaluation's range and beyond, as on x86.
const bool EXP4_AGREES = exp4_agrees(-100.0f, 100.0f, 1u << 17);
const int WIDEST = LEAF_SIMD128;
#else
const bool HAVE_AVX2 = false;
const bool HAVE_AVX512 = false;
const bool EXP4_AGREES = false;
const int WIDEST = LEAF_PORTABLE;
#endif
int leaf_path = WIDEST;

bool exp8_agrees(float, float, uint32_t) {
    return false;
}

bool exp_agrees_on(int path) {
    return path == LEAF_SIMD128 && EXP4_AGREES;
}

bool wide_exp = exp_agrees_on(WIDEST);

bool exp16_agrees(float, float, uint32_t) {
    return false;
}

template <int V> void leaf_values_avx2(Leaves& b, const float* w, float throw_term) {
    leaf_values<V>(b, w, throw_term);
}

#endif

} // namespace search_detail

using namespace search_detail;

LeafPath search_leaf_path(LeafPath want) {
    leaf_path = want < WIDEST ? want : WIDEST;
    // SIMD128 is narrower than AVX2 but only WebAssembly has it.
    if (leaf_path == LEAF_SIMD128 && WIDEST != LEAF_SIMD128) leaf_path = LEAF_PORTABLE;
    wide_exp = exp_agrees_on(leaf_path);
    return LeafPath(leaf_path);
}

bool search_wide_exp_agrees(float from, float to, uint32_t step) {
#ifdef PELLANI_SEARCH_SIMD128
    return exp4_agrees(from, to, step);
#else
    return HAVE_AVX2 && exp8_agrees(from, to, step) &&
           (!HAVE_AVX512 || exp16_agrees(from, to, step));
#endif
}
