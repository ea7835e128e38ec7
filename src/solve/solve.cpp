#include "solve/solve.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <sys/mman.h>

namespace {

constexpr int MASK_BITS = 12; // the most squares of one kind a side has
constexpr uint32_t NO_GROUP = ~0u;

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Colex {
    uint32_t rank[1 << MASK_BITS];              // rank among masks of the same popcount
    std::vector<uint32_t> masks[MASK_BITS + 1]; // masks of each popcount, ascending
    uint64_t binom[MASK_BITS + 1][MASK_BITS + 1];
};

// Masks of one popcount in ascending order are in colexicographic order, so one rank table
// serves every width up to MASK_BITS.
const Colex& colex() {
    static const Colex table = [] {
        Colex c{};
        for (uint32_t m = 0; m < (1u << MASK_BITS); ++m) {
            auto& list = c.masks[std::popcount(m)];
            c.rank[m] = uint32_t(list.size());
            list.push_back(m);
        }
        for (int n = 0; n <= MASK_BITS; ++n) {
            c.binom[n][0] = 1;
            for (int k = 1; k <= n; ++k)
                c.binom[n][k] = c.binom[n - 1][k - 1] + (k <= n - 1 ? c.binom[n - 1][k] : 0);
        }
        return c;
    }();
    return table;
}

size_t group_slot(const SolveIndex& x, int h0, int h1, int a, int b, int p, int q) {
    const int s1 = x.n_shared + 1, p1 = x.n_private + 1;
    return ((((size_t(h0) * x.pieces + h1) * s1 + a) * s1 + b) * p1 + p) * p1 + q;
}

struct Packed {
    uint32_t mover_shared, rival_free, mover_priv, rival_priv;
    int a, b, p, q;
};

Packed pack(const SolveIndex& x, const Spot& s) {
    Packed k{};
    uint32_t rival_shared = 0;
    for (int c = 0; c < x.n_shared; ++c) {
        if (s.path[0] >> x.shared_squares[c] & 1) k.mover_shared |= 1u << c;
        if (s.path[1] >> x.shared_rival[c] & 1) rival_shared |= 1u << c;
    }
    // The rival's shared pieces, packed into the cells the mover leaves free.
    for (int c = 0, j = 0; c < x.n_shared; ++c) {
        if (k.mover_shared >> c & 1) continue;
        if (rival_shared >> c & 1) k.rival_free |= 1u << j;
        ++j;
    }
    for (int i = 0; i < x.n_private; ++i) {
        k.mover_priv |= (s.path[0] >> x.private_squares[i] & 1) << i;
        k.rival_priv |= (s.path[1] >> x.private_squares[i] & 1) << i;
    }
    k.a = std::popcount(k.mover_shared);
    k.b = std::popcount(k.rival_free);
    k.p = std::popcount(k.mover_priv);
    k.q = std::popcount(k.rival_priv);
    return k;
}

template <typename Value>
double backup_with(const SolveIndex& x, const Spot& s, const Value& value, int best[5]) {
    const double pass = 1.0 - value(spot_rank(x, spot_swap(s)));
    double total = SOLVE_ODDS[0] * pass;
    if (best) best[0] = -1;
    for (int roll = 1; roll <= 4; ++roll) {
        double top = -1;
        int top_from = -1;
        for (int from = 0; from <= x.L; ++from) {
            SpotMove m;
            if (!spot_move(x.variant, s, from, roll, m)) continue;
            double v;
            if (m.won)
                v = 1.0;
            else if (m.again)
                v = value(spot_rank(x, m.after));
            else
                v = 1.0 - value(spot_rank(x, spot_swap(m.after)));
            if (v > top) {
                top = v;
                top_from = from;
            }
        }
        if (top_from < 0) top = pass;
        if (best) best[roll] = top_from;
        total += SOLVE_ODDS[roll] * top;
    }
    return total;
}

// The caller's flags, asked between chunks of work: a hold pauses the solve (its threads
// sleep, so the memory is the game's while a frame is drawn), a cancel ends it.
struct Gate {
    const std::atomic<bool>* cancel;
    const std::atomic<bool>* hold;
};

constexpr int HOLD_SLEEP_MS = 2;           // between looks at a hold
constexpr uint64_t SERIAL_STEP = 1u << 18; // positions of one step of a loop on one thread

// Waits while held; false once cancelled.
bool gate_open(const Gate& g) {
    for (;;) {
        if (g.cancel && g.cancel->load(std::memory_order_relaxed)) return false;
        if (!g.hold || !g.hold->load(std::memory_order_relaxed)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(HOLD_SLEEP_MS));
    }
}

// Runs body(begin, end) over [0, n) on this thread, in steps, through the gate before each;
// false when cancelled.
template <typename Body> bool gated_steps(uint64_t n, const Gate& g, const Body& body) {
    for (uint64_t lo = 0; lo < n; lo += SERIAL_STEP) {
        if (!gate_open(g)) return false;
        body(lo, std::min(n, lo + SERIAL_STEP));
    }
    return true;
}

// Runs body(begin, end) over [0, n) in chunks on up to `threads` threads, through the gate
// before each chunk.
template <typename Body>
void parallel_chunks(uint64_t n, int threads, const Gate& g, const Body& body) {
    constexpr uint64_t CHUNK = 4096;
    const uint64_t chunks = (n + CHUNK - 1) / CHUNK;
    const int used = int(std::min<uint64_t>(uint64_t(std::max(threads, 1)), chunks));
    std::atomic<uint64_t> next{0};
    auto worker = [&](int t) {
        for (;;) {
            if (!gate_open(g)) return;
            const uint64_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks) return;
            body(t, c * CHUNK, std::min(n, (c + 1) * CHUNK));
        }
    };
    if (used <= 1) {
        worker(0);
        return;
    }
    std::vector<std::thread> pool;
    for (int t = 1; t < used; ++t) pool.emplace_back(worker, t);
    worker(0);
    for (auto& th : pool) th.join();
}

} // namespace

// ---- Positions ---------------------------------------------------------------------------------

Spot spot_of(const Game& game) {
    const int L = VARIANTS[game.variant].path_length;
    Spot s{};
    for (int k = 0; k < 2; ++k) {
        const int side = k == 0 ? game.turn : 1 - game.turn;
        for (int q = 1; q <= L; ++q)
            if (game.squares[side][q] > 0) s.path[k] |= 1u << q;
        s.home[k] = game.squares[side][L + 1];
    }
    return s;
}

Spot spot_swap(const Spot& s) {
    return {{s.path[1], s.path[0]}, {s.home[1], s.home[0]}};
}

bool spot_move(int variant, const Spot& s, int from, int roll, SpotMove& out) {
    const int L = VARIANTS[variant].path_length, pieces = VARIANTS[variant].pieces;
    if (roll <= 0 || from < 0 || from > L) return false;
    if (from == 0) {
        if (pieces - std::popcount(s.path[0]) - s.home[0] <= 0) return false;
    } else if (!(s.path[0] >> from & 1)) {
        return false;
    }
    const int to = from + roll;
    if (to > L + 1) return false;
    out.after = s;
    if (from > 0) out.after.path[0] &= ~(1u << from);
    out.won = false;
    out.again = false;
    if (to == L + 1) {
        out.after.home[0] += 1;
        out.won = out.after.home[0] == pieces;
        return true;
    }
    if (s.path[0] >> to & 1) return false;
    const int q = rival_square(variant, to);
    if (q != 0 && (s.path[1] >> q & 1)) {
        if (is_rosette(variant, to)) return false;
        out.after.path[1] &= ~(1u << q);
    }
    out.after.path[0] |= 1u << to;
    out.again = is_rosette(variant, to);
    return true;
}

// ---- The index ---------------------------------------------------------------------------------

bool solve_index_init(SolveIndex& x, int variant) {
    if (variant < 0 || variant >= VARIANT_COUNT) return false;
    const Colex& cx = colex();
    x = SolveIndex{};
    x.variant = variant;
    x.L = VARIANTS[variant].path_length;
    x.pieces = VARIANTS[variant].pieces;
    for (int q = 1; q <= x.L; ++q) {
        const int r = rival_square(variant, q);
        if (r == 0) {
            x.private_squares[x.n_private++] = uint8_t(q);
        } else {
            x.shared_rival[x.n_shared] = uint8_t(r);
            x.shared_squares[x.n_shared++] = uint8_t(q);
        }
    }
    const int n = x.pieces, S = x.n_shared, P = x.n_private;
    x.group_of.assign(size_t(n) * n * (S + 1) * (S + 1) * (P + 1) * (P + 1), NO_GROUP);
    x.layer_start.assign(size_t(n) * n, 0);
    x.layer_end.assign(size_t(n) * n, 0);
    uint64_t at = 0;
    auto add_layer = [&](int h0, int h1) {
        x.layer_start[size_t(h0) * n + h1] = at;
        const int f0 = n - h0, f1 = n - h1;
        for (int a = 0; a <= std::min(S, f0); ++a)
            for (int b = 0; b <= std::min(S - a, f1); ++b)
                for (int p = 0; p <= std::min(P, f0 - a); ++p)
                    for (int q = 0; q <= std::min(P, f1 - b); ++q) {
                        SolveGroup g{};
                        g.start = at;
                        g.home[0] = int8_t(h0);
                        g.home[1] = int8_t(h1);
                        g.shared[0] = int8_t(a);
                        g.shared[1] = int8_t(b);
                        g.priv[0] = int8_t(p);
                        g.priv[1] = int8_t(q);
                        g.size_rival_shared = cx.binom[S - a][b];
                        g.size_mover_priv = cx.binom[P][p];
                        g.size_rival_priv = cx.binom[P][q];
                        x.group_of[group_slot(x, h0, h1, a, b, p, q)] = uint32_t(x.groups.size());
                        x.groups.push_back(g);
                        at += cx.binom[S][a] * g.size_rival_shared * g.size_mover_priv *
                              g.size_rival_priv;
                    }
        x.layer_end[size_t(h0) * n + h1] = at;
    };
    // Fullest pairs first, each layer beside its mirror: the order in which they are solved.
    for (int sum = 2 * (n - 1); sum >= 0; --sum)
        for (int lo = std::min(sum / 2, n - 1); lo >= 0 && sum - lo <= n - 1; --lo) {
            const int hi = sum - lo;
            add_layer(lo, hi);
            if (hi != lo) add_layer(hi, lo);
        }
    x.count = at;
    return true;
}

bool spot_valid(const SolveIndex& x, const Spot& s) {
    const uint32_t board = ((1u << x.L) - 1) << 1;
    for (int k = 0; k < 2; ++k) {
        if (s.path[k] & ~board) return false;
        if (s.home[k] < 0 || s.home[k] >= x.pieces) return false;
        if (std::popcount(s.path[k]) + s.home[k] > x.pieces) return false;
    }
    for (int c = 0; c < x.n_shared; ++c)
        if ((s.path[0] >> x.shared_squares[c] & 1) && (s.path[1] >> x.shared_rival[c] & 1))
            return false;
    return true;
}

uint64_t spot_rank(const SolveIndex& x, const Spot& s) {
    const Colex& cx = colex();
    const Packed k = pack(x, s);
    const SolveGroup& g =
        x.groups[x.group_of[group_slot(x, s.home[0], s.home[1], k.a, k.b, k.p, k.q)]];
    uint64_t r = cx.rank[k.mover_shared];
    r = r * g.size_rival_shared + cx.rank[k.rival_free];
    r = r * g.size_mover_priv + cx.rank[k.mover_priv];
    r = r * g.size_rival_priv + cx.rank[k.rival_priv];
    return g.start + r;
}

namespace {

size_t group_holding(const SolveIndex& x, uint64_t i) {
    auto it = std::upper_bound(x.groups.begin(), x.groups.end(), i,
                               [](uint64_t v, const SolveGroup& g) { return v < g.start; });
    return size_t(it - x.groups.begin()) - 1;
}

Spot unrank_in(const SolveIndex& x, const SolveGroup& g, uint64_t i);

} // namespace

Spot spot_unrank(const SolveIndex& x, uint64_t i) {
    return unrank_in(x, x.groups[group_holding(x, i)], i);
}

namespace {

// The four masks of position i of group g, the inverse of spot_rank's mixed radix.
struct GroupMasks {
    uint32_t mover_shared, rival_free, mover_priv, rival_priv;
};

inline GroupMasks group_masks(const Colex& cx, const SolveGroup& g, uint64_t i) {
    uint64_t r = i - g.start;
    GroupMasks m;
    m.rival_priv = cx.masks[g.priv[1]][r % g.size_rival_priv];
    r /= g.size_rival_priv;
    m.mover_priv = cx.masks[g.priv[0]][r % g.size_mover_priv];
    r /= g.size_mover_priv;
    m.rival_free = cx.masks[g.shared[1]][r % g.size_rival_shared];
    r /= g.size_rival_shared;
    m.mover_shared = cx.masks[g.shared[0]][r];
    return m;
}

Spot unrank_in(const SolveIndex& x, const SolveGroup& g, uint64_t i) {
    const auto [mover_shared, rival_free, mover_priv, rival_priv] = group_masks(colex(), g, i);
    Spot s{};
    s.home[0] = g.home[0];
    s.home[1] = g.home[1];
    for (int c = 0, j = 0; c < x.n_shared; ++c) {
        if (mover_shared >> c & 1) {
            s.path[0] |= 1u << x.shared_squares[c];
            continue;
        }
        if (rival_free >> j & 1) s.path[1] |= 1u << x.shared_rival[c];
        ++j;
    }
    for (int k = 0; k < x.n_private; ++k) {
        s.path[0] |= (mover_priv >> k & 1) << x.private_squares[k];
        s.path[1] |= (rival_priv >> k & 1) << x.private_squares[k];
    }
    return s;
}

} // namespace

std::vector<LayerPair> solve_pairs(const SolveIndex& x) {
    std::vector<LayerPair> pairs;
    const int n = x.pieces;
    for (int a = 0; a < n; ++a)
        for (int b = a; b < n; ++b) {
            const uint64_t s1 = x.layer_start[size_t(a) * n + b],
                           s2 = x.layer_start[size_t(b) * n + a];
            const uint64_t e1 = x.layer_end[size_t(a) * n + b], e2 = x.layer_end[size_t(b) * n + a];
            pairs.push_back({a, b, std::min(s1, s2), std::max(e1, e2)});
        }
    std::sort(pairs.begin(), pairs.end(),
              [](const LayerPair& l, const LayerPair& r) { return l.start < r.start; });
    return pairs;
}

// ---- Values ------------------------------------------------------------------------------------

double spot_backup(const SolveIndex& x, const Spot& s, const std::function<double(uint64_t)>& value,
                   int best[5]) {
    return backup_with(x, s, value, best);
}

namespace {

// A pair is solved in an order of its own: positions by falling progress (the sum of both
// sides' square numbers), so that every move that does not capture leads to a position
// already updated in the same sweep; only captures, which send a piece back, read a value of
// the sweep before. A position and its mirror (the same pieces, the other side to move: where
// a pass leads) have the same progress and stand side by side, and are solved together
// exactly, so passes close no cycle either. Each position's moves are worked out once, into a
// stream read in that order, as indices into the pair's values in that order: successors
// then lie a few progress steps back, in the cache, and a sweep runs at memory speed.

constexpr uint32_t AGAIN = 1u << 31;
constexpr uint32_t SLOT = AGAIN - 1;
constexpr uint32_t OUT_BIT = 8;             // in a roll's 4 bits: a move leaves the pair
constexpr uint32_t PARTNER_SHIFT = 16;      // the mirror: 0 itself, 1 next, 2 the one before
constexpr uint64_t STREAM_CHUNK = 1u << 14; // positions of one chunk of the stream
// Moves ahead in each stream whose values a sweep fetches early: about ten positions, as far
// as a read from memory takes, past the next few captures.
constexpr uint32_t PREFETCH_PRIMARY = 64;
constexpr uint32_t PREFETCH_SECONDARY = 128;
constexpr uint32_t PREFETCH_AHEAD = std::max(PREFETCH_PRIMARY, PREFETCH_SECONDARY);
constexpr uint64_t ONE_STEPS = uint64_t(1) << 32; // a value of 1 in the pair's steps
constexpr uint32_t ODDS16[5] = {1, 4, 6, 4, 1};   // SOLVE_ODDS in sixteenths

// The moves of the positions [begin, end) of the order. A position's head holds, per throw,
// the count of its moves inside the pair (3 bits) and whether a move leaves it (the best such
// value is then the next entry of `outside`); then where its mirror stands.
struct StreamChunk {
    uint32_t begin, end;
    std::vector<uint32_t> head;
    // Moves as their successor's slot in the order, AGAIN when the mover throws again: per
    // throw with moves in the pair, the best of them so far in `primary`, the others in
    // `secondary`; a policy sweep reads only the first.
    std::vector<uint32_t> primary, secondary;
    std::vector<float> outside;
};

// A pair's values by slot, in units of 2^-32 (see load): read at random by every sweep, so
// held in huge pages where the system has them, which spares most misses of the address
// translation's cache.
struct Values {
    uint32_t* at = nullptr;
    size_t bytes = 0;
    Values() = default;
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    ~Values() {
        if (at) munmap(at, bytes);
    }
    bool make(uint64_t n) { // zeros
        bytes = std::max<size_t>(size_t(n) * sizeof(uint32_t), 1);
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            at = nullptr;
            return false;
        }
#ifdef MADV_HUGEPAGE
        madvise(p, bytes, MADV_HUGEPAGE);
#endif
        at = static_cast<uint32_t*>(p);
        return true;
    }
};

// A slot's entry of the order: the offset of its position in the pair, and where its mirror
// stands (as in a head's PARTNER_SHIFT bits).
constexpr uint32_t ORDER_OFFSET = (1u << 30) - 1;
constexpr uint32_t ORDER_PARTNER_SHIFT = 30;

struct PairWork {
    uint64_t base = 0, n = 0;
    Values value; // by slot; until the moves are worked out, the order entry of the slot
    std::vector<StreamChunk> chunks;
    uint32_t* order() const { return value.at; }
};

int progress_of(const Spot& s) {
    int sum = 0;
    for (int k = 0; k < 2; ++k)
        for (uint32_t m = s.path[k]; m; m &= m - 1) sum += std::countr_zero(m);
    return sum;
}

// The pair's own stretch of the table holds no values until the pair is solved: until then
// it holds the order's inverse, each position's slot, as the bits of its float.
inline uint32_t slot_in(const std::vector<float>& table, uint64_t i) {
    return std::bit_cast<uint32_t>(table[i]);
}

struct QuickGroup {
    uint64_t start;                        // the group's first index
    uint64_t times_ms, times_rf, times_mp; // the multipliers of the first three ranks
};

// The solver's own quick ranking and moves: lookup tables where spot_rank and spot_move loop
// and branch, since building a pair's moves ranks every successor of every position.
struct Quick {
    const SolveIndex* x;
    const Colex* cx;
    uint16_t own_shared[2][512], own_priv[2][512]; // by the mover's path mask, in two halves
    uint16_t rival_shared[2][512];                 // by the rival's, in the mover's cells
    uint8_t pext6[64][64];                         // [mask][bits]: the bits at the mask's ones
    uint8_t pdep6[64][64]; // [mask][bits]: the low bits put at the mask's ones, in order
    // Back from cells to path masks, by six cells at a time.
    uint32_t path_shared[2][2][64], path_priv[2][64]; // [side's numbering][half][cells]
    uint8_t pop[1 << MASK_BITS];
    uint8_t rival_of[SQUARE_SLOTS + 1]; // the rival's number of a shared square, else 0
    bool rosette[SQUARE_SLOTS + 1];
    uint32_t rosettes; // the same as a mask of squares
    uint32_t landing;  // squares a move may end on: 1..L+1, home
    uint32_t all_shared;
    // The groups by slot as in `group_of`, each with what its four ranks are multiplied by,
    // so that a rank is four independent products and one read of the group: no chain of
    // multiplications waiting on one another, nor a second read through `groups`.
    std::vector<QuickGroup> by_slot;
    uint32_t layer_stride, a_stride, b_stride, p_stride; // of a slot in `by_slot`
};

void quick_init(Quick& k, const SolveIndex& x) {
    k = Quick{};
    k.x = &x;
    k.cx = &colex();
    for (int half = 0; half < 2; ++half)
        for (uint32_t bits = 0; bits < 512; ++bits) {
            const uint32_t mask = bits << (9 * half);
            for (int c = 0; c < x.n_shared; ++c) {
                if (mask >> x.shared_squares[c] & 1) k.own_shared[half][bits] |= uint16_t(1u << c);
                if (mask >> x.shared_rival[c] & 1) k.rival_shared[half][bits] |= uint16_t(1u << c);
            }
            for (int i = 0; i < x.n_private; ++i)
                if (mask >> x.private_squares[i] & 1) k.own_priv[half][bits] |= uint16_t(1u << i);
        }
    for (uint32_t m = 0; m < 64; ++m)
        for (uint32_t b = 0; b < 64; ++b) {
            uint32_t out = 0;
            for (int i = 0, j = 0; i < 6; ++i) {
                if (!(m >> i & 1)) continue;
                out |= (b >> i & 1) << j;
                ++j;
            }
            k.pext6[m][b] = uint8_t(out);
            uint32_t put = 0;
            for (int i = 0, j = 0; i < 6; ++i) {
                if (!(m >> i & 1)) continue;
                put |= (b >> j & 1) << i;
                ++j;
            }
            k.pdep6[m][b] = uint8_t(put);
        }
    for (int half = 0; half < 2; ++half)
        for (uint32_t cells = 0; cells < 64; ++cells)
            for (int i = 0; i < 6; ++i) {
                if (!(cells >> i & 1)) continue;
                const int c = 6 * half + i;
                if (c < x.n_shared) {
                    k.path_shared[0][half][cells] |= 1u << x.shared_squares[c];
                    k.path_shared[1][half][cells] |= 1u << x.shared_rival[c];
                }
                if (c < x.n_private) k.path_priv[half][cells] |= 1u << x.private_squares[c];
            }
    for (uint32_t m = 0; m < (1u << MASK_BITS); ++m) k.pop[m] = uint8_t(std::popcount(m));
    for (int q = 0; q <= x.L; ++q) {
        k.rival_of[q] = uint8_t(rival_square(x.variant, q));
        k.rosette[q] = is_rosette(x.variant, q);
        if (k.rosette[q]) k.rosettes |= 1u << q;
    }
    k.landing = ((2u << (x.L + 1)) - 1) & ~1u;
    k.all_shared = (1u << x.n_shared) - 1;
    k.p_stride = uint32_t(x.n_private + 1);
    k.b_stride = k.p_stride * k.p_stride;
    k.a_stride = k.b_stride * uint32_t(x.n_shared + 1);
    k.layer_stride = k.a_stride * uint32_t(x.n_shared + 1);
    k.by_slot.assign(x.group_of.size(), QuickGroup{});
    for (size_t i = 0; i < x.group_of.size(); ++i) {
        if (x.group_of[i] == NO_GROUP) continue;
        const SolveGroup& g = x.groups[x.group_of[i]];
        k.by_slot[i] = {g.start, g.size_rival_shared * g.size_mover_priv * g.size_rival_priv,
                        g.size_mover_priv * g.size_rival_priv, g.size_rival_priv};
    }
}

inline uint32_t halves(const uint16_t (&t)[2][512], uint32_t mask) {
    return uint32_t(t[0][mask & 511]) | t[1][mask >> 9];
}

inline uint64_t quick_rank(const Quick& k, uint32_t mover, uint32_t rival, int h0, int h1) {
    const SolveIndex& x = *k.x;
    const uint32_t ms = halves(k.own_shared, mover), rs = halves(k.rival_shared, rival);
    const uint32_t mp = halves(k.own_priv, mover), rp = halves(k.own_priv, rival);
    const uint32_t free = ~ms & k.all_shared;
    const uint32_t rf = k.pext6[free & 63][rs & 63] | uint32_t(k.pext6[free >> 6][(rs >> 6) & 63])
                                                          << k.pop[free & 63];
    const QuickGroup& g =
        k.by_slot[uint32_t(h0 * x.pieces + h1) * k.layer_stride + k.pop[ms] * k.a_stride +
                  k.pop[rf] * k.b_stride + k.pop[mp] * k.p_stride + k.pop[rp]];
    const uint32_t* rank = k.cx->rank;
    return g.start + rank[ms] * g.times_ms + rank[rf] * g.times_rf + rank[mp] * g.times_mp +
           rank[rp];
}

inline uint32_t sixes(const uint32_t (&t)[2][64], uint32_t cells) {
    return t[0][cells & 63] | t[1][cells >> 6 & 63];
}

// unrank_in by the tables: the same spot without a loop over the cells.
Spot quick_unrank_in(const Quick& k, const SolveGroup& g, uint64_t i) {
    const auto [ms, rf, mp, rp] = group_masks(*k.cx, g, i);
    // The rival's pieces back from the mover's free cells to every cell.
    const uint32_t free = ~ms & k.all_shared;
    const uint32_t rs = k.pdep6[free & 63][rf & 63] |
                        uint32_t(k.pdep6[free >> 6 & 63][(rf >> k.pop[free & 63]) & 63]) << 6;
    Spot s{};
    s.home[0] = g.home[0];
    s.home[1] = g.home[1];
    s.path[0] = sixes(k.path_shared[0], ms) | sixes(k.path_priv, mp);
    s.path[1] = sixes(k.path_shared[1], rs) | sixes(k.path_priv, rp);
    return s;
}

// spot_unrank for a run of nearby indices: the group of the last one is tried first.
Spot quick_unrank_near(const Quick& k, uint64_t i, size_t& group) {
    const SolveIndex& x = *k.x;
    const bool inside = group < x.groups.size() && i >= x.groups[group].start &&
                        (group + 1 == x.groups.size() || i < x.groups[group + 1].start);
    if (!inside) group = group_holding(x, i);
    return quick_unrank_in(k, x.groups[group], i);
}

inline int quick_pop(uint32_t m) {
    return std::popcount(m); // a table-free count: masks here are at most 17 bits
}

// The order of the pair: falling progress, each position beside its mirror, otherwise by index;
// its inverse into the pair's stretch of the table. False when cancelled.
bool build_order(const SolveIndex& x, PairWork& w, int threads, const Gate& gate,
                 std::vector<float>& table) {
    const uint64_t n = w.n;
    const auto quick = std::make_unique<Quick>();
    quick_init(*quick, x);
    // Left unset: the gated chunks below write them, so no long stretch of zeros comes first.
    const auto key = std::make_unique_for_overwrite<uint8_t[]>(n);
    const auto mirror = std::make_unique_for_overwrite<uint32_t[]>(n);
    parallel_chunks(n, threads, gate, [&](int, uint64_t lo, uint64_t hi) {
        size_t group = ~size_t(0);
        for (uint64_t i = lo; i < hi; ++i) {
            const Spot s = quick_unrank_near(*quick, w.base + i, group);
            key[i] = uint8_t(progress_of(s));
            mirror[i] =
                uint32_t(quick_rank(*quick, s.path[1], s.path[0], s.home[1], s.home[0]) - w.base);
        }
    });
    uint64_t start[257] = {};
    const bool counted = gated_steps(n, gate, [&](uint64_t lo, uint64_t hi) {
        for (uint64_t i = lo; i < hi; ++i)
            if (mirror[i] >= i) start[255 - key[i]] += mirror[i] == i ? 1 : 2;
    });
    if (!counted) return false;
    for (uint64_t k = 0, at = 0; k < 256; ++k) {
        const uint64_t c = start[k];
        start[k] = at;
        at += c;
    }
    const bool placed = gated_steps(n, gate, [&](uint64_t lo, uint64_t hi) {
        for (uint64_t i = lo; i < hi; ++i) {
            if (mirror[i] < i) continue;
            uint64_t& at = start[255 - key[i]];
            if (mirror[i] == i) {
                w.order()[at++] = uint32_t(i);
                continue;
            }
            w.order()[at++] = uint32_t(i) | 1u << ORDER_PARTNER_SHIFT;
            w.order()[at++] = mirror[i] | 2u << ORDER_PARTNER_SHIFT;
        }
    });
    if (!placed) return false;
    // Scattered writes, each its own: on every thread.
    parallel_chunks(n, threads, gate, [&](int, uint64_t lo, uint64_t hi) {
        for (uint64_t o = lo; o < hi; ++o)
            table[w.base + (w.order()[o] & ORDER_OFFSET)] = std::bit_cast<float>(uint32_t(o));
    });
    return gate_open(gate);
}

// Values while a pair is solved are fixed point in 32 bits: steps of 2^-32, finer than any
// tolerance asked of the solve, in half the memory (and the cache) of a double.
constexpr double FIXED_UNIT = 0x1p-32;
constexpr double FIXED_TOP = 4294967295.0;

// Relaxed atomic access through the builtins: the browser build's C++ library has no
// std::atomic_ref.
inline double load(const Values& v, uint32_t slot) {
    return double(__atomic_load_n(&v.at[slot], __ATOMIC_RELAXED)) * FIXED_UNIT;
}

inline void put(Values& v, uint32_t slot, double value) {
    const double scaled = std::clamp(value * 4294967296.0 + 0.5, 0.0, FIXED_TOP);
    __atomic_store_n(&v.at[slot], uint32_t(scaled), __ATOMIC_RELAXED);
}

constexpr uint64_t NOWHERE = ~uint64_t(0), WON = NOWHERE - 1; // where a move out of the pair leads
constexpr uint64_t LOST = NOWHERE - 2; // a guess's neighbour where the rival has won

// Where a first guess of a position's value looks: the same position with more pieces home
// (`more0` of the mover's, `more1` of the rival's), in layers solved before. A waiting piece
// goes home, or with none waiting the one nearest home. WON or LOST when that ends the game,
// NOWHERE when both sides would finish.
inline uint64_t guess_spot(const Quick& q, const Spot& s, int more0, int more1) {
    const SolveIndex& x = *q.x;
    if (s.home[0] + more0 == x.pieces) return more1 ? NOWHERE : WON;
    if (s.home[1] + more1 == x.pieces) return more0 ? NOWHERE : LOST;
    uint32_t path[2] = {s.path[0], s.path[1]};
    const int more[2] = {more0, more1};
    for (int side = 0; side < 2; ++side)
        if (more[side] && x.pieces - quick_pop(path[side]) - s.home[side] == 0)
            path[side] &= ~(1u << (31 - std::countl_zero(path[side])));
    return quick_rank(q, path[0], path[1], s.home[0] + more0, s.home[1] + more1);
}

// Works out the moves of every position of the pair, in chunks that never split a position
// from its mirror. False when cancelled.
bool build_stream(const SolveIndex& x, const std::vector<float>& table, PairWork& w, int threads,
                  const Gate& gate) {
    const uint64_t n = w.n;
    const auto quick = std::make_unique<Quick>();
    quick_init(*quick, x);
    const Quick& q = *quick;
    w.chunks.clear();
    for (uint64_t o = 0; o < n;) {
        uint64_t end = std::min(n, o + STREAM_CHUNK);
        // A position and its mirror stay together.
        if (end < n && w.order()[end - 1] >> ORDER_PARTNER_SHIFT == 1) ++end;
        w.chunks.push_back({uint32_t(o), uint32_t(end), {}, {}, {}, {}});
        o = end;
    }
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The chunk's moves by successor's offset in the pair, as the stream keeps them: the
        // first of each throw with moves in the pair, and the others.
        std::vector<uint32_t> firsts, others;
        std::vector<uint64_t> leaving; // its moves out of the pair: where they lead, or WON
        std::vector<uint64_t> guess;   // per position, the three neighbours of its first guess
        for (;;) {
            if (!gate_open(gate)) return;
            const size_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= w.chunks.size()) return;
            StreamChunk& ch = w.chunks[c];
            ch.head.resize(ch.end - ch.begin);
            firsts.clear();
            others.clear();
            leaving.clear();
            guess.clear();
            size_t group = ~size_t(0);
            for (uint32_t o = ch.begin; o < ch.end; ++o) {
                const Spot s = quick_unrank_near(q, w.base + (w.order()[o] & ORDER_OFFSET), group);
                const int h0 = s.home[0], h1 = s.home[1];
                const bool waiting = x.pieces - quick_pop(s.path[0]) - h0 > 0;
                uint32_t head = 0;
                // Where a piece may land: not on its own side's pieces nor on a rival's on a
                // rosette, at most just home; the moves of a throw are then the bits of one
                // mask, taken in order of their from squares, without a test for each piece.
                const uint32_t own = s.path[0];
                const uint32_t rivals = sixes(q.path_shared[0], halves(q.rival_shared, s.path[1]));
                const uint32_t open = ~own & ~(rivals & q.rosettes) & q.landing;
                const uint32_t froms = own | (waiting ? 1u : 0u); // square 0: a waiting piece
                for (int roll = 1; roll <= 4; ++roll) {
                    uint32_t count = 0;
                    uint64_t leave = NOWHERE; // one piece at most can bear off with a throw
                    for (uint32_t tos = froms << roll & open; tos; tos &= tos - 1) {
                        const int to = std::countr_zero(tos), from = to - roll;
                        uint32_t mover = own & ~(1u << from);
                        if (to == x.L + 1) {
                            leave = h0 + 1 == x.pieces
                                        ? WON
                                        : quick_rank(q, s.path[1], mover, h1, h0 + 1);
                            continue;
                        }
                        // A rival's piece where it lands goes back.
                        const uint32_t rival = s.path[1] & ~((rivals >> to & 1) << q.rival_of[to]);
                        mover |= 1u << to;
                        // Still in the pair: nobody's home count changed.
                        const bool again = q.rosettes >> to & 1;
                        const uint64_t j = again ? quick_rank(q, mover, rival, h0, h1)
                                                 : quick_rank(q, rival, mover, h1, h0);
                        (count == 0 ? firsts : others)
                            .push_back(uint32_t(j - w.base) | (again ? AGAIN : 0));
                        ++count;
                    }
                    if (leave != NOWHERE) {
                        leaving.push_back(leave);
                        count |= OUT_BIT;
                    }
                    head |= count << (4 * (roll - 1));
                }
                head |= (w.order()[o] >> ORDER_PARTNER_SHIFT) << PARTNER_SHIFT;
                ch.head[o - ch.begin] = head;
                guess.push_back(guess_spot(q, s, 1, 0));
                guess.push_back(guess_spot(q, s, 0, 1));
                guess.push_back(guess_spot(q, s, 1, 1));
            }
            // Positions to slots, and the values of the moves out, in loops of independent
            // reads, which the memory serves many at a time, rather than one read among the
            // ranking of every move.
            constexpr size_t AHEAD = 64;
            for (std::vector<uint32_t>* moves : {&firsts, &others}) {
                std::vector<uint32_t>& m = *moves;
                for (size_t k = 0; k < m.size(); ++k) {
                    if (k + AHEAD < m.size())
                        __builtin_prefetch(&table[w.base + (m[k + AHEAD] & SLOT)]);
                    m[k] = slot_in(table, w.base + (m[k] & SLOT)) | (m[k] & AGAIN);
                }
            }
            ch.outside.resize(leaving.size());
            for (size_t k = 0; k < leaving.size(); ++k) {
                if (k + AHEAD < leaving.size() && leaving[k + AHEAD] != WON)
                    __builtin_prefetch(&table[leaving[k + AHEAD]]);
                ch.outside[k] = leaving[k] == WON ? 1.0f : 1.0f - table[leaving[k]];
            }
            // The chunk's order is read: its slots take their first values. A position's value
            // changes with each side's pieces home about as much whatever the other side has
            // home, so one more piece of each side, less one more of both, comes close to it:
            // the sweeps start far nearer the fixed point than from 1/2 (a quarter fewer of them).
            auto known = [&](uint64_t i) {
                return i == WON ? 1.0 : i == LOST ? 0.0 : double(table[i]);
            };
            for (size_t k = 0; k < guess.size(); k += 3) {
                for (size_t d = 0; d < 3; ++d)
                    if (k + AHEAD + d < guess.size() && guess[k + AHEAD + d] < LOST)
                        __builtin_prefetch(&table[guess[k + AHEAD + d]]);
                const double mover = known(guess[k]), rival = known(guess[k + 1]);
                const double first =
                    guess[k + 2] == NOWHERE
                        ? 0.5 * (mover + rival)
                        : std::clamp(mover + rival - known(guess[k + 2]), 0.0, 1.0);
                put(w.value, uint32_t(ch.begin + k / 3), first);
            }
            // Copied whole, each to its exact size: the streams of the largest pair are most
            // of the solve's peak.
            ch.primary.reserve(firsts.size() + PREFETCH_AHEAD);
            ch.primary.assign(firsts.begin(), firsts.end());
            ch.secondary.reserve(others.size() + PREFETCH_AHEAD);
            ch.secondary.assign(others.begin(), others.end());
            // What the prefetches read past the end.
            ch.primary.insert(ch.primary.end(), PREFETCH_AHEAD, 0u);
            ch.secondary.insert(ch.secondary.end(), PREFETCH_AHEAD, 0u);
        }
    };
    const int used = int(std::min<size_t>(size_t(std::max(threads, 1)), w.chunks.size()));
    std::vector<std::thread> pool;
    for (int t = 1; t < used; ++t) pool.emplace_back(worker);
    worker();
    for (auto& th : pool) th.join();
    return gate_open(gate);
}

// One position's throws that move: the chance they add, with the best move of each, and the
// chance of a pass (a 0, or a throw without a legal move).
struct Backed {
    double moved, pass;
};

// A full sweep weighs every move and keeps the best of each throw first; a policy sweep takes
// only those, which reads a third of the values and of the moves. The values of a policy
// sweep head for those moves' fixed point, and the next full sweep puts right what they got
// wrong.
constexpr uint32_t OUT_CHOSEN = 1u << 20; // << roll - 1: a move leaving the pair is the best
// A move whose value falls short of its throw's best by more than this many times the values'
// distance to the fixed point can never be the best (each value it compares is off by at most
// that distance), so a full sweep drops it for good; the factor is the estimate's margin.
constexpr double DROP_DISTANCES = 16;

// A move's value for the mover in the values' steps of 2^-32, exact in 64 bits: v after a
// rosette (the mover again), else 1 - v; without a branch. Integers, not doubles, since a
// full sweep weighs a dozen moves a position.
inline uint64_t after(const Values& value, uint32_t m) {
    const uint64_t v = __atomic_load_n(&value.at[m & SLOT], __ATOMIC_RELAXED);
    const uint64_t flip = uint64_t(m >> 31) - 1; // all ones unless the mover throws again
    return ((v ^ flip) - flip) + (flip & ONE_STEPS);
}

template <bool FULL> struct Cursor {
    uint32_t* primary;
    uint32_t* secondary;
    const float* outside;
    uint32_t* kept; // a full sweep writes back the other moves it keeps, never past `secondary`
    double drop;    // a full sweep's margin in steps: a move this far below the best is dropped
};

template <bool FULL> inline Backed back_up(const Values& value, uint32_t& head, Cursor<FULL>& c) {
    // The throws' chances are sixteenths: the moves inside the pair add up exactly, in steps
    // of 2^-36; those out of the pair, floats, apart.
    uint64_t inside = 0;
    double out_moved = 0;
    uint32_t pass = ODDS16[0];
    uint32_t chosen = 0;
    for (int roll = 1; roll <= 4; ++roll) {
        const uint32_t bits = head >> (4 * (roll - 1)) & 15, count = bits & 7;
        if (bits == 0) {
            pass += ODDS16[roll];
            continue;
        }
        const double out = bits & OUT_BIT ? double(*c.outside++) : -1.0;
        if (count == 0) {
            out_moved += SOLVE_ODDS[roll] * out;
            continue;
        }
        __builtin_prefetch(&value.at[c.primary[PREFETCH_PRIMARY] & SLOT]);
        if constexpr (FULL) {
            uint64_t top = after(value, *c.primary);
            for (uint32_t e = 0; e + 1 < count; ++e) {
                __builtin_prefetch(&value.at[c.secondary[e + PREFETCH_SECONDARY] & SLOT]);
                const uint64_t v = after(value, c.secondary[e]);
                if (v > top) {
                    top = v;
                    std::swap(*c.primary, c.secondary[e]);
                }
            }
            const double out_steps = out * ONE_STEPS;
            double best = double(top);
            if (out_steps > best) {
                chosen |= OUT_CHOSEN << (roll - 1);
                best = out_steps;
                out_moved += SOLVE_ODDS[roll] * out;
            } else {
                inside += ODDS16[roll] * top;
            }
            // No move falls short of its best by a whole 1: with a margin that wide (the
            // early full sweeps') every move stays, unlooked at.
            if (c.drop >= double(ONE_STEPS)) {
                c.kept += count - 1;
            } else {
                uint32_t kept = 1;
                for (uint32_t e = 0; e + 1 < count; ++e)
                    if (best - double(after(value, c.secondary[e])) <= c.drop) {
                        // Written only once a move before it was dropped: a sweep that drops
                        // nothing leaves the stream's memory clean.
                        if (c.kept != &c.secondary[e]) *c.kept = c.secondary[e];
                        ++c.kept;
                        ++kept;
                    }
                head = (head & ~(7u << (4 * (roll - 1)))) | kept << (4 * (roll - 1));
            }
        } else if (!(head & OUT_CHOSEN << (roll - 1))) {
            inside += ODDS16[roll] * after(value, *c.primary);
        } else {
            out_moved += SOLVE_ODDS[roll] * out;
        }
        ++c.primary;
        c.secondary += count - 1;
    }
    if constexpr (FULL) head = (head & ~(15u * OUT_CHOSEN)) | chosen;
    return {double(inside) * 0x1p-36 + out_moved, double(pass) / 16};
}

// Late in a pair the moves hardly change and the values close in on their fixed point by
// about the same factor each policy sweep, mostly along one direction. Two policy sweeps
// that keep each position's change tell that factor r (this change against the last, over
// the pair); every value then lies about change * r / (1 - r) short of the fixed point, and
// a leap there spares the sweeps it would take. The fixed point is the same; the next
// policy sweep and the full sweep after it put right what the leap overshot.
constexpr int POLICY_SWEEPS = 4;      // after each full sweep; the last but one may leap
constexpr int MOST_POLICY_SWEEPS = 8; // between full sweeps once the moves have settled
constexpr double CHANGE_STEPS = 127;  // a kept change, in steps of its sweep's unit either way
constexpr double LEAP_LEAST = 0.2;    // factors outside these: no leap (too little to gain,
constexpr double LEAP_MOST = 0.95;    // or too far to trust)
// Changes of a few steps of the values' fixed point are their rounding, which a leap would
// only magnify: none below this many steps.
constexpr double LEAP_ABOVE = 16;

// What a sweep of a chunk found: its largest change, and the sums of this sweep's changes
// times the last sweep's and of the last sweep's squared.
struct SweepSums {
    double worst = 0, cross = 0, last = 0;
};

// One sweep over a chunk. A full sweep drops the moves `drop` below their throw's best. Each
// change is kept in steps of `unit`; `last_unit` reads the steps the sweep before kept.
template <bool FULL, bool RECORD>
SweepSums sweep_chunk(Values& value, StreamChunk& ch, int8_t* changes, double drop, double unit,
                      double last_unit) {
    Cursor<FULL> c{ch.primary.data(), ch.secondary.data(), ch.outside.data(), ch.secondary.data(),
                   drop * double(ONE_STEPS)};
    SweepSums sums;
    const double per_step = 1 / unit;
    auto store = [&](uint32_t o, double v) {
        const double d = v - load(value, o);
        put(value, o, v);
        sums.worst = std::max(sums.worst, std::fabs(d));
        if constexpr (!RECORD) return;
        const double before = double(changes[o]) * last_unit;
        sums.cross += d * before;
        sums.last += before * before;
        const double steps = std::clamp(d * per_step, -CHANGE_STEPS, CHANGE_STEPS);
        changes[o] = int8_t(steps + std::copysign(0.5, steps)); // to the nearest, no branch
    };
    for (uint32_t o = ch.begin; o < ch.end; ++o) {
        uint32_t& head = ch.head[o - ch.begin];
        const uint32_t partner = head >> PARTNER_SHIFT & 3;
        const Backed s = back_up<FULL>(value, head, c);
        if (partner == 0) {
            // v = pass (1 - v) + moved
            store(o, (s.pass + s.moved) / (1 + s.pass));
        } else if (partner == 1) {
            const Backed t = back_up<FULL>(value, ch.head[o + 1 - ch.begin], c);
            // v_s = p_s (1 - v_t) + m_s and v_t = p_t (1 - v_s) + m_t, both at once.
            const double vs = (s.pass * (1 - t.pass - t.moved) + s.moved) / (1 - s.pass * t.pass);
            store(o, vs);
            store(o + 1, t.pass * (1 - vs) + t.moved);
            ++o;
        } else {
            // The second of a pair whose first is in another chunk: the chunks never allow it.
            store(o, s.pass * (1 - load(value, o - 1)) + s.moved);
        }
    }
    return sums;
}

// The leap: each value moved on by `times` its last change.
void leap_chunk(Values& value, const StreamChunk& ch, const int8_t* changes, double times,
                double unit) {
    for (uint32_t o = ch.begin; o < ch.end; ++o)
        put(value, o, load(value, o) + times * unit * double(changes[o]));
}

} // namespace

bool solve_table(const SolveIndex& x, std::vector<float>& table, int min_home, int threads,
                 double tolerance, const std::function<void(const SolveReport&)>& done,
                 const std::function<void(const SolveProgress&)>& progress,
                 const std::atomic<bool>* cancel, const std::atomic<bool>* hold) {
    const double began = seconds_now();
    const Gate gate{cancel, hold};
    if (!gate_open(gate)) return false;

    uint64_t total = 0, finished = 0;
    for (const LayerPair& pair : solve_pairs(x))
        if (pair.home_a >= min_home) total += pair.end - pair.start;
    table.assign(x.count, 0.0f);
    const int used = std::max(threads, 1);
    double last_said = -1;
    int expected_sweeps = 20;
    auto tell = [&](int a, int b, double share, bool force) {
        if (!progress) return;
        const double spent = seconds_now() - began;
        if (!force && spent - last_said < 0.25) return;
        last_said = spent;
        progress({a, b, share, spent, share > 0.02 ? spent * (1 - share) / share : -1.0});
    };
    auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    for (const LayerPair& pair : solve_pairs(x)) {
        if (pair.home_a < min_home) continue;
        if (!gate_open(gate)) return false;
        const double start = seconds_now();
        PairWork w;
        w.base = pair.start;
        w.n = pair.end - pair.start;
        const int pair_threads = w.n < 65536 ? 1 : used;
        if (!w.value.make(w.n)) return false; // the order first, then the values
        if (!build_order(x, w, pair_threads, gate, table)) return false;
        if (!build_stream(x, table, w, pair_threads, gate)) return false;

        const double built = seconds_now() - start;
        uint64_t moves = 0;
        for (const StreamChunk& ch : w.chunks)
            moves += ch.primary.size() + ch.secondary.size() - 2 * PREFETCH_AHEAD;
        // The largest change of a sweep shrinks by about the same factor each sweep; the
        // distance to the fixed point is then at most change * rate / (1 - rate). Only a full
        // sweep can tell, since a policy sweep does not look at every move; a policy sweep
        // that finds the values that close has the next sweep check it. A leap makes the
        // next changes smaller than the sweeps alone would: the rate is never taken below
        // the slowest factor the policy sweeps showed.
        double last_full = 0, rate = 1, slowest = 0, last_change = 1, last_unit = 1;
        int sweeps = 0, fulls = 0, last_full_at = 0, next_full = 0, gap = POLICY_SWEEPS;
        double last_policy = 0; // the last policy sweep's change
        std::vector<SweepSums> sums(static_cast<size_t>(used));
        const auto changes = std::make_unique<int8_t[]>(w.n);
        auto over_chunks = [&](const auto& body) {
            std::atomic<size_t> next{0};
            auto worker = [&](int t) {
                for (;;) {
                    if (!gate_open(gate)) return;
                    const size_t c = next.fetch_add(1, std::memory_order_relaxed);
                    if (c >= w.chunks.size()) return;
                    body(t, w.chunks[c]);
                }
            };
            if (pair_threads <= 1 || w.chunks.size() <= 1) {
                worker(0);
                return;
            }
            std::vector<std::thread> pool;
            for (int t = 1; t < pair_threads; ++t) pool.emplace_back(worker, t);
            worker(0);
            for (auto& th : pool) th.join();
        };
        for (;;) {
            const bool full = sweeps == next_full;
            // The two policy sweeps before the last one keep their changes; the second leaps.
            const bool keep =
                !full && fulls >= 2 && sweeps + 3 >= next_full && sweeps + 1 < next_full;
            const bool may_leap = keep && sweeps + 2 == next_full;
            const double drop =
                fulls >= 3 && rate < 1 ? DROP_DISTANCES * last_full * rate / (1 - rate) : HUGE_VAL;
            // Changes shrink: twice the last sweep's largest covers this one's.
            const double unit = std::max(2 * last_change, FIXED_UNIT) / CHANGE_STEPS;
            std::fill(sums.begin(), sums.end(), SweepSums{});
            over_chunks([&](int t, StreamChunk& ch) {
                const SweepSums got =
                    full   ? sweep_chunk<true, false>(w.value, ch, nullptr, drop, unit, last_unit)
                    : keep ? sweep_chunk<false, true>(w.value, ch, changes.get(), drop, unit,
                                                      last_unit)
                           : sweep_chunk<false, false>(w.value, ch, nullptr, drop, unit, last_unit);
                SweepSums& to = sums[size_t(t)];
                to.worst = std::max(to.worst, got.worst);
                to.cross += got.cross;
                to.last += got.last;
            });
            ++sweeps;
            if (cancelled()) return false;
            SweepSums all;
            for (const SweepSums& t : sums) {
                all.worst = std::max(all.worst, t.worst);
                all.cross += t.cross;
                all.last += t.last;
            }
            const double change = all.worst;
            last_change = change;
            last_unit = unit;
            if (!full) {
                const double factor = may_leap && all.last > 0 ? all.cross / all.last : 0;
                if (factor > 0 && factor < 1) slowest = std::max(slowest, factor);
                if (factor > LEAP_LEAST && factor < LEAP_MOST && change > LEAP_ABOVE * FIXED_UNIT) {
                    const double times = factor / (1 - factor);
                    over_chunks([&](int, StreamChunk& ch) {
                        leap_chunk(w.value, ch, changes.get(), times, unit);
                    });
                    if (cancelled()) return false;
                    continue;
                }
                last_policy = change;
                if (fulls >= 3 && rate < 1 && change * rate / (1 - rate) <= tolerance)
                    next_full = sweeps;
                continue;
            }
            ++fulls;
            if (fulls >= 2 && last_full > 0)
                rate =
                    std::max(slowest, std::pow(change / last_full, 1.0 / (sweeps - last_full_at)));
            last_full = change;
            last_full_at = sweeps;
            // A change of a few steps of the fixed point is its rounding, not a distance.
            if (change <= 4 * FIXED_UNIT ||
                (fulls >= 3 && rate < 1 && change * rate / (1 - rate) <= tolerance))
                break;
            // A full sweep that changed the values no more than the policy sweep before it
            // found the moves settled: the next one can wait longer.
            gap = change <= last_policy ? std::min(2 * gap, MOST_POLICY_SWEEPS) : POLICY_SWEEPS;
            next_full = sweeps + gap;
            tell(pair.home_a, pair.home_b,
                 (double(finished) +
                  double(w.n) * std::min(0.95, double(sweeps) / expected_sweeps)) /
                     double(std::max<uint64_t>(total, 1)),
                 false);
        }
        // Scattered reads, each position writing only its own entry: on every thread.
        parallel_chunks(w.n, pair_threads, gate, [&](int, uint64_t lo, uint64_t hi) {
            constexpr uint64_t AHEAD = 16;
            float* at = table.data() + w.base;
            for (uint64_t i = lo; i < hi; ++i) {
                if (i + AHEAD < hi)
                    __builtin_prefetch(&w.value.at[slot_in(table, w.base + i + AHEAD)]);
                at[i] = float(double(w.value.at[slot_in(table, w.base + i)]) * FIXED_UNIT);
            }
        });
        if (!gate_open(gate)) return false;
        expected_sweeps = sweeps + 2;
        if (done)
            done({pair.home_a, pair.home_b, w.n, sweeps, seconds_now() - start, built, moves});
        finished += w.n;
        tell(pair.home_a, pair.home_b, total ? double(finished) / double(total) : 1.0, true);
    }
    return true;
}

// Measured on royal and Twenty Squares: a pair's working set is its values (holding the order
// while the moves are worked out), heads, moves (about 12.5 a position, 4 bytes each) and the
// values of the moves out, and a byte for the change a policy sweep keeps; the order's inverse
// lives in the pair's own stretch of the table, and the finished values of the whole table
// stay beside it as floats. Royal measured 64.5.
constexpr double PAIR_BYTES_PER_POSITION = 65;
// Two cores of the machine the figures were taken on solved royal in about 180 s and Twenty
// Squares in 50 s at the tool's tolerance (150-159 s and 45 s since pairs start from the
// fuller layers' values, 146 s and 36 s since late sweeps leap, and 12-15 % less processor
// time since they weigh moves in integers and the tool stops at 3e-8); this allows for the game's
// finer one and a slower machine: royal 220 s, twenty 66 s. (The Long Way Round's larger pairs cost
// more a position: 974 s, 3.9e-6, before the moves were dropped and prefetched further; not
// measured since.)
constexpr double CORE_SECONDS_PER_POSITION = 3.2e-6;

uint64_t solve_peak_bytes(const SolveIndex& x) {
    uint64_t largest = 0;
    for (const LayerPair& p : solve_pairs(x)) largest = std::max(largest, p.end - p.start);
    return x.count * sizeof(float) + uint64_t(double(largest) * PAIR_BYTES_PER_POSITION);
}

double solve_seconds_estimate(const SolveIndex& x, int threads) {
    // Threads beyond two share the memory's bandwidth: each adds about half a core (eight
    // threads solved The Long Way Round in 321 s).
    const double t = threads <= 2 ? std::max(threads, 1) : 2 + 0.5 * (threads - 2);
    return double(x.count) * CORE_SECONDS_PER_POSITION / t;
}
