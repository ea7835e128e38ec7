#include "solve/solve.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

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

// Runs body(begin, end) over [0, n) in chunks on up to `threads` threads.
template <typename Body> void parallel_chunks(uint64_t n, int threads, const Body& body) {
    constexpr uint64_t CHUNK = 4096;
    const uint64_t chunks = (n + CHUNK - 1) / CHUNK;
    const int used = int(std::min<uint64_t>(uint64_t(std::max(threads, 1)), chunks));
    std::atomic<uint64_t> next{0};
    auto worker = [&](int t) {
        for (;;) {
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

Spot spot_unrank(const SolveIndex& x, uint64_t i) {
    const Colex& cx = colex();
    auto it = std::upper_bound(x.groups.begin(), x.groups.end(), i,
                               [](uint64_t v, const SolveGroup& g) { return v < g.start; });
    const SolveGroup& g = *(it - 1);
    uint64_t r = i - g.start;
    const uint32_t rival_priv = cx.masks[g.priv[1]][r % g.size_rival_priv];
    r /= g.size_rival_priv;
    const uint32_t mover_priv = cx.masks[g.priv[0]][r % g.size_mover_priv];
    r /= g.size_mover_priv;
    const uint32_t rival_free = cx.masks[g.shared[1]][r % g.size_rival_shared];
    r /= g.size_rival_shared;
    const uint32_t mover_shared = cx.masks[g.shared[0]][r];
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

// A pair's moves, worked out once: each position's reply when the turn passes, and per throw
// the best value that leaves the pair (a win or a fuller layer, already final) beside the
// moves that stay in it. Sweeps then only read and write values.
struct PairMoves {
    std::vector<uint32_t> pass;  // index in the pair of the position after a pass
    std::vector<float> outside;  // [4 * i + roll - 1]: best value leaving the pair, or -1
    std::vector<uint64_t> first; // [4 * i + roll - 1]: first entry in `moves`; one extra
    std::vector<uint32_t> moves; // index in the pair, top bit set when the mover goes again
};

constexpr uint32_t AGAIN = 1u << 31;

void build_moves(const SolveIndex& x, const std::vector<float>& table, uint64_t base, uint64_t n,
                 int threads, PairMoves& pm) {
    pm.pass.assign(n, 0);
    pm.outside.assign(4 * n, -1.0f);
    // Per chunk lists first, joined in order afterwards, so the layout does not depend on
    // which thread took which chunk.
    constexpr uint64_t CHUNK = 4096;
    const uint64_t chunks = (n + CHUNK - 1) / CHUNK;
    std::vector<std::vector<uint32_t>> lists(chunks);
    std::vector<std::vector<uint32_t>> counts(chunks);
    parallel_chunks(n, threads, [&](int, uint64_t lo, uint64_t hi) {
        auto& list = lists[lo / CHUNK];
        auto& count = counts[lo / CHUNK];
        for (uint64_t i = lo; i < hi; ++i) {
            const Spot s = spot_unrank(x, base + i);
            pm.pass[i] = uint32_t(spot_rank(x, spot_swap(s)) - base);
            for (int roll = 1; roll <= 4; ++roll) {
                uint32_t c = 0;
                float out = -1.0f;
                for (int from = 0; from <= x.L; ++from) {
                    SpotMove m;
                    if (!spot_move(x.variant, s, from, roll, m)) continue;
                    if (m.won) {
                        out = 1.0f;
                        continue;
                    }
                    const uint64_t j =
                        m.again ? spot_rank(x, m.after) : spot_rank(x, spot_swap(m.after));
                    if (j - base < n) {
                        list.push_back(uint32_t(j - base) | (m.again ? AGAIN : 0));
                        ++c;
                    } else {
                        out = std::max(out, m.again ? table[j] : 1.0f - table[j]);
                    }
                }
                pm.outside[4 * i + roll - 1] = out;
                count.push_back(c);
            }
        }
    });
    pm.first.assign(4 * n + 1, 0);
    uint64_t total = 0;
    for (uint64_t c = 0, k = 0; c < chunks; ++c)
        for (uint32_t m : counts[c]) {
            pm.first[k++] = total;
            total += m;
        }
    pm.first[4 * n] = total;
    pm.moves.resize(total);
    for (uint64_t c = 0, at = 0; c < chunks; ++c) {
        std::copy(lists[c].begin(), lists[c].end(), pm.moves.begin() + at);
        at += lists[c].size();
        std::vector<uint32_t>().swap(lists[c]);
    }
}

} // namespace

bool solve_table(const SolveIndex& x, std::vector<float>& table, int min_home, int threads,
                 double tolerance, const std::function<void(const SolveReport&)>& done,
                 const std::function<void(const SolveProgress&)>& progress,
                 const std::atomic<bool>* cancel) {
    const double began = seconds_now();
    uint64_t total = 0, finished = 0;
    for (const LayerPair& pair : solve_pairs(x))
        if (pair.home_a >= min_home) total += pair.end - pair.start;
    table.assign(x.count, 0.0f);
    std::vector<double> cur;
    PairMoves pm;
    const int used = std::max(threads, 1);
    std::vector<double> worst(static_cast<size_t>(used));
    for (const LayerPair& pair : solve_pairs(x)) {
        if (pair.home_a < min_home) continue;
        if (cancel && cancel->load()) return false;
        const double start = seconds_now();
        const uint64_t n = pair.end - pair.start, base = pair.start;
        build_moves(x, table, base, n, used, pm);
        cur.assign(n, 0.5);
        // Values are updated in place, each sweep reading what the others already wrote
        // (faster to converge than keeping two copies); the fixed point is the same.
        auto get = [&](uint32_t j) {
            return std::atomic_ref<double>(cur[j]).load(std::memory_order_relaxed);
        };
        int sweeps = 0;
        for (;;) {
            std::fill(worst.begin(), worst.end(), 0.0);
            parallel_chunks(n, n < 65536 ? 1 : used, [&](int t, uint64_t lo, uint64_t hi) {
                double w = worst[t];
                for (uint64_t i = lo; i < hi; ++i) {
                    const double pass = 1.0 - get(pm.pass[i]);
                    double total = SOLVE_ODDS[0] * pass;
                    for (int roll = 1; roll <= 4; ++roll) {
                        const uint64_t k = 4 * i + roll - 1;
                        double best = pm.outside[k];
                        for (uint64_t e = pm.first[k]; e < pm.first[k + 1]; ++e) {
                            const uint32_t m = pm.moves[e];
                            const double v = get(m & ~AGAIN);
                            best = std::max(best, m & AGAIN ? v : 1.0 - v);
                        }
                        total += SOLVE_ODDS[roll] * (best < 0 ? pass : best);
                    }
                    w = std::max(w, std::fabs(total - get(uint32_t(i))));
                    std::atomic_ref<double>(cur[i]).store(total, std::memory_order_relaxed);
                }
                worst[t] = w;
            });
            ++sweeps;
            if (cancel && cancel->load()) return false;
            if (*std::max_element(worst.begin(), worst.end()) <= tolerance) break;
        }
        for (uint64_t i = 0; i < n; ++i) table[base + i] = float(cur[i]);
        if (done) done({pair.home_a, pair.home_b, n, sweeps, seconds_now() - start});
        finished += n;
        if (progress) {
            const double share = total ? double(finished) / double(total) : 1.0;
            const double spent = seconds_now() - began;
            progress({pair.home_a, pair.home_b, share, spent,
                      share > 0.01 ? spent * (1 - share) / share : -1.0});
        }
    }
    return true;
}

uint64_t solve_peak_bytes(const SolveIndex& x) {
    uint64_t largest = 0;
    for (const LayerPair& p : solve_pairs(x)) largest = std::max(largest, p.end - p.start);
    return x.count * sizeof(float) + largest * 220;
}

double solve_seconds_estimate(const SolveIndex& x, int threads) {
    return double(x.count) * 16e-6 / std::max(threads, 1);
}

double move_value(const SolveIndex& x, const std::vector<float>& table, const Spot& s, int from,
                  int roll) {
    SpotMove m;
    if (!spot_move(x.variant, s, from, roll, m)) return -1;
    if (m.won) return 1.0;
    if (m.again) return table[spot_rank(x, m.after)];
    return 1.0 - table[spot_rank(x, spot_swap(m.after))];
}

// ---- Perfect play ------------------------------------------------------------------------------

int perfect_move(const SolveIndex& x, const std::vector<float>& table, const Game& game) {
    int moves[MAX_LEGAL];
    const int n = legal_moves(game, moves);
    const Spot s = spot_of(game);
    int best = -1;
    double top = -1;
    for (int i = 0; i < n; ++i) {
        const double v = move_value(x, table, s, moves[i], game.roll);
        if (v > top) {
            top = v;
            best = moves[i];
        }
    }
    return best;
}
