// The level's choice of a move: passes of growing depth over the root's moves, shared among
// threads for Expert, with the noise of the weakest levels and the clock's rules.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/mman.h>
#endif

#include "ai/ai.h"
#include "ai/recursion.h"

using namespace search_detail;

// ---- Choosing a move -----------------------------------------------------------------------

namespace {

constexpr int THROWS = 5;                     // 0..4 tips
constexpr int MAX_TASKS = MAX_LEGAL * THROWS; // a root move and reply throw each
constexpr int MAX_THREADS = 64;
// A pass is not started when the last pass's time times its growth in nodes exceeds the time
// left by this factor: the growth from one depth to the next is steady within a factor of two
// on every bench position, so such a pass would not finish.
constexpr double SKIP_MARGIN = 2.0;
constexpr uint64_t SKIP_MIN_NODES = 4096; // passes smaller than this say little about growth
// The value search beside a count (choose_split) shares a table of one word an entry: depth 1
// in 2^VALUE_BITS words, deeper in 2^VALUE_DEEP_BITS buckets of two, 8 MB, small enough to
// share the cache with the count's table.
constexpr int VALUE_BITS = 19;
constexpr int VALUE_DEEP_BITS = 18;
constexpr size_t VALUE_WORDS = (size_t(1) << VALUE_BITS) + (size_t(2) << VALUE_DEEP_BITS);
// After them, the count's TABLE_SLOTS words (Search.count_words), cleared for every call.
constexpr size_t PAIR_WORDS = VALUE_WORDS + TABLE_SLOTS;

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

// How a pass is cut into tasks (Pass::cut).
enum Cut : int {
    CUT_THROWS,  // a task a root move and reply throw: each thread keeps a subtree in its table
    CUT_REPLIES, // a task a reply of a root move's reply throw: finer, for a thread that comes late
};

// What a task values (PassTask::kind).
enum TaskKind : int8_t {
    TASK_WHOLE,  // the root move's position, at the pass's depth (a pass of depth 1)
    TASK_THROW,  // the term of throw t below the root move's position (throw_term)
    TASK_CHANCE, // the position p, one less deep: its value for the root's child, or 1 - it
    TASK_WON,    // a reply that takes the last piece home: worth 1, nothing to search
};

struct PassTask {
    Pos p;
    int8_t kind;
    int8_t side;  // side to throw in p
    int8_t flip;  // TASK_CHANCE: the term takes 1 - the value
    int8_t t;     // TASK_THROW: the throw
    int16_t move; // the root move
};

constexpr int MAX_PASS_TASKS = MAX_LEGAL * MAX_CHILDREN; // cut by replies: a pass and every reply

// One pass of the choice spread over threads. The tasks of root move i and throw t are
// group[i * THROWS + t] up to the next group's first task, in the order the search alone
// meets them, and the throw's term is their maximum, taken in that order. Each thread searches
// with its own record and table; the values do not depend on the table, so every move's value
// is bit for bit the single thread's.
template <int V> struct Pass {
    const RootMove* moves;
    int count;
    int depth;
    int cut;
    PassTask task[MAX_PASS_TASKS];
    float value[MAX_PASS_TASKS];
    int group[MAX_TASKS + 1];
    int order[MAX_PASS_TASKS]; // the tasks to hand out, in order
    int order_count;
    std::atomic<int> next;
};

template <int V> float task_value(Search& S, const Pass<V>& pass, const PassTask& k) {
    const RootMove& m = pass.moves[k.move];
    switch (k.kind) {
    case TASK_WHOLE:
        return chance_at<V>(S, m.p, m.side, pass.depth);
    case TASK_THROW:
        return throw_term<V>(S, m.p, m.side, k.t, pass.depth);
    case TASK_CHANCE: {
        const float v = chance_at<V>(S, k.p, k.side, pass.depth - 1);
        return k.flip ? 1.0f - v : v;
    }
    default:
        return 1.0f;
    }
}

template <int V> void run_tasks(Pass<V>& pass, Search& S) {
    for (;;) {
        const int n = pass.next.fetch_add(1, std::memory_order_relaxed);
        if (n >= pass.order_count || S.aborted) return;
        const int k = pass.order[n];
        pass.value[k] = task_value<V>(S, pass, pass.task[k]);
        if (S.aborted) return;
    }
}

// The term of root move i's group g: its tasks' maximum, in order, as throw_term takes it.
template <int V> float group_term(const Pass<V>& pass, int g) {
    float c = -1.0f;
    for (int k = pass.group[g]; k < pass.group[g + 1]; ++k) {
        const float v = pass.value[k];
        c = c < v ? v : c;
    }
    return c;
}

template <int V> float move_value(const Pass<V>& pass, int i) {
    const RootMove& m = pass.moves[i];
    if (m.won) return 1.0f;
    float total = group_term(pass, i * THROWS);
    if (pass.depth >= 2) {
        total = 0.0f;
        for (int t = 0; t < THROWS; ++t)
            total = total + group_term(pass, i * THROWS + t) * THROW_ODDS[t];
    }
    return m.flip ? 1.0f - total : total;
}

// Lists the pass's tasks in order, none handed out yet.
template <int V> void pass_tasks(Pass<V>& pass) {
    using B = Board<V>;
    int n = 0;
    pass.order_count = 0;
    const auto add = [&](const PassTask& k) {
        pass.task[n] = k;
        if (k.kind == TASK_WON)
            pass.value[n] = 1.0f; // known without a search: never handed out
        else
            pass.order[pass.order_count++] = n;
        ++n;
    };
    for (int i = 0; i < pass.count; ++i) {
        const RootMove& m = pass.moves[i];
        const int s = m.side, r = 1 - s;
        const int16_t move = int16_t(i);
        for (int t = 0; t < THROWS; ++t) {
            pass.group[i * THROWS + t] = n;
            if (m.won || (pass.depth < 2 && t > 0)) continue;
            if (pass.depth < 2) {
                add(PassTask{m.p, TASK_WHOLE, int8_t(s), 0, 0, move});
                continue;
            }
            if (pass.cut == CUT_THROWS) {
                add(PassTask{m.p, TASK_THROW, int8_t(s), 0, int8_t(t), move});
                continue;
            }
            const int before = n;
            if (t > 0) {
                for_each_move<V>(m.p, s, t, [&](const Pos& q, int to) {
                    if (q.home[s] == B::PIECES)
                        add(PassTask{q, TASK_WON, 0, 0, 0, move});
                    else if (B::rosette(to))
                        add(PassTask{q, TASK_CHANCE, int8_t(s), 0, 0, move});
                    else
                        add(PassTask{q, TASK_CHANCE, int8_t(r), 1, 0, move});
                });
            }
            if (n == before) add(PassTask{m.p, TASK_CHANCE, int8_t(r), 1, 0, move}); // the pass
        }
    }
    pass.group[pass.count * THROWS] = n;
    pass.next.store(0, std::memory_order_relaxed);
}

// Runs one pass on `threads` searchers (searchers[0] on this thread); true when every task
// finished.
template <int V> bool run_pass(Pass<V>& pass, Search* searchers, int threads) {
    pass_tasks(pass);
    std::thread helpers[MAX_THREADS];
    int started = 0;
    for (int h = 1; h < threads && h < pass.order_count; ++h) {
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

// Where a value pass stands for a second searcher that may take part of it (Share::state).
enum ShareState : int {
    SHARE_AHEAD,  // the pass has not begun
    SHARE_OPEN,   // its tasks are on offer
    SHARE_JOINED, // a second searcher takes them too
    SHARE_CLOSED, // no tasks left to take, and no second searcher came
    SHARE_DONE,   // the second searcher has finished its tasks
};

// The one pass a value search makes beside a count (choose_split), cut into a task a reply
// (CUT_REPLIES) so that the counting thread, its count done, can take small tasks from it too.
template <int V> struct Share {
    int depth = 0;
    int cancel = 0; // the value search's flag
    std::atomic<int> state{SHARE_AHEAD};
    Pass<V>* pass = nullptr; // written before `state` turns SHARE_OPEN
    float value[MAX_LEGAL];
    int best = -1;
};

// Offers the pass's tasks and takes them on searcher S; true when every task finished.
template <int V> bool run_shared_pass(Pass<V>& pass, Search& S, Share<V>& share) {
    pass_tasks(pass);
    share.pass = &pass;
    share.state.store(SHARE_OPEN);
    share.state.notify_all();
    run_tasks<V>(pass, S);
    int open = SHARE_OPEN;
    if (!share.state.compare_exchange_strong(open, SHARE_CLOSED)) {
        // The second searcher is at its last task, which it always finishes.
        for (int now = share.state.load(); now != SHARE_DONE; now = share.state.load())
            share.state.wait(now);
    }
    return S.aborted == 0;
}

// Takes tasks of the shared pass on searcher H, first waiting for the pass to begin; returns at
// once when the value search has already ended.
template <int V> void help_shared_pass(Share<V>& share, Search& H) {
    int now = share.state.load();
    for (; now == SHARE_AHEAD; now = share.state.load()) share.state.wait(now);
    if (now != SHARE_OPEN || !share.state.compare_exchange_strong(now, SHARE_JOINED)) return;
    run_tasks<V>(*share.pass, H);
    share.state.store(SHARE_DONE);
    share.state.notify_all();
}

// Ends the value search's offer: a thread waiting for its pass to begin stops waiting.
template <int V> void close_shared_pass(Share<V>& share) {
    int ahead = SHARE_AHEAD;
    share.state.compare_exchange_strong(ahead, SHARE_CLOSED);
    share.state.notify_all();
}

// The deepest pass of the level's choice.
int last_depth(int level, const ChooseOptions& o) {
    const int D = LEVELS[level].depth;
    return o.max_depth >= 1 && o.max_depth < D ? o.max_depth : D;
}

template <int V>
int choose_in(const Game& game, const int* moves, int count, int level, uint64_t seed,
              Search* searchers, int threads, const ChooseOptions& o, SearchTrace* trace,
              Share<V>* share = nullptr) {
    const Level& lv = LEVELS[level];
    Rng rng;
    rng_seed(rng, seed);
    const Pos root = pos_from<V>(position_of(game));
    const int s = game.turn;
    int best = moves[0];
    int D = last_depth(level, o);
    int d = D != 0 ? 1 : 0;
    if (share != nullptr) d = D = share->depth; // the one pass asked for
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
    double pass_start = search_time(S);
    for (;;) {
        float values[MAX_LEGAL];
        if (threads > 1 && d >= 1) {
            pass->depth = d;
            pass->cut = CUT_THROWS;
            if (!run_pass<V>(*pass, searchers, threads)) return best;
            for (int i = 0; i < count; ++i) values[i] = move_value<V>(*pass, i);
        } else if (share != nullptr && d >= 1) {
            pass->depth = d;
            pass->cut = CUT_REPLIES;
            if (!run_shared_pass<V>(*pass, S, *share)) return best;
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
        if (share != nullptr) {
            std::memcpy(share->value, values, sizeof(float) * size_t(count));
            share->best = best;
        }
        if (count == 1 || d == D) return best;

        // Whether the next pass can finish: its cost foreseen from this pass's, grown as the
        // nodes grew from the pass before.
        uint64_t nodes = 0;
        for (int h = 0; h < threads; ++h) nodes += searchers[h].nodes;
        const uint64_t this_nodes = nodes - nodes_before;
        const double now = search_time(S);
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

#ifdef __linux__
constexpr size_t HUGE_PAGE = size_t(2) << 20;
#endif

// Zeroed memory of `bytes`, or null. On Linux it is asked for in huge pages: a probe lands
// anywhere in several megabytes, and with small pages most probes would also miss the address
// cache.
void* pages_alloc(size_t bytes) {
#ifdef __linux__
    // Mapped with room to spare, then trimmed to start on a huge page's boundary.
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
    return reinterpret_cast<void*>(start);
#else
    return std::calloc(bytes, 1);
#endif
}

void pages_free(void* p, size_t bytes) {
    if (p == nullptr) return;
#ifdef __linux__
    munmap(p, bytes);
#else
    (void)bytes;
    std::free(p);
#endif
}

TableEntry* tables_alloc(size_t count) {
    return static_cast<TableEntry*>(pages_alloc(count * sizeof(TableEntry)));
}

void tables_free(TableEntry* tables, size_t count) {
    pages_free(tables, count * sizeof(TableEntry));
}

int thread_count(int level, const ChooseOptions& o) {
    if (LEVELS[level].depth < 2) return 1; // a pass of depth 1 is too small to share
    if (o.yield.call != nullptr) return 1; // its slices run on the caller's thread alone
    int n = o.threads;
    if (n <= 0) n = usable_cores();
    return n < 1 ? 1 : n > MAX_THREADS ? MAX_THREADS : n;
}

// The two-thread search's words, kept from call to call so that no call pays to map them or
// to clear the value search's table: each call stamps its words with a stamp of its own, so no
// word of an earlier call (perhaps of another rule set) matches, and the table is cleared once
// the stamps run out. Only the count's words are cleared every call. One call at a time takes
// them; a call that finds them taken maps its own.
struct ValueTable {
    std::mutex lock;
    uint64_t* words = nullptr;
    bool taken = false;
    uint32_t stamp = 0;
};
ValueTable value_table;

uint64_t* words_alloc() {
    return static_cast<uint64_t*>(pages_alloc(PAIR_WORDS * sizeof(uint64_t)));
}

// Words for a value search and the stamp of its entries, or null; `own` when the caller is to
// free them.
uint64_t* value_table_take(uint32_t& stamp, bool& own) {
    {
        const std::lock_guard<std::mutex> hold(value_table.lock);
        if (!value_table.taken && value_table.words == nullptr) value_table.words = words_alloc();
        if (!value_table.taken && value_table.words != nullptr) {
            if (++value_table.stamp == SHARED_STAMPS) {
                std::memset(value_table.words, 0, VALUE_WORDS * sizeof(uint64_t));
                value_table.stamp = 1;
            }
            std::memset(value_table.words + VALUE_WORDS, 0, TABLE_SLOTS * sizeof(uint64_t));
            value_table.taken = true;
            own = false;
            stamp = value_table.stamp;
            return value_table.words;
        }
    }
    own = true;
    stamp = 1;
    return words_alloc();
}

void value_table_give(uint64_t* words, bool own) {
    if (own) {
        pages_free(words, PAIR_WORDS * sizeof(uint64_t));
        return;
    }
    const std::lock_guard<std::mutex> hold(value_table.lock);
    value_table.taken = false;
}

// Values the pass of `share` on one searcher with the shared table, as choose_split's second
// thread does; the choice and values go to `share`.
template <int V>
void value_pass(const Game& game, const int* moves, int count, int level, uint64_t seed,
                uint64_t* words, uint32_t stamp, const ChooseOptions& o, Share<V>& share) {
    Search valuer;
    search_init(valuer, game.variant, nullptr, &share.cancel, INFINITY);
    search_shared_table(valuer, words, VALUE_BITS, VALUE_DEEP_BITS, stamp);
    choose_in<V>(game, moves, count, level, seed, &valuer, 1, o, nullptr, &share);
    close_shared_pass(share);
}

// The deadline-free search on two threads with the node counts of one. Expectimax prunes
// nothing, so which nodes are searched depends on the table's keys alone, never on a value:
// this thread walks the passes keeping the keys and depths the small table would hold, and
// counts, as the search alone would (the same nodes, the flag read at the same ones). Values
// do not depend on the table, and without noise no pass's values bear on the next, so a
// second thread values the last pass alone on a larger shared table, and this thread takes
// part of that pass once its count is done. When a cancel stops the count short, the pass it
// finished last is valued afterwards on the same table. The answer is the lone search's: the choice
// and values of the last pass the count finished. False, with nothing done, when no thread or table
// was to be had.
template <int V>
bool choose_split(const Game& game, const int* moves, int count, int level, uint64_t seed,
                  Search& S, const ChooseOptions& o, SearchTrace* trace, int& best) {
    uint32_t stamp = 0;
    bool own = false;
    uint64_t* words = value_table_take(stamp, own);
    if (words == nullptr) return false;
    uint64_t* const keys = words + VALUE_WORDS;
    auto share = std::make_unique<Share<V>>();
    share->depth = count == 1 ? 1 : last_depth(level, o); // as the passes below end
    std::thread helper;
    try {
        helper = std::thread(value_pass<V>, std::cref(game), moves, count, level, seed, words,
                             stamp, std::cref(o), std::ref(*share));
    } catch (const std::system_error&) {
        value_table_give(words, own);
        return false;
    }
    SearchTrace counted = {};
    counted.depth = -1;
    SearchTrace* t = trace != nullptr ? trace : &counted;
    S.count_words = keys;
    best = choose_in<V>(game, moves, count, level, seed, &S, 1, o, t);
    S.count_words = nullptr;
    const int k = t->depth;
    if (k == share->depth) {
        // This thread's part of the pass, on the same shared table.
        Search second;
        search_init(second, game.variant, nullptr, nullptr, INFINITY);
        search_shared_table(second, words, VALUE_BITS, VALUE_DEEP_BITS, stamp);
        help_shared_pass(*share, second);
    } else {
        __atomic_store_n(&share->cancel, 1, __ATOMIC_RELAXED);
    }
    helper.join();
    if (k >= 0 && k != share->depth) {
        auto last = std::make_unique<Share<V>>();
        last->depth = k;
        value_pass<V>(game, moves, count, level, seed, words, stamp, o, *last);
        share = std::move(last);
    }
    value_table_give(words, own);
    if (k >= 0) {
        best = share->best;
        std::memcpy(t->value, share->value, sizeof(float) * size_t(count));
    }
    return true;
}

} // namespace

int usable_cores() {
#ifdef __linux__
    // The machine's count would be wrong under taskset or a container's CPU set: threads beyond
    // the cores we may use only take turns on them and slow the cancel down.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 1) return CPU_COUNT(&set);
#endif
    const int n = int(std::thread::hardware_concurrency()); // 0 when it cannot tell
    return n < 1 ? 1 : n;
}

int threads_for(int wanted, int cores) {
    const int n = wanted <= 0 || wanted > cores ? cores : wanted;
    return n < 1 ? 1 : n > MAX_THREADS ? MAX_THREADS : n;
}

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
    searchers[0].yield = options.yield;
    // Without noise: the pair values only the last pass, and noise would draw for every pass.
    const bool paired = options.pipeline && options.yield.call == nullptr && threads == 1 &&
                        deep_bits == 0 && !options.use_clock && LEVELS[level].depth >= 2 &&
                        LEVELS[level].noise == 0.0f;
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

int choose_move(const Game& game, int level, uint64_t seed, const int* cancel, int threads) {
    const ChooseOptions options = {true, 0, threads_for(threads, usable_cores()), true, 0, false};
    return choose_move_with(game, level, seed, cancel, options, nullptr);
}
