// The depth-1 node of leaves_avx2.cpp with AVX-512: sixteen lanes a vector, two throws in
// each, so a node takes two vectors instead of four. A square's term is looked up rather than
// picked: each lane's square bits are spread into pairs ("valued side there", "rival there"),
// and one permute per square reads the term from a small table of the weights. The sums are
// added in the plain order, so the values are the same bits as on the other paths.
//
// Every function carries its own target attribute, as in the AVX2 file, and nothing runs it
// unless the CPU check found AVX-512.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ai/float_order.h"
#include "ai/leaves.h"

#ifdef PELLANI_SEARCH_AVX2
// GCC 12's AVX-512 header fills unused result lanes from deliberately undefined values and
// then warns about them where its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace search_detail {

#ifdef PELLANI_SEARCH_AVX2

// A permute takes its index from the low four bits of a lane, which after one shift hold the
// pairs of two squares: squares share a shift two by two, square i reading the low pair where
// L - i is even and the high pair where it is odd.
void leaf_terms_fill(Search& S) {
    for (int i = 1; i <= S.L; ++i) {
        const float w = S.weights[i];
        for (int j = 0; j < 16; ++j) {
            // bit 0: the valued side there; bit 1: its rival
            const int code = (S.L - i) % 2 == 0 ? j & 3 : j >> 2;
            S.leaf_terms[i][j] = code == 1 ? w : code == 2 ? -w : 0.0f;
        }
    }
}

// exp_half of the AVX2 file on eight lanes: the same steps in the same order, the table read
// by permutes of four registers instead of a gather.
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma"), always_inline)) inline __m512d
exp_oct(__m256 x8) {
    const __m512d xd = _mm512_cvtps_pd(x8);
    const __m512d inv = _mm512_castsi512_pd(_mm512_set1_epi64(int64_t(EXP_INV_LN2_32)));
    const __m512d shift = _mm512_castsi512_pd(_mm512_set1_epi64(int64_t(EXP_SHIFT)));
    __m512d kd = _mm512_fmadd_pd(inv, xd, shift);
    const __m512i ki = _mm512_castpd_si512(kd);
    kd = _mm512_sub_pd(kd, shift);
    const __m512d r = _mm512_fmsub_pd(inv, xd, kd);
    const __m512i* table = reinterpret_cast<const __m512i*>(EXP2_TABLE);
    const __m512i low =
        _mm512_permutex2var_epi64(_mm512_load_si512(table), ki, _mm512_load_si512(table + 1));
    const __m512i high =
        _mm512_permutex2var_epi64(_mm512_load_si512(table + 2), ki, _mm512_load_si512(table + 3));
    const __mmask8 upper = _mm512_test_epi64_mask(ki, _mm512_set1_epi64(16));
    const __m512i t =
        _mm512_add_epi64(_mm512_mask_blend_epi64(upper, low, high), _mm512_slli_epi64(ki, 47));
    const __m512d z = _mm512_fmadd_pd(r, _mm512_castsi512_pd(_mm512_set1_epi64(int64_t(EXP_C0))),
                                      _mm512_castsi512_pd(_mm512_set1_epi64(int64_t(EXP_C1))));
    const __m512d r2 = _mm512_mul_pd(r, r);
    __m512d y = _mm512_fmadd_pd(r, _mm512_castsi512_pd(_mm512_set1_epi64(int64_t(EXP_C2))),
                                _mm512_set1_pd(1.0));
    y = _mm512_fmadd_pd(z, r2, y);
    return _mm512_mul_pd(y, _mm512_castsi512_pd(t));
}

// expf of sixteen lanes, the library's own for every lane when one needs its slow path.
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma"), always_inline)) inline __m512
exp16(__m512 x) {
    const __m512i top =
        _mm512_and_si512(_mm512_srli_epi32(_mm512_castps_si512(x), 20), _mm512_set1_epi32(0x7ff));
    if (wide_exp && _mm512_cmpgt_epi32_mask(top, _mm512_set1_epi32(EXP_LARGE_TOP)) == 0) {
        const __m256 lo = _mm512_cvtpd_ps(exp_oct(_mm512_castps512_ps256(x)));
        const __m256 hi = _mm512_cvtpd_ps(exp_oct(_mm512_extractf32x8_ps(x, 1)));
        return _mm512_insertf32x8(_mm512_castps256_ps512(lo), hi, 1);
    }
    alignas(64) float xs[16];
    _mm512_store_ps(xs, x);
    for (float& f : xs) f = expf(f);
    return _mm512_load_ps(xs);
}

// Compares the sixteen-lane exponential with expf on `filled` lanes of xs, the rest zero.
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma"))) bool
exp16_lanes_agree(const float* xs, int filled) {
    const __m512 x = _mm512_load_ps(xs);
    const __m512i top =
        _mm512_and_si512(_mm512_srli_epi32(_mm512_castps_si512(x), 20), _mm512_set1_epi32(0x7ff));
    if (_mm512_cmpgt_epi32_mask(top, _mm512_set1_epi32(EXP_LARGE_TOP)) != 0)
        return true; // the search takes the library's path here
    const __m256 lo = _mm512_cvtpd_ps(exp_oct(_mm512_castps512_ps256(x)));
    const __m256 hi = _mm512_cvtpd_ps(exp_oct(_mm512_extractf32x8_ps(x, 1)));
    alignas(64) float es[16];
    _mm512_store_ps(es, _mm512_insertf32x8(_mm512_castps256_ps512(lo), hi, 1));
    return lanes_equal_expf(xs, es, filled);
}

bool exp16_agrees(float from, float to, uint32_t step) {
    return every_float_group<16>(from, to, step, exp16_lanes_agree);
}

// The rival's bits of the cells that landing bits stand on (rival_view, lane by lane).
template <int V>
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma"), always_inline)) inline __m512i
rival_view16(__m512i m) {
    using M = Masks<V>;
    if constexpr (M::MIRRORED) {
        const __m512i shared =
            _mm512_and_si512(m, _mm512_set1_epi32(int32_t(M::SHARED & ~M::MIRROR)));
        const __m512i far = _mm512_and_si512(m, _mm512_set1_epi32(M::MIRROR));
        __m512i r = _mm512_or_si512(shared, _mm512_and_si512(far, _mm512_set1_epi32(4)));
        r = _mm512_or_si512(r, _mm512_slli_epi32(_mm512_and_si512(far, _mm512_set1_epi32(1)), 4));
        r = _mm512_or_si512(r, _mm512_slli_epi32(_mm512_and_si512(far, _mm512_set1_epi32(2)), 2));
        r = _mm512_or_si512(r, _mm512_srli_epi32(_mm512_and_si512(far, _mm512_set1_epi32(8)), 2));
        return _mm512_or_si512(r,
                               _mm512_srli_epi32(_mm512_and_si512(far, _mm512_set1_epi32(16)), 4));
    } else {
        return _mm512_and_si512(m, _mm512_set1_epi32(int32_t(M::SHARED)));
    }
}

// Per-lane constants of the two vectors: vector q holds throw 2q + 1 in lanes 0..7 and throw
// 2q + 2 in lanes 8..15.
template <int V> struct Throws16 {
    using B = Board<V>;
    struct Row {
        int32_t shift[16];     // the throw
        int32_t enter_to[16];  // bit of the square an entering piece reaches
        int32_t enter_sq[16];  // the same bit spread (bit 2b for bit b)
        int32_t home_from[16]; // bit of the square from which the throw bears a piece off
    };
    static constexpr Row row(int q) {
        Row w = {};
        for (int l = 0; l < 16; ++l) {
            const int t = 2 * q + 1 + l / 8;
            w.shift[l] = t;
            w.enter_to[l] = int32_t(B::bit(t));
            w.enter_sq[l] = int32_t(B::bit(t) * B::bit(t));
            w.home_from[l] = 1 << (t - 1);
        }
        return w;
    }
    static constexpr Row ROWS[2] = {row(0), row(1)};
};

__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma"), always_inline)) inline __m512i
load16(const int32_t* a) {
    return _mm512_loadu_si512(a);
}

// A depth-1 node's replies in two vectors of sixteen lanes: in each half, a lane per piece of
// s (lowest bit first), then the entering piece when one waits, and lane 7 for the position as
// it stands, valued for the rival: the pass. An illegal move's lane is computed and then
// ignored. Each lane holds what the evaluation reads, from the point of view it is valued for.
struct Node16 {
    __m512i code[2];    // square bits in pairs: bit 2b the valued side, 2b + 1 its rival
    __m512i wait[2];    // waiting, valued side minus rival
    __m512i home[2];    // home, valued side minus rival
    __mmask16 flip[2];  // valued for the rival: the node takes 1 - v
    __mmask16 legal[2]; // the lanes that are moves
    __mmask16 wins[2];  // the moves that bear off the last piece
};

template <int V>
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma,bmi2"), always_inline)) inline void
list16(const Pos& p, int s, Node16& n) {
    using B = Board<V>;
    using M = Masks<V>;
    using T = Throws16<V>;
    const int r = 1 - s;
    const uint32_t own = p.m[s], opp = p.m[r];
    const uint32_t seen = rival_view<V>(opp);
    const bool waiting = p.wait[s] != 0;
    const int on_path = __builtin_popcount(own);
    const int lanes = on_path + (waiting ? 1 : 0);

    // Each piece's bit, and the same bit spread, packed into the lowest lanes, copied to both
    // halves.
    const __m512i pow2 =
        _mm512_setr_epi32(1 << 0, 1 << 1, 1 << 2, 1 << 3, 1 << 4, 1 << 5, 1 << 6, 1 << 7, 1 << 8,
                          1 << 9, 1 << 10, 1 << 11, 1 << 12, 1 << 13, 1 << 14, 1 << 15);
    const __m512i pow4 =
        _mm512_setr_epi32(1 << 0, 1 << 2, 1 << 4, 1 << 6, 1 << 8, 1 << 10, 1 << 12, 1 << 14,
                          1 << 16, 1 << 18, 1 << 20, 1 << 22, 1 << 24, 1 << 26, 1 << 28, 1 << 30);
    __m512i F = _mm512_maskz_compress_epi32(__mmask16(own), pow2);
    __m512i F2 = _mm512_maskz_compress_epi32(__mmask16(own), pow4);
    F = _mm512_shuffle_i64x2(F, F, _MM_SHUFFLE(1, 0, 1, 0));
    F2 = _mm512_shuffle_i64x2(F2, F2, _MM_SHUFFLE(1, 0, 1, 0));
    const __mmask16 half = __mmask16((1u << lanes) - 1);
    const __mmask16 pieces = __mmask16(half | half << 8);
    const __mmask16 enter = waiting ? __mmask16(0x101u << on_path) : __mmask16(0);

    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i seen16 = _mm512_set1_epi32(int32_t(seen));
    const __m512i stop16 = _mm512_set1_epi32(int32_t(own | (seen & M::SAFE)));
    const __m512i rosette16 = _mm512_set1_epi32(int32_t(M::ROSETTE));
    const __m512i wait16 = _mm512_set1_epi32(int(p.wait[s]) - int(p.wait[r]));
    const __m512i home16 = _mm512_set1_epi32(int(p.home[s]) - int(p.home[r]));
    const __m512i own_spread = _mm512_set1_epi32(int32_t(_pdep_u32(own, 0x55555555u)));
    const __m512i opp_spread = _mm512_set1_epi32(int32_t(_pdep_u32(opp, 0x55555555u)));
    const __m512i seen_spread = _mm512_set1_epi32(int32_t(_pdep_u32(seen, 0x55555555u)));
    const bool last_home = p.home[s] + 1 == B::PIECES;

#pragma GCC unroll 2
    for (int q = 0; q < 2; ++q) {
        const typename T::Row& w = T::ROWS[q];
        const __m512i shift = load16(w.shift);
        const __m512i to =
            _mm512_mask_mov_epi32(_mm512_srlv_epi32(F, shift), enter, load16(w.enter_to));
        const __m512i to_spread = _mm512_mask_mov_epi32(
            _mm512_srlv_epi32(F2, _mm512_add_epi32(shift, shift)), enter, load16(w.enter_sq));
        const __mmask16 goes_home = _mm512_mask_cmpeq_epi32_mask(pieces, F, load16(w.home_from));
        const __mmask16 lands =
            _mm512_mask_test_epi32_mask(pieces, to, to) & _mm512_testn_epi32_mask(to, stop16);
        n.legal[q] = lands | goes_home;
        n.wins[q] = last_home ? __mmask16(goes_home & n.legal[q]) : __mmask16(0);
        const __mmask16 took = _mm512_test_epi32_mask(to, seen16); // a rival is taken
        const __mmask16 flip = _mm512_testn_epi32_mask(to, rosette16);
        n.flip[q] = flip;
        // The moved piece leaves F and reaches `to`; a taken rival leaves its cell.
        const __m512i own2 = _mm512_ternarylogic_epi32(own_spread, F2, to_spread, 0x96);
        __m512i opp2;
        if constexpr (M::MIRRORED) {
            const __m512i bit = rival_view16<V>(_mm512_and_si512(to, seen16));
            opp2 = _mm512_xor_si512(opp_spread, _mm512_mullo_epi32(bit, bit));
        } else {
            opp2 = _mm512_ternarylogic_epi32(opp_spread, to_spread, seen_spread, 0x78);
        }
        __m512i wq = _mm512_mask_sub_epi32(wait16, took, wait16, one);
        wq = _mm512_mask_sub_epi32(wq, enter, wq, one);
        const __m512i hq = _mm512_mask_add_epi32(home16, goes_home, home16, one);
        // A lane valued for the rival swaps the two bits of every square and the counts' signs.
        n.code[q] = _mm512_mask_blend_epi32(flip, _mm512_or_si512(own2, _mm512_slli_epi32(opp2, 1)),
                                            _mm512_or_si512(opp2, _mm512_slli_epi32(own2, 1)));
        n.wait[q] = _mm512_mask_sub_epi32(wq, flip, zero, wq);
        n.home[q] = _mm512_mask_sub_epi32(hq, flip, zero, hq);
    }
}

// The value of a listed node, its leaves counted into S.nodes.
template <int V>
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma,bmi2"), always_inline)) inline float
value16(Search& S, const Node16& n) {
    constexpr int L = Board<V>::L;
    const float* wt = S.weights;
    __m512 x[2];
    for (int q = 0; q < 2; ++q)
        x[q] = _mm512_add_ps(_mm512_set1_ps(S.throw_term),
                             _mm512_mul_ps(_mm512_cvtepi32_ps(n.wait[q]), _mm512_set1_ps(wt[0])));
#pragma GCC unroll 16
    for (int i = 1; i <= L; ++i) {
        const __m512 terms = _mm512_loadu_ps(S.leaf_terms[i]);
        for (int q = 0; q < 2; ++q)
            x[q] = _mm512_add_ps(x[q], _mm512_permutexvar_ps(
                                           _mm512_srli_epi32(n.code[q], 4 * ((L - i) / 2)), terms));
    }
    const __m512 sign = _mm512_castsi512_ps(_mm512_set1_epi32(int32_t(0x80000000u)));
    const __m512 one = _mm512_set1_ps(1.0f);
    __m512 best[2], lane[2];
    for (int q = 0; q < 2; ++q) {
        const __m512 xs = _mm512_add_ps(
            x[q], _mm512_mul_ps(_mm512_cvtepi32_ps(n.home[q]), _mm512_set1_ps(wt[L + 1])));
        const __m512 e = exp16(_mm512_xor_ps(xs, sign));
        const __m512 v = _mm512_div_ps(one, _mm512_add_ps(one, e));
        lane[q] = _mm512_mask_blend_ps(n.flip[q], v, _mm512_sub_ps(one, v));
        // The best legal lane of each half.
        __m512 m = _mm512_mask_mov_ps(_mm512_set1_ps(-1.0f), n.legal[q], lane[q]);
        m = _mm512_max_ps(m, _mm512_shuffle_f32x4(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
        m = _mm512_max_ps(m, _mm512_permute_ps(m, _MM_SHUFFLE(1, 0, 3, 2)));
        best[q] = _mm512_max_ps(m, _mm512_permute_ps(m, _MM_SHUFFLE(2, 3, 0, 1)));
    }
    const float pass =
        _mm_cvtss_f32(_mm_permute_ps(_mm512_extractf32x4_ps(lane[0], 1), _MM_SHUFFLE(3, 3, 3, 3)));
    float c[5];
    uint64_t leaves = 1;
    for (int t = 1; t <= 4; ++t) {
        const int q = (t - 1) / 2, upper = (t - 1) % 2;
        const unsigned legal_bits = (n.legal[q] >> (8 * upper)) & 0xffu;
        const unsigned win_bits = (n.wins[q] >> (8 * upper)) & 0xffu;
        if (legal_bits == 0) {
            c[t] = pass;
            leaves += 1;
        } else if (win_bits != 0) {
            c[t] = 1.0f; // a winning move makes this throw worth 1 whatever else it offers
            leaves += uint64_t(__builtin_popcount(legal_bits & ~win_bits));
        } else {
            c[t] = upper ? _mm_cvtss_f32(_mm512_extractf32x4_ps(best[q], 2))
                         : _mm512_cvtss_f32(best[q]);
            leaves += uint64_t(__builtin_popcount(legal_bits));
        }
    }
    S.nodes += leaves;
    float total = 0.0f;
    total = total + pass * THROW_ODDS[0];
    for (int t = 1; t <= 4; ++t) total = total + c[t] * THROW_ODDS[t];
    return total;
}

template <int V>
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl,fma,bmi2"))) float
expand_leaves_avx512(Search& S, const Pos& p, int s) {
    Node16 n;
    list16<V>(p, s, n);
    return value16<V>(S, n);
}

template float expand_leaves_avx512<VARIANT_ROYAL>(Search&, const Pos&, int);
template float expand_leaves_avx512<VARIANT_MASTERS>(Search&, const Pos&, int);
template float expand_leaves_avx512<VARIANT_TWENTY>(Search&, const Pos&, int);

#endif

} // namespace search_detail
