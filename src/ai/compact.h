// Compact positions of the search and their moves, compiled for each rule set.
//
// A position is 12 bytes: each side's path pieces as a bit set, its waiting pile and its home
// count. Moves are generated from the bits (landing squares found all at once), in the order
// the plain rules list them, so every value and count comes out as the plain recursion's.
// For the search's own files only.
#pragma once

#include <cstdint>
#include <type_traits>

#include "ai/ai.h"

// The vector paths are x86's (AVX2, AVX-512) and WebAssembly's (SIMD128); elsewhere (or built
// with PELLANI_PORTABLE_SEARCH) only the portable code is compiled, with the same values.
#if defined(__x86_64__) && !defined(PELLANI_PORTABLE_SEARCH)
#define PELLANI_SEARCH_AVX2 1
#endif
#if defined(__wasm_simd128__) && !defined(PELLANI_PORTABLE_SEARCH)
#define PELLANI_SEARCH_SIMD128 1
#endif

namespace search_detail {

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

inline uint32_t pos_slot(uint64_t key, int shift) {
    return uint32_t((key * GOLDEN) >> shift);
}

// The first table entry where `key` may be at depth d: its slot, or the first of its bucket
// of two.
inline TableEntry* table_at(const Search& S, uint64_t key, int d) {
    if (S.table_buckets && d == 1) return S.shallow + pos_slot(key, 64 - TABLE_BITS);
    return S.table + (size_t(pos_slot(key, S.table_shift)) << S.table_buckets);
}

// The count's word of `key` (Search.count_words): the key with the depth above it.
constexpr int COUNT_DEPTH_SHIFT = 40; // every rule set's keys are below 2^40
static_assert(2 * (SQUARE_SLOTS - 2) + 8 <= COUNT_DEPTH_SHIFT, "keys leave room for the depth");

inline uint64_t* count_at(const Search& S, uint64_t key) {
    return S.count_words + pos_slot(key, 64 - TABLE_BITS);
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

// A reply in a node's list of children.
struct Child {
    Pos p;
    uint64_t key; // of the child's position and side to throw; 0 for a winning move
    int8_t side;  // side to throw in the child
    int8_t flip;  // 1: the node takes 1 - the child's value
};

// The replies of side s for throws 1..4 in the plain rules' order, throw t's in
// kids[first[t]] up to kids[first[t + 1]]; returns how many.
template <int V> inline int list_children(const Pos& p, int s, Child* kids, int first[6]) {
    using B = Board<V>;
    const int r = 1 - s;
    int n = 0;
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
    return n;
}

// Calls f(position, side, key) for the children of side s's node in the order the count probes
// them: the pass of throw 0 (p with the rival r to throw, pass_key), then each throw's replies
// that do not win, or its pass again when it has none.
template <class F>
inline void for_each_probe(const Pos& p, int r, uint64_t pass_key, const Child* kids,
                           const int first[6], F&& f) {
    f(p, r, pass_key);
    for (int t = 1; t <= 4; ++t) {
        if (first[t] == first[t + 1]) {
            f(p, r, pass_key);
            continue;
        }
        for (int j = first[t]; j < first[t + 1]; ++j)
            if (kids[j].key != 0) f(kids[j].p, int(kids[j].side), kids[j].key);
    }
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

} // namespace search_detail
