// A search on two threads with the node counts of one. The caller's thread walks the tree
// (moves, keys, table probes, counts, the clock) and hands most depth-1 nodes, whose leaves are
// most of the work, to a second thread to value; it writes what it found as a stream of words
// of its own and, a little behind the walk, replays the stream to do the sums over throws with
// the values that have come back.
//
// Expectimax prunes nothing, so which nodes are searched depends on the table's keys alone,
// never on a value: in the one table, the walk reads and writes the entries' keys and depths
// only, the replay their values only, and the replay changes each value at the point of the
// stream where the walk changed the key. The values are the same bits as alone, and so are
// the counts; once a call's replay is done, the table is the one the search alone would leave.
// Only the depth-1 nodes and their values cross between the threads; when the valuer falls
// behind, the walker values depth-1 nodes itself.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "ai/ai.h"
#include "ai/leaves.h"
#include "ai/recursion.h"

namespace search_detail {
namespace {

// A word of the stream: its kind in bits 0-3, how the parent node takes it in bits 4-5, and the
// table slot above. A node of depth 2 or more is its NODE word followed by its children: the
// pass of throw 0, then each throw's replies, the last one of each throw marked.
enum : uint64_t {
    OP_HIT,   // the value in `slot`
    OP_JOB,   // a depth-1 node handed to the valuer: its value, when back, goes to `slot`
    OP_READY, // a depth-1 node the walker valued: its value (bits 32-63) goes to `slot`
    OP_NODE,  // a node of depth 2 or more: the sum of its children goes to `slot`
    OP_WIN,   // a winning move: worth 1
    OP_ABORT, // the walk gave up: the nodes begun are dropped
};
constexpr uint64_t OP_MASK = 15;
constexpr uint64_t FLIP = 16; // the parent takes 1 - the value
constexpr uint64_t LAST = 32; // the last reply of its throw
constexpr int SLOT_SHIFT = 6;
constexpr uint64_t SLOT_MASK = (uint64_t(1) << 24) - 1;
static_assert(TABLE_SLOTS - 1 <= SLOT_MASK, "a slot fits its bits");

constexpr uint64_t STREAM_WORDS = uint64_t(1) << 14; // the walk's lead over the replay
constexpr uint64_t STREAM_MASK = STREAM_WORDS - 1;
constexpr uint64_t REPLAY_AHEAD = 24; // words between a slot's fetch and its use in the replay
constexpr uint64_t JOB_SLOTS = 1024;  // depth-1 nodes on their way to the valuer and back
constexpr uint64_t JOB_MASK = JOB_SLOTS - 1;
// While this many jobs are out, the walker values depth-1 nodes itself.
constexpr uint64_t BEHIND = JOB_SLOTS / 2;
constexpr int SPINS_BEFORE_SLEEP = 1 << 14;
constexpr uint64_t QUIT_JOB = ~uint64_t(0);

// A depth-1 node in one word: both sides' path bits, piles and home counts, the side and the
// rule set.
uint64_t job_word(int V, const Pos& p, int side) {
    return uint64_t(p.m[0]) | uint64_t(p.m[1]) << 16 | uint64_t(p.wait[0]) << 32 |
           uint64_t(p.wait[1]) << 36 | uint64_t(p.home[0]) << 40 | uint64_t(p.home[1]) << 44 |
           uint64_t(side) << 48 | uint64_t(V) << 56;
}

Pos job_pos(uint64_t w, int& side, int& V) {
    Pos p;
    p.m[0] = uint32_t(w & 0xffff);
    p.m[1] = uint32_t(w >> 16 & 0xffff);
    p.wait[0] = uint8_t(w >> 32 & 15);
    p.wait[1] = uint8_t(w >> 36 & 15);
    p.home[0] = uint8_t(w >> 40 & 15);
    p.home[1] = uint8_t(w >> 44 & 15);
    side = int(w >> 48 & 1);
    V = int(w >> 56 & 3);
    return p;
}

uint32_t slot_of(uint64_t w) {
    return uint32_t(w >> SLOT_SHIFT & SLOT_MASK);
}

// Jobs and their values cross a cache line at a time: a line is handed over only once it is
// full, or when the other side would otherwise wait. A line written while the other thread
// reads it would go back and forth, and each trip holds up every later store of the writer.
constexpr uint64_t JOBS_A_LINE = 64 / sizeof(uint64_t);
constexpr uint64_t VALUES_A_LINE = 64 / sizeof(float);

// A node of the replay whose children are not all in: expand_nodes's loop, paused.
struct Frame {
    uint32_t slot;
    uint32_t flags; // FLIP and LAST, as the node's parent takes it
    int t;          // the throw being summed
    float c;        // its best reply so far
    float total;
};

} // namespace
} // namespace search_detail

using search_detail::Frame;

// The walker's fields first, then the shared slots, then the valuer's, each on lines of its own.
struct SearchPipe {
    uint64_t* stream = nullptr;  // STREAM_WORDS words written by the walk for the replay
    TableEntry* table = nullptr; // the search's
    uint64_t written = 0;        // words the walk wrote
    uint64_t replayed = 0;       // words the replay took
    uint64_t jobs_sent = 0;
    uint64_t jobs_back = 0;    // jobs whose value the replay took
    float result = 0.0f;       // the value of the call's top node, once replayed
    std::vector<Frame> frames; // the replay's open nodes, the deepest last
    uint64_t values_seen = 0;  // values_ready, as last read
    // Job k in jobs[k % JOB_SLOTS] once jobs_ready exceeds k; its value likewise in back[].
    alignas(64) uint64_t jobs[search_detail::JOB_SLOTS];
    alignas(64) float back[search_detail::JOB_SLOTS];
    alignas(64) std::atomic<uint64_t> jobs_ready{0};   // written by the walker
    alignas(64) std::atomic<uint64_t> values_ready{0}; // written by the valuer
    alignas(64) std::atomic<bool> sleeping{false};     // the valuer waits for a job on wake_up
    std::mutex sleep_lock;
    std::condition_variable wake_up;
    alignas(64) uint64_t next_job = 0; // the valuer's
    uint64_t jobs_seen = 0;            // jobs_ready, as last read
    Search valuer = {};                // the walker's record as the call began; counts unused
    std::thread thread;
};

namespace search_detail {
namespace {

// ---- The valuer ----------------------------------------------------------------------------

void wake_valuer(SearchPipe& P) {
    if (P.sleeping.load(std::memory_order_seq_cst)) {
        const std::lock_guard<std::mutex> hold(P.sleep_lock);
        P.wake_up.notify_one();
    }
}

void valuer_main(SearchPipe* pipe) {
    SearchPipe& P = *pipe;
    for (;;) {
        const uint64_t k = P.next_job;
        if (k == P.jobs_seen) {
            P.values_ready.store(k, std::memory_order_release); // nothing more to do for now
            for (int spins = 0;
                 (P.jobs_seen = P.jobs_ready.load(std::memory_order_acquire)) == k;) {
                if (++spins < SPINS_BEFORE_SLEEP) {
                    __builtin_ia32_pause();
                    continue;
                }
                // A walker that hands over jobs without seeing this flag is caught up with
                // within a millisecond; every wait of the walker's own wakes the valuer first.
                std::unique_lock<std::mutex> hold(P.sleep_lock);
                P.sleeping.store(true, std::memory_order_seq_cst);
                if (P.jobs_ready.load(std::memory_order_seq_cst) == k)
                    P.wake_up.wait_for(hold, std::chrono::milliseconds(1));
                P.sleeping.store(false, std::memory_order_relaxed);
                spins = 0;
            }
        }
        const uint64_t word = P.jobs[k & JOB_MASK];
        if (word == QUIT_JOB) return;
        int side, variant;
        const Pos p = job_pos(word, side, variant);
        P.back[k & JOB_MASK] = with_variant(
            variant, [&](auto v) { return expand_any<decltype(v)::value>(P.valuer, p, side); });
        P.next_job = k + 1;
        if (P.next_job % VALUES_A_LINE == 0)
            P.values_ready.store(P.next_job, std::memory_order_release);
    }
}

// ---- The replay ----------------------------------------------------------------------------

// Publishes every job written, and wakes the valuer if it sleeps.
void hand_over(SearchPipe& P) {
    P.jobs_ready.store(P.jobs_sent, std::memory_order_seq_cst);
    wake_valuer(P);
}

// Takes the value v of a word with `flags` into the open nodes, closing each that is complete.
inline void deliver(SearchPipe& P, float v, uint64_t flags) {
    for (;;) {
        const float u = (flags & FLIP) != 0 ? 1.0f - v : v;
        if (P.frames.empty()) {
            P.result = u;
            return;
        }
        Frame& f = P.frames.back();
        f.c = f.c < u ? u : f.c;
        if ((flags & LAST) == 0) return;
        f.total = f.total + f.c * THROW_ODDS[f.t];
        f.c = -1.0f;
        if (++f.t <= 4) return;
        v = f.total;
        flags = f.flags;
        P.table[f.slot].value = v;
        P.frames.pop_back();
    }
}

// Replays the stream as far as the valuer's answers allow; with `wait`, up to `until` words,
// waiting for them.
void replay(SearchPipe& P, bool wait, uint64_t until) {
    while (P.replayed < until) {
        // The slot a word a little further on reads or writes, fetched now.
        if (P.replayed + REPLAY_AHEAD < P.written) {
            const uint64_t ahead = P.stream[(P.replayed + REPLAY_AHEAD) & STREAM_MASK];
            if ((ahead & OP_MASK) <= OP_NODE) __builtin_prefetch(P.table + slot_of(ahead));
        }
        const uint64_t w = P.stream[P.replayed & STREAM_MASK];
        float v;
        switch (w & OP_MASK) {
        case OP_HIT:
            v = P.table[slot_of(w)].value;
            break;
        case OP_JOB: {
            if (P.jobs_back == P.values_seen) {
                P.values_seen = P.values_ready.load(std::memory_order_acquire);
                if (P.jobs_back == P.values_seen) {
                    if (!wait) return;
                    hand_over(P);
                    while ((P.values_seen = P.values_ready.load(std::memory_order_acquire)) ==
                           P.jobs_back)
                        for (int i = 0; i < 16; ++i) __builtin_ia32_pause();
                }
            }
            v = P.back[P.jobs_back & JOB_MASK];
            ++P.jobs_back;
            P.table[slot_of(w)].value = v;
            break;
        }
        case OP_READY: {
            const uint32_t bits = uint32_t(w >> 32);
            std::memcpy(&v, &bits, sizeof v);
            P.table[slot_of(w)].value = v;
            break;
        }
        case OP_NODE:
            P.frames.push_back(Frame{slot_of(w), uint32_t(w & (FLIP | LAST)), 0, -1.0f, 0.0f});
            ++P.replayed;
            continue;
        case OP_WIN:
            v = 1.0f;
            break;
        default: // OP_ABORT: the open nodes are never stored
            P.frames.clear();
            P.result = 0.0f;
            ++P.replayed;
            continue;
        }
        ++P.replayed;
        deliver(P, v, w);
    }
}

// ---- The walk ------------------------------------------------------------------------------

inline void emit(SearchPipe& P, uint64_t w) {
    if (P.written - P.replayed == STREAM_WORDS) replay(P, true, P.written - STREAM_WORDS / 2);
    P.stream[P.written & STREAM_MASK] = w;
    ++P.written;
}

// Hands a depth-1 node to the valuer; false, with nothing handed, when it is too far behind.
inline bool send_job(SearchPipe& P, uint64_t word) {
    if (P.jobs_sent - P.jobs_back >= BEHIND) {
        replay(P, false, P.written);
        if (P.jobs_sent - P.jobs_back >= BEHIND) return false;
    }
    P.jobs[P.jobs_sent & JOB_MASK] = word;
    ++P.jobs_sent;
    if (P.jobs_sent % JOBS_A_LINE == 0) {
        P.jobs_ready.store(P.jobs_sent, std::memory_order_release);
        // A valuer asleep since the last call would otherwise wake on its own clock only.
        if (P.sleeping.load(std::memory_order_relaxed)) wake_valuer(P);
    }
    return true;
}

// A node's count, check and probe: true when that is all (given up, or found in the table);
// else e and slot are its table entry.
__attribute__((always_inline)) inline bool
visit_ends(Search& S, uint64_t key, int d, uint64_t flags, TableEntry*& e, uint64_t& slot) {
    SearchPipe& P = *S.pipe;
    const uint64_t n = ++S.nodes;
    if ((n & CHECK_EVERY_MASK) == 0) check_stop(S);
    if (S.aborted) return true;
    e = table_at(S, key, d);
    slot = uint64_t(e - S.table) << SLOT_SHIFT;
    if (e->key != key || e->depth != d) return false;
    emit(P, OP_HIT | flags | slot);
    return true;
}

// depth_one_value, walked.
template <int V>
__attribute__((always_inline)) inline void walk_one(Search& S, const Pos& p, int s, uint64_t key,
                                                    uint64_t flags) {
    SearchPipe& P = *S.pipe;
    TableEntry* e;
    uint64_t slot;
    if (visit_ends(S, key, 1, flags, e, slot)) return;
    e->key = key; // the value follows in the replay
    e->depth = 1;
    if (send_job(P, job_word(V, p, s))) {
        S.nodes += leaf_count<V>(p, s);
        emit(P, OP_JOB | flags | slot);
    } else {
        const float v = expand_any<V>(S, p, s);
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        emit(P, OP_READY | flags | slot | uint64_t(bits) << 32);
    }
}

template <int V>
void walk_node(Search& S, const Pos& p, int s, int d, uint64_t key, uint64_t flags);

template <int V>
__attribute__((always_inline)) inline void walk(Search& S, const Pos& p, int s, int d, uint64_t key,
                                                uint64_t flags) {
    if (d == 1)
        walk_one<V>(S, p, s, key, flags);
    else
        walk_node<V>(S, p, s, d, key, flags);
}

// expand_nodes, walked: the children in the order expand_nodes visits them.
template <int V> void walk_children(Search& S, const Pos& p, int s, int d) {
    SearchPipe& P = *S.pipe;
    const int r = 1 - s;
    Child kids[MAX_CHILDREN];
    int first[6] = {};
    const uint64_t pass_key = pos_key<V>(p, r);
    __builtin_prefetch(table_at(S, pass_key, d - 1));
    const int n = list_children<V>(p, s, kids, first);
    for (int j = 0; j < n; ++j)
        if (kids[j].key != 0) __builtin_prefetch(table_at(S, kids[j].key, d - 1));
    walk<V>(S, p, r, d - 1, pass_key, FLIP | LAST);
    for (int t = 1; t <= 4; ++t) {
        if (first[t] == first[t + 1]) {
            walk<V>(S, p, r, d - 1, pass_key, FLIP | LAST);
            continue;
        }
        for (int j = first[t]; j < first[t + 1]; ++j) {
            const Child& k = kids[j];
            const uint64_t last = j + 1 == first[t + 1] ? LAST : 0;
            if (k.key == 0) {
                if (!S.aborted) emit(P, OP_WIN | last);
            } else {
                walk<V>(S, k.p, k.side, d - 1, k.key, (k.flip ? FLIP : 0) | last);
            }
        }
    }
}

// node_value at depth d >= 2, walked.
template <int V>
void walk_node(Search& S, const Pos& p, int s, int d, uint64_t key, uint64_t flags) {
    SearchPipe& P = *S.pipe;
    TableEntry* e;
    uint64_t slot;
    if (visit_ends(S, key, d, flags, e, slot)) return;
    emit(P, OP_NODE | flags | slot);
    walk_children<V>(S, p, s, d);
    if (!S.aborted) {
        e->key = key;
        e->depth = d;
    }
}

} // namespace

template <int V> float piped_chance(Search& S, const Pos& p, int s, int d, uint64_t key) {
    SearchPipe& P = *S.pipe;
    // Every job of the last call is back, so the valuer reads no record now; the next job's
    // hand-over publishes this one.
    P.valuer = S;
    walk<V>(S, p, s, d, key, 0);
    if (S.aborted) emit(P, OP_ABORT);
    replay(P, true, P.written);
    return S.aborted ? 0.0f : P.result;
}

template float piped_chance<VARIANT_ROYAL>(Search&, const Pos&, int, int, uint64_t);
template float piped_chance<VARIANT_MASTERS>(Search&, const Pos&, int, int, uint64_t);
template float piped_chance<VARIANT_TWENTY>(Search&, const Pos&, int, int, uint64_t);

} // namespace search_detail

using namespace search_detail;

namespace {

void pipe_free(SearchPipe* P) {
    std::free(P->stream);
    delete P;
}

} // namespace

bool search_pipe_start(Search& S) {
    if (S.pipe != nullptr) return true;
    if (S.table == nullptr || S.table_buckets != 0) return false;
    SearchPipe* P = new (std::nothrow) SearchPipe;
    if (P == nullptr) return false;
    P->stream = static_cast<uint64_t*>(std::calloc(STREAM_WORDS, sizeof(uint64_t)));
    if (P->stream == nullptr) {
        pipe_free(P);
        return false;
    }
    P->table = S.table;
    try {
        P->frames.reserve(64); // deeper than any level looks; more are made room for as met
        P->thread = std::thread(valuer_main, P);
    } catch (const std::exception&) {
        pipe_free(P);
        return false;
    }
    S.pipe = P;
    return true;
}

void search_pipe_stop(Search& S) {
    SearchPipe* P = S.pipe;
    if (P == nullptr) return;
    P->jobs[P->jobs_sent & JOB_MASK] = QUIT_JOB;
    ++P->jobs_sent;
    hand_over(*P);
    P->thread.join();
    pipe_free(P);
    S.pipe = nullptr;
}
