// The WebAssembly SIMD code of the search: a four-lane copy of emscripten's expf, for the
// leaves' exponentials. The sums before it are leaf_values' own, which the compiler already
// turns into SIMD instructions with the same roundings; the exponential, called a lane at a
// time there, is most of a leaf's time in the browser.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ai/float_order.h"
#include "ai/leaves.h"

#ifdef PELLANI_SEARCH_SIMD128
#include <wasm_simd128.h>
#endif

namespace search_detail {

#ifdef PELLANI_SEARCH_SIMD128

namespace {

typedef float F4 __attribute__((vector_size(16)));

double as_double(uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// musl's expf on the main path for two lanes widened to double: the same operations in the
// same order, none fused (WebAssembly has no fused multiply-add), so the same roundings.
inline v128_t exp_half(v128_t xd) {
    const v128_t shift = wasm_f64x2_splat(as_double(EXP_SHIFT));
    const v128_t z = wasm_f64x2_mul(wasm_f64x2_splat(as_double(EXP_INV_LN2_32)), xd);
    const v128_t ki = wasm_f64x2_add(z, shift); // the rounded k in its low bits
    const v128_t kd = wasm_f64x2_sub(ki, shift);
    const v128_t r = wasm_f64x2_sub(z, kd);
    // WebAssembly has no gather: the two table words are read one by one.
    const uint64_t k0 = uint64_t(wasm_i64x2_extract_lane(ki, 0));
    const uint64_t k1 = uint64_t(wasm_i64x2_extract_lane(ki, 1));
    const v128_t t =
        wasm_i64x2_add(wasm_i64x2_make(int64_t(EXP2_TABLE[k0 % 32]), int64_t(EXP2_TABLE[k1 % 32])),
                       wasm_i64x2_shl(ki, 47));
    const v128_t c = wasm_f64x2_add(wasm_f64x2_mul(wasm_f64x2_splat(as_double(EXP_C0)), r),
                                    wasm_f64x2_splat(as_double(EXP_C1)));
    const v128_t r2 = wasm_f64x2_mul(r, r);
    v128_t y = wasm_f64x2_add(wasm_f64x2_mul(wasm_f64x2_splat(as_double(EXP_C2)), r),
                              wasm_f64x2_splat(1.0));
    y = wasm_f64x2_add(wasm_f64x2_mul(c, r2), y);
    return wasm_f64x2_mul(y, t);
}

// Whether every lane of x takes the main path of the library's expf (|x| below about 88).
inline bool exp4_in_range(v128_t x) {
    const v128_t top = wasm_v128_and(wasm_u32x4_shr(x, 20), wasm_i32x4_splat(0x7ff));
    return !wasm_v128_any_true(wasm_u32x4_gt(top, wasm_i32x4_splat(int32_t(EXP_LARGE_TOP))));
}

inline v128_t exp4_unchecked(v128_t x) {
    const v128_t lo = wasm_f32x4_demote_f64x2_zero(exp_half(wasm_f64x2_promote_low_f32x4(x)));
    const v128_t hi = wasm_f32x4_demote_f64x2_zero(
        exp_half(wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(x, x, 2, 3, 2, 3))));
    return wasm_i32x4_shuffle(lo, hi, 0, 1, 4, 5);
}

// expf of four lanes, the library's own for a group with a lane off the main path.
inline v128_t exp4(v128_t x) {
    if (exp4_in_range(x)) return exp4_unchecked(x);
    alignas(16) float xs[4];
    wasm_v128_store(xs, x);
    for (float& f : xs) f = expf(f);
    return wasm_v128_load(xs);
}

// LibraryExp's results, four lanes at a time.
struct VectorExp {
    void operator()(const F8& x, int lanes, F8& e) const {
        const F4 lo = __builtin_shufflevector(x, x, 0, 1, 2, 3);
        const F4 hi = __builtin_shufflevector(x, x, 4, 5, 6, 7);
        const F4 elo = F4(exp4(v128_t(lo))), ehi = F4(exp4(v128_t(hi)));
        e = __builtin_shufflevector(elo, ehi, 0, 1, 2, 3, 4, 5, 6, 7);
        for (int l = lanes; l < LANES; ++l) e[l] = 1.0f; // the padding, as LibraryExp leaves it
    }
};

bool lanes_agree(const float* xs) {
    alignas(16) float es[4];
    wasm_v128_store(es, exp4(wasm_v128_load(xs)));
    return lanes_equal_expf(xs, es, 4);
}

} // namespace

bool exp4_agrees(float from, float to, uint32_t step) {
    // Every lane compared, the padding's zeros too.
    return every_float_group<4>(from, to, step,
                                [](const float* xs, int) { return lanes_agree(xs); });
}

template <int V> void leaf_values_simd128(Leaves& b, const float* w, float throw_term) {
    if (wide_exp)
        leaf_values<V>(b, w, throw_term, VectorExp{});
    else
        leaf_values<V>(b, w, throw_term);
}

template void leaf_values_simd128<VARIANT_ROYAL>(Leaves&, const float*, float);
template void leaf_values_simd128<VARIANT_MASTERS>(Leaves&, const float*, float);
template void leaf_values_simd128<VARIANT_TWENTY>(Leaves&, const float*, float);

#endif

} // namespace search_detail
