// The level's choice of a move: passes of growing depth over the root's moves, shared among
// threads for Expert, with the noise of the weakest levels and the clock's rules.
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "ai/ai.h"
#include "ai/recursion.h"

using namespace search_detail;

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
constexpr int MAX_PASSES = 13;            // depths 0..12
static_assert(LEVELS[LEVEL_COUNT - 1].depth < MAX_PASSES, "every pass has its place");
// The value search beside a count (choose_split): depth 1 in TABLE_SLOTS entries, deeper in
// 2^VALUE_TABLE_BITS buckets of two, small enough to share the cache with the count's table.
constexpr int VALUE_TABLE_BITS = 18;
constexpr size_t VALUE_TABLE_SLOTS = TABLE_SLOTS + (size_t(2) << VALUE_TABLE_BITS);
constexpr int KEY_BITS = 40; // every rule set's keys are below 2^40
constexpr uint64_t GENERATIONS = uint64_t(1) << (64 - KEY_BITS);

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

// The passes of a value search that runs beside a counting one (choose_split): each finished
// pass is logged, and the search ends once it has logged the last pass the count finished.
struct Follow {
    std::atomic<int> limit{INT_MAX}; // the count's last finished pass, once it has ended
    std::atomic<int> logged{-1};     // the last pass logged
    int cancel = 0;                  // the value search's flag: raised once it is past `limit`
    float value[MAX_PASSES][MAX_LEGAL];
    int best[MAX_PASSES];
};

template <int V>
int choose_in(const Game& game, const int* moves, int count, int level, uint64_t seed,
              Search* searchers, int threads, const ChooseOptions& o, SearchTrace* trace,
              Follow* follow = nullptr) {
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
        Pos q = {};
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
        if (follow != nullptr) {
            std::memcpy(follow->value[d], values, sizeof(float) * size_t(count));
            follow->best[d] = best;
            follow->logged.store(d, std::memory_order_seq_cst);
            if (d >= follow->limit.load(std::memory_order_seq_cst)) return best;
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

constexpr size_t HUGE_PAGE = size_t(2) << 20;

// Zeroed tables for `count` entries, or null. On Linux they are asked for in huge pages: a
// probe lands anywhere in several megabytes, and with small pages most probes would also miss
// the address cache.
TableEntry* tables_alloc(size_t count) {
#ifdef __linux__
    // Mapped with room to spare, then trimmed to start on a huge page's boundary.
    const size_t bytes = count * sizeof(TableEntry);
    const size_t spare = HUGE_PAGE;
    void* p =
        mmap(nullptr, bytes + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = (base + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1);
    if (start > base) munmap(p, start - base);
    if (start - base < spare)
        munmap(reinterpret_cast<void*>(start + bytes), spare - (start - base));
    madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE); // a hint: small pages do too
    return reinterpret_cast<TableEntry*>(start);
#else
    return static_cast<TableEntry*>(std::calloc(count, sizeof(TableEntry)));
#endif
}

void tables_free(TableEntry* tables, size_t count) {
    if (tables == nullptr) return;
#ifdef __linux__
    munmap(tables, count * sizeof(TableEntry));
#else
    (void)count;
    std::free(tables);
#endif
}

int thread_count(int level, const ChooseOptions& o) {
    if (LEVELS[level].depth < 2) return 1; // a pass of depth 1 is too small to share
    int n = o.threads;
    if (n <= 0) n = int(std::thread::hardware_concurrency());
    return n < 1 ? 1 : n > MAX_THREADS ? MAX_THREADS : n;
}

// The value search's table, kept from call to call so that no call pays to map or clear it:
// each call stamps its keys with a generation of its own above the key bits, so no entry of an
// earlier call (perhaps of another rule set) matches. One call at a time takes it; a call that
// finds it taken maps one of its own.
struct ValueTable {
    std::mutex lock;
    TableEntry* entries = nullptr;
    bool taken = false;
    uint64_t generation = 0;
};
ValueTable value_table;
static_assert(2 * (SQUARE_SLOTS - 2) + 8 <= KEY_BITS, "keys leave room for the generation");

// Entries for a value search and the stamp of its keys, or null; `own` when the caller is to
// free them.
TableEntry* value_table_take(uint64_t& stamp, bool& own) {
    {
        const std::lock_guard<std::mutex> hold(value_table.lock);
        if (!value_table.taken && value_table.entries == nullptr)
            value_table.entries = tables_alloc(VALUE_TABLE_SLOTS);
        if (!value_table.taken && value_table.entries != nullptr) {
            if (++value_table.generation == GENERATIONS) {
                std::memset(value_table.entries, 0, VALUE_TABLE_SLOTS * sizeof(TableEntry));
                value_table.generation = 1;
            }
            value_table.taken = true;
            own = false;
            stamp = value_table.generation << KEY_BITS;
            return value_table.entries;
        }
    }
    own = true;
    stamp = 0;
    return tables_alloc(VALUE_TABLE_SLOTS);
}

void value_table_give(TableEntry* entries, bool own) {
    if (own) {
        tables_free(entries, VALUE_TABLE_SLOTS);
        return;
    }
    const std::lock_guard<std::mutex> hold(value_table.lock);
    value_table.taken = false;
}

// The deadline-free search on two threads with the node counts of one. Expectimax prunes
// nothing, so which nodes are searched depends on the table's keys alone, never on a value:
// this thread walks the passes with the small table, keeping its keys and counting, as the
// search alone would (the same nodes, the flag read at the same ones), while a second thread
// values the same passes with a larger table, which finds more of the tree there already.
// Values do not depend on the table, so the answer is the lone search's: the choice and values
// of the last pass the count finished. False, with nothing done, when no thread or table was to
// be had.
template <int V>
bool choose_split(const Game& game, const int* moves, int count, int level, uint64_t seed,
                  Search& S, const ChooseOptions& o, SearchTrace* trace, int& best) {
    uint64_t stamp = 0;
    bool own = false;
    TableEntry* entries = value_table_take(stamp, own);
    if (entries == nullptr) return false;
    auto follow = std::make_unique<Follow>();
    Search valuer;
    search_init(valuer, game.variant, entries, &follow->cancel, INFINITY);
    search_deep_table(valuer, entries, entries + TABLE_SLOTS, VALUE_TABLE_BITS);
    valuer.salt = stamp;
    std::thread helper;
    try {
        helper = std::thread([&] {
            choose_in<V>(game, moves, count, level, seed, &valuer, 1, o, nullptr, follow.get());
        });
    } catch (const std::system_error&) {
        value_table_give(entries, own);
        return false;
    }
    SearchTrace counted = {};
    counted.depth = -1;
    SearchTrace* t = trace != nullptr ? trace : &counted;
    S.count_only = 1;
    best = choose_in<V>(game, moves, count, level, seed, &S, 1, o, t);
    S.count_only = 0;
    // The value search stops once it has logged the count's last pass, at once if it has.
    const int k = t->depth;
    follow->limit.store(k, std::memory_order_seq_cst);
    if (follow->logged.load(std::memory_order_seq_cst) >= k)
        __atomic_store_n(&follow->cancel, 1, __ATOMIC_RELAXED);
    helper.join();
    value_table_give(entries, own);
    if (k >= 0) {
        best = follow->best[k];
        std::memcpy(t->value, follow->value[k], sizeof(float) * size_t(count));
    }
    return true;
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
    // Expert on its clock: a large table for the deep entries beside the small one for depth
    // 1, which would otherwise push them out. Up to 8 threads get the full size.
    int deep_bits = 0;
    if (LEVELS[level].depth >= 2 && options.table_bits > 0) {
        deep_bits = options.table_bits < DEEP_TABLE_BITS ? options.table_bits : DEEP_TABLE_BITS;
    } else if (LEVELS[level].depth >= 2 && options.use_clock) {
        deep_bits = DEEP_TABLE_BITS;
        for (int n = threads; n > 8 && deep_bits > 16; n = (n + 1) / 2) --deep_bits;
    }
    // Fewer tables, fewer threads: every searcher owns one. Short of memory even for one, the
    // large table gives way to the small one.
    size_t slots = 0;
    while (searchers != nullptr && threads >= 1) {
        slots = deep_bits ? (size_t(2) << deep_bits) + TABLE_SLOTS : TABLE_SLOTS;
        tables = tables_alloc(size_t(threads) * slots);
        if (tables != nullptr) break;
        if (threads == 1 && deep_bits != 0)
            deep_bits = 0;
        else
            threads /= 2;
    }
    if (searchers == nullptr || tables == nullptr) {
        tables_free(tables, size_t(threads) * slots);
        std::free(searchers);
        if (trace != nullptr) trace->choice = moves[0];
        return moves[0];
    }
    const double start = search_clock(); // the budget runs from here, after the allocation
    for (int h = 0; h < threads; ++h) {
        search_init(searchers[h], game.variant, tables + size_t(h) * slots, cancel,
                    options.use_clock ? start + LEVELS[level].seconds : INFINITY);
        if (deep_bits != 0)
            search_deep_table(searchers[h], tables + size_t(h) * slots,
                              tables + size_t(h) * slots + TABLE_SLOTS, deep_bits);
    }
    const bool paired = options.pipeline && threads == 1 && deep_bits == 0 && !options.use_clock &&
                        LEVELS[level].depth >= 2;
    const int best = with_variant(game.variant, [&](auto v) {
        constexpr int V = decltype(v)::value;
        int chosen;
        if (paired &&
            choose_split<V>(game, moves, count, level, seed, searchers[0], options, trace, chosen))
            return chosen;
        return choose_in<V>(game, moves, count, level, seed, searchers, threads, options, trace);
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
    tables_free(tables, size_t(threads) * slots);
    std::free(searchers);
    return best;
}

int choose_move_traced(const Game& game, int level, uint64_t seed, const int* cancel,
                       bool use_clock, int max_depth, SearchTrace* trace) {
    const ChooseOptions options = {use_clock, max_depth, 1, false, 0, false};
    return choose_move_with(game, level, seed, cancel, options, trace);
}

int choose_move(const Game& game, int level, uint64_t seed, const int* cancel) {
    const ChooseOptions options = {true, 0, 0, true, 0, false};
    return choose_move_with(game, level, seed, cancel, options, nullptr);
}
