// Expectimax over moves and throws on a compact position, with the transposition table, the
// deadline and the cancel flag.
//
// Speed comes from things that keep every value and every node count as the plain recursion
// gives them: positions are 12-byte bit sets handled by code compiled for each rule set
// (compact.h); the leaves below a node of depth 1 (most of all nodes) are valued together
// (leaves.h), with AVX-512 or AVX2 where the CPU has them (leaves_avx512.cpp,
// leaves_avx2.cpp) or WebAssembly SIMD in the browser (leaves_simd128.cpp); and the table slots of
// a node's children are prefetched before the first child is searched. The two-thread search's
// parts are here too: the count alone (count_node), the table of one word an entry that its value
// threads share, and the value search's node of depth 3, which keeps its next child's words on
// their way from memory.
#include <chrono>
#include <cmath>
#include <cstring>

#include "ai/ai.h"
#include "ai/leaves.h"
#include "ai/recursion.h"

namespace search_detail {

// ---- The recursion -------------------------------------------------------------------------

// The leaves below side s about to throw at depth 1, as expand_leaves counts them: for each throw
// its moves (a winning move ends the game and is not a leaf), or the pass when it has none,
// and the pass of throw 0. The four throws' landing squares are counted together, sixteen bits
// each (a path has at most 16 squares), with no instruction a baseline x86 lacks.
template <int V> inline uint64_t leaf_count(const Pos& p, int s) {
    using B = Board<V>;
    using M = Masks<V>;
    static_assert(B::L <= 16, "a throw's landing squares fit in sixteen bits");
    const uint32_t own = p.m[s];
    const uint32_t open = ~own & ~(rival_view<V>(p.m[1 - s]) & M::SAFE);
    uint64_t x = uint64_t((own >> 1) & open) | uint64_t((own >> 2) & open) << 16 |
                 uint64_t((own >> 3) & open) << 32 | uint64_t((own >> 4) & open) << 48;
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    x = (x + (x >> 8)) & 0x00ff00ff00ff00ffull; // lane t - 1: throw t's path moves
    uint64_t leaves = 1;
    for (int t = 1; t <= 4; ++t) {
        int listed = int(x >> (16 * (t - 1)) & 0xff);
        listed += p.wait[s] != 0 && (own & B::bit(t)) == 0;
        const bool goes_home = own & (1u << (t - 1));
        const bool wins = goes_home && p.home[s] + 1 == B::PIECES;
        listed += goes_home && !wins;
        leaves += listed == 0 && !wins ? 1 : uint64_t(listed);
    }
    return leaves;
}

// ---- The shared table ----------------------------------------------------------------------
//
// An entry is one word: the value's bits low; above them the bits of the key's hash that the
// slot does not give, then the depth, then the call's stamp. The hash is an odd multiple of
// the key modulo 2^40, which takes every key below 2^40 to a hash of its own, and the slot is
// the hash's high bits; so a word matches one key, depth and call only. A word is read and
// written whole, so a thread never sees half of another's entry. Two threads may store in one
// slot at once; one of the entries is lost, which costs time but changes no value.
constexpr int HASH_BITS = 40;
constexpr uint64_t HASH_MASK = (uint64_t(1) << HASH_BITS) - 1;
static_assert(2 * (SQUARE_SLOTS - 2) + 8 <= HASH_BITS, "every key is below 2^40");
static_assert(HASH_BITS - SHARED_MIN_BITS <= 22, "the hash's rest fits below the depth");
static_assert(LEVELS[LEVEL_COUNT - 1].depth < 16 && SHARED_STAMPS <= 64, "depth and stamp fit");

struct SharedSlot {
    uint64_t* at;
    uint32_t tag; // the word's high half when it holds this key and depth
};

inline SharedSlot shared_slot(const Search& S, uint64_t key, int d) {
    const uint64_t h = (key * GOLDEN) & HASH_MASK;
    const int bits = d == 1 ? S.shared_bits : S.shared_deep_bits;
    const uint64_t slot = h >> (HASH_BITS - bits);
    const uint32_t check = uint32_t(h & ((uint64_t(1) << (HASH_BITS - bits)) - 1));
    uint64_t* at = d == 1 ? S.shared + slot : S.shared + (size_t(1) << S.shared_bits) + 2 * slot;
    return {at, S.shared_stamp << 26 | uint32_t(d) << 22 | check};
}

inline uint64_t shared_load(const uint64_t* at) {
    return __atomic_load_n(at, __ATOMIC_RELAXED);
}

inline void shared_store(uint64_t* at, uint32_t tag, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    __atomic_store_n(at, uint64_t(tag) << 32 | bits, __ATOMIC_RELAXED);
}

inline bool shared_found(uint64_t word, uint32_t tag, float& value) {
    if (uint32_t(word >> 32) != tag) return false;
    const uint32_t bits = uint32_t(word);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// Where the entry of `key` at depth d would be, for a prefetch.
inline const void* entry_at(const Search& S, uint64_t key, int d) {
    if (S.shared != nullptr) return shared_slot(S, key, d).at;
    return table_at(S, key, d);
}

void check_stop(Search& S) {
    if (S.aborted) return;
    if (S.yield.call != nullptr) S.held += S.yield.call(S.yield.data);
    const bool cancelled = S.cancel != nullptr && __atomic_load_n(S.cancel, __ATOMIC_RELAXED) != 0;
    if (cancelled || (S.deadline < INFINITY && search_clock() - S.held > S.deadline)) {
        S.aborted = 1;
        S.aborted_at = S.nodes;
    }
}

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

// The value of side s about to throw at depth 1, its count, check and probe done, on the leaf
// path in use.
template <int V>
__attribute__((always_inline)) inline float expand_on_path(Search& S, const Pos& p, int s) {
#ifdef PELLANI_SEARCH_AVX2
    if (leaf_path == LEAF_AVX512) return expand_leaves_avx512<V>(S, p, s);
    if (leaf_path == LEAF_AVX2) return expand_leaves_avx2<V>(S, p, s);
#endif
    return expand_leaves<V>(S, p, s);
}

template <int V> float node_value(Search& S, const Pos& p, int s, int d, uint64_t key);

// node_value at depth 1, inlined into the nodes of depth 2 that call it most: its count, check,
// probe, leaves and store.
template <int V>
__attribute__((always_inline)) inline float depth_one_value(Search& S, const Pos& p, int s,
                                                            uint64_t key) {
    const uint64_t n = ++S.nodes;
    if ((n & CHECK_EVERY_MASK) == 0) check_stop(S);
    if (S.aborted) return 0.0f;
    if (S.shared != nullptr) {
        const SharedSlot q = shared_slot(S, key, 1);
        float found;
        if (shared_found(shared_load(q.at), q.tag, found)) return found;
        const float total = expand_on_path<V>(S, p, s);
        shared_store(q.at, q.tag, total);
        return total;
    }
    TableEntry* e = nullptr;
    if (S.table != nullptr) {
        e = table_at(S, key, 1);
        if (e->key == key && e->depth == 1) return e->value;
    }
    const float total = expand_on_path<V>(S, p, s);
    if (e != nullptr) *e = TableEntry{key, total, 1};
    return total;
}

#ifdef PELLANI_SEARCH_AVX2
inline bool shared_find(const SharedSlot& q, float& value);
inline void shared_keep(const Search& S, const SharedSlot& q, int d, float total);

// expand_nodes at depth 3 on the shared table and the AVX2 path. A child of depth 2 not in the
// table waits on its children's words, which lie anywhere in megabytes: so the children not
// found are valued in step, each one's words prefetched while the one before is valued. The
// order changes which words are found, never a value; only the value search takes this path.
template <int V> float shared_depth_three(Search& S, const Pos& p, int s) {
    const int r = 1 - s;
    Child kids[MAX_CHILDREN];
    int first[6] = {};
    const uint64_t pass_key = pos_key<V>(p, r);
    __builtin_prefetch(shared_slot(S, pass_key, 2).at);
    const int n = list_children<V>(p, s, kids, first);
    for (int j = 0; j < n; ++j)
        if (kids[j].key != 0) __builtin_prefetch(shared_slot(S, kids[j].key, 2).at);

    // value[j] for kids[j], value[n] for the pass (probed once); those not found in `open`.
    float value[MAX_CHILDREN + 1];
    int open[MAX_CHILDREN + 1], opened = 0;
    const auto probe = [&](int j, uint64_t key) {
        const uint64_t c = ++S.nodes;
        if ((c & CHECK_EVERY_MASK) == 0) check_stop(S);
        if (!shared_find(shared_slot(S, key, 2), value[j])) open[opened++] = j;
    };
    probe(n, pass_key);
    for (int j = 0; j < n; ++j)
        if (kids[j].key != 0) probe(j, kids[j].key);
    if (S.aborted) return 0.0f;
    DepthTwo two[2];
    const auto start = [&](int i) {
        const int j = open[i];
        if (j == n)
            value_two_start<V>(S, p, r, two[i & 1]);
        else
            value_two_start<V>(S, kids[j].p, kids[j].side, two[i & 1]);
    };
    if (opened > 0) start(0);
    for (int i = 0; i < opened; ++i) {
        if (i + 1 < opened) start(i + 1);
        const float v = value_two_finish<V>(S, two[i & 1]);
        if (S.aborted) return 0.0f;
        const int j = open[i];
        value[j] = v;
        shared_keep(S, shared_slot(S, j == n ? pass_key : kids[j].key, 2), 2, v);
    }

    // The node's value as expand_nodes takes it, in the same order.
    float total = 0.0f;
    total = total + (1.0f - value[n]) * THROW_ODDS[0];
    for (int t = 1; t <= 4; ++t) {
        float c;
        if (first[t] == first[t + 1]) {
            c = 1.0f - value[n];
        } else {
            c = -1.0f;
            for (int j = first[t]; j < first[t + 1]; ++j) {
                const Child& k = kids[j];
                const float v = k.key == 0 ? 1.0f : k.flip ? 1.0f - value[j] : value[j];
                c = c < v ? v : c;
            }
        }
        total = total + c * THROW_ODDS[t];
    }
    return total;
}
#endif

// The value of side s about to throw at depth d >= 2, its own count, check and probe done.
template <int V> float expand_nodes(Search& S, const Pos& p, int s, int d) {
#ifdef PELLANI_SEARCH_AVX2
    if (S.shared != nullptr && leaf_path == LEAF_AVX2 && d <= 3) {
        if (d == 3) return shared_depth_three<V>(S, p, s);
        DepthTwo two;
        value_two_start<V>(S, p, s, two);
        return value_two_finish<V>(S, two);
    }
#endif
    const int r = 1 - s;
    Child kids[MAX_CHILDREN];
    int first[6] = {};
    const uint64_t pass_key = pos_key<V>(p, r);
    const bool tabled = S.table != nullptr || S.shared != nullptr;
    if (tabled) __builtin_prefetch(entry_at(S, pass_key, d - 1)); // searched first
    const int n = list_children<V>(p, s, kids, first);
    if (tabled) {
        for (int j = 0; j < n; ++j)
            if (kids[j].key != 0) __builtin_prefetch(entry_at(S, kids[j].key, d - 1));
    }

    const auto child = [&](const Pos& q, int side, uint64_t key) {
        return d == 2 ? depth_one_value<V>(S, q, side, key) : node_value<V>(S, q, side, d - 1, key);
    };
    float total = 0.0f;
    total = total + (1.0f - child(p, r, pass_key)) * THROW_ODDS[0];
    for (int t = 1; t <= 4; ++t) {
        float c;
        if (first[t] == first[t + 1]) {
            c = 1.0f - child(p, r, pass_key);
        } else {
            c = -1.0f;
            for (int j = first[t]; j < first[t + 1]; ++j) {
                const Child& k = kids[j];
                float v;
                if (k.key == 0)
                    v = 1.0f;
                else if (k.flip)
                    v = 1.0f - child(k.p, k.side, k.key);
                else
                    v = child(k.p, k.side, k.key);
                c = c < v ? v : c;
            }
        }
        total = total + c * THROW_ODDS[t];
    }
    return total;
}

// A deeper node's entry in its bucket of two on the shared table, if there.
inline bool shared_find(const SharedSlot& q, float& value) {
    return shared_found(shared_load(q.at), q.tag, value) ||
           shared_found(shared_load(q.at + 1), q.tag, value);
}

// Keeps a deeper node's value of depth d in its bucket: the deeper entry keeps the first place,
// the newest takes the second; a word of another call counts as empty.
inline void shared_keep(const Search& S, const SharedSlot& q, int d, float total) {
    const uint64_t first = shared_load(q.at);
    const uint32_t high = uint32_t(first >> 32);
    if (high == q.tag) return; // stored meanwhile by another thread
    const int first_depth = high >> 26 == S.shared_stamp ? int(high >> 22 & 15) : 0;
    if (first_depth > d) {
        shared_store(q.at + 1, q.tag, total);
        return;
    }
    __atomic_store_n(q.at + 1, first, __ATOMIC_RELAXED);
    shared_store(q.at, q.tag, total);
}

// node_value at depth d >= 2 on the shared table, its count and check done.
template <int V> float shared_node_value(Search& S, const Pos& p, int s, int d, uint64_t key) {
    const SharedSlot q = shared_slot(S, key, d);
    float found;
    if (shared_find(q, found)) return found;
    const float total = expand_nodes<V>(S, p, s, d);
    if (!S.aborted) shared_keep(S, q, d, total);
    return total;
}

// chance_value at depth d >= 1 for the position p with side s to throw; key is theirs.
template <int V> float node_value(Search& S, const Pos& p, int s, int d, uint64_t key) {
    if (d == 1) return depth_one_value<V>(S, p, s, key);
    const uint64_t n = ++S.nodes;
    if ((n & CHECK_EVERY_MASK) == 0) check_stop(S);
    if (S.aborted) return 0.0f;
    if (S.shared != nullptr) return shared_node_value<V>(S, p, s, d, key);
    TableEntry* e = nullptr;
    if (S.table != nullptr) {
        e = table_at(S, key, d);
        if (e->key == key && e->depth == d) return e->value;
        if (S.table_buckets && e[1].key == key && e[1].depth == d) return e[1].value;
    }
    const float total = expand_nodes<V>(S, p, s, d);
    if (e != nullptr && !S.aborted) {
        if (S.table_buckets) {
            // The deeper entry keeps the first place, the newest takes the second.
            if (e->depth > d && e->key != key) {
                e[1] = TableEntry{key, total, d};
                return total;
            }
            if (e->key != key) e[1] = *e;
        }
        *e = TableEntry{key, total, d};
    }
    return total;
}

// node_value's count alone: the same probes, the same keys and depths stored, no value. A word
// holds what the table's entry would hold of them, so each probe compares one word, and the
// table takes half the cache.
template <int V> void count_node(Search& S, const Pos& p, int s, int d, uint64_t key);

template <int V>
__attribute__((always_inline)) inline void count_one(Search& S, const Pos& p, int s, uint64_t key) {
    const uint64_t n = ++S.nodes;
    if ((n & CHECK_EVERY_MASK) == 0) check_stop(S);
    if (S.aborted) return;
    uint64_t* w = count_at(S, key);
    const uint64_t tag = key | uint64_t(1) << COUNT_DEPTH_SHIFT;
    if (*w == tag) return;
    S.nodes += leaf_count<V>(p, s);
    *w = tag;
}

template <int V> void count_children(Search& S, const Pos& p, int s, int d) {
#ifdef PELLANI_SEARCH_AVX2
    if (d <= 3 && leaf_path >= LEAF_AVX2) {
        if (d == 2)
            count_depth_two_avx2<V>(S, p, s);
        else
            count_depth_three_avx2<V>(S, p, s);
        return;
    }
#endif
    const int r = 1 - s;
    Child kids[MAX_CHILDREN];
    int first[6] = {};
    const uint64_t pass_key = pos_key<V>(p, r);
    __builtin_prefetch(count_at(S, pass_key));
    const int n = list_children<V>(p, s, kids, first);
    for (int j = 0; j < n; ++j)
        if (kids[j].key != 0) __builtin_prefetch(count_at(S, kids[j].key));
    const auto child = [&](const Pos& q, int side, uint64_t key) {
        if (d == 2)
            count_one<V>(S, q, side, key);
        else
            count_node<V>(S, q, side, d - 1, key);
    };
    for_each_probe(p, r, pass_key, kids, first, child);
}

template <int V> void count_node(Search& S, const Pos& p, int s, int d, uint64_t key) {
    if (d == 1) {
        count_one<V>(S, p, s, key);
        return;
    }
    const uint64_t n = ++S.nodes;
    if ((n & CHECK_EVERY_MASK) == 0) check_stop(S);
    if (S.aborted) return;
    uint64_t* w = count_at(S, key);
    const uint64_t tag = key | uint64_t(d) << COUNT_DEPTH_SHIFT;
    if (*w == tag) return;
    count_children<V>(S, p, s, d);
    if (!S.aborted) *w = tag;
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
#ifdef PELLANI_SEARCH_AVX2
    if (leaf_path == LEAF_AVX512) leaf_terms_fill(S); // the weights may have changed since
#endif
    if (S.count_words != nullptr) {
        count_node<V>(S, p, s, d, pos_key<V>(p, s));
        return 0.0f;
    }
    return node_value<V>(S, p, s, d, pos_key<V>(p, s));
}

template <int V> float after_move_at(Search& S, const Pos& p, int s, int to, int d) {
    using B = Board<V>;
    if (p.home[s] == B::PIECES) return 1.0f;
    if (B::rosette(to)) return chance_at<V>(S, p, s, d);
    return 1.0f - chance_at<V>(S, p, 1 - s, d);
}

template float chance_at<VARIANT_ROYAL>(Search&, const Pos&, int, int);
template float chance_at<VARIANT_MASTERS>(Search&, const Pos&, int, int);
template float chance_at<VARIANT_TWENTY>(Search&, const Pos&, int, int);
template float after_move_at<VARIANT_ROYAL>(Search&, const Pos&, int, int, int);
template float after_move_at<VARIANT_MASTERS>(Search&, const Pos&, int, int, int);
template float after_move_at<VARIANT_TWENTY>(Search&, const Pos&, int, int, int);

} // namespace search_detail

using namespace search_detail;

// ---- The search seen through Position ------------------------------------------------------

double search_clock() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) * 1e-9;
}

double search_time(const Search& search) {
    return search_clock() - search.held;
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
    search.table_shift = 64 - TABLE_BITS;
    search.table_buckets = 0;
}

void search_shared_table(Search& search, uint64_t* words, int bits, int deep_bits, uint32_t stamp) {
    search.table = nullptr;
    const auto fits = [](int b) { return b >= SHARED_MIN_BITS && b <= SHARED_MAX_BITS; };
    if (!fits(bits) || !fits(deep_bits) || stamp == 0 || stamp >= SHARED_STAMPS) {
        words = nullptr; // a word could not tell its key: search without a table instead
    }
    search.shared = words;
    search.shared_bits = bits;
    search.shared_deep_bits = deep_bits;
    search.shared_stamp = stamp;
}

size_t shared_table_words(int bits, int deep_bits) {
    return (size_t(1) << bits) + (size_t(2) << deep_bits);
}

void search_deep_table(Search& search, TableEntry* shallow, TableEntry* deep, int bits) {
    search.shallow = shallow;
    search.table = deep;
    search.table_shift = 64 - bits;
    search.table_buckets = 1;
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
