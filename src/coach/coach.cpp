#include "coach/coach.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "ai/ai.h"
#include "solve/solve.h"

// ---- The estimate's depths -----------------------------------------------------------------

// Throws looked ahead after a move judged by Expert's search. A hint's answer at this depth
// takes at most 0.3 s on two cores in the hardest middle games: 0.1 s in the bench's crowded
// ones (tools/ai/coach_bench.cpp), where one throw more takes 0.3 s already.
constexpr int HINT_DEPTH = 5;
// A review values every turn of a game, some hundreds; at the hint's depth a whole game takes
// one or two seconds, and the review then agrees with the hints and the tutor.
constexpr int REVIEW_DEPTH = 5;
// Each searcher's table: depth 1 in TABLE_SLOTS entries, deeper in 2^bits buckets of two.
constexpr int COACH_TABLE_BITS = 18;
constexpr int COACH_THREADS = 2;

namespace {

// ---- Values of every throw -----------------------------------------------------------------

// For one position before its throw: per throw, each legal move's value for the mover and
// the pass's (the value when nothing can move); `before` is their average.
struct ThrowValues {
    int count[5];
    int from[5][MAX_LEGAL];
    double value[5][MAX_LEGAL];
    double pass[5]; // the mover's value after passing; used when count is 0
};

// The moves of `game` (its turn) with the throw `roll`.
int moves_with(const Game& game, int roll, int out[MAX_LEGAL]) {
    Game g = game;
    g.roll = roll;
    return roll == 0 ? 0 : legal_moves(g, out);
}

void exact_throw(const TableView& view, const Game& game, int roll, ThrowValues& t) {
    const Spot s = spot_of(game);
    t.count[roll] = moves_with(game, roll, t.from[roll]);
    for (int i = 0; i < t.count[roll]; ++i)
        t.value[roll][i] = view_move_value(view, s, t.from[roll][i], roll);
    t.pass[roll] =
        t.count[roll] == 0 ? 1.0 - table_value(view, spot_rank(view.index, spot_swap(s))) : 0;
}

// Searchers of the estimate with tables of their own, kept for a whole review so that each
// turn finds much of the one before it.
struct Searchers {
    Search search[COACH_THREADS];
    TableEntry* tables[COACH_THREADS] = {};
    size_t slots = 0;

    bool open(int variant, const int* cancel) {
        slots = TABLE_SLOTS + (size_t(2) << COACH_TABLE_BITS);
        for (int h = 0; h < COACH_THREADS; ++h) {
            tables[h] = static_cast<TableEntry*>(std::calloc(slots, sizeof(TableEntry)));
            if (tables[h] == nullptr) return false;
            search_init(search[h], variant, tables[h], cancel, INFINITY);
            search_deep_table(search[h], tables[h], tables[h] + TABLE_SLOTS, COACH_TABLE_BITS);
        }
        return true;
    }
    ~Searchers() {
        for (TableEntry* t : tables) std::free(t);
    }
};

void estimate_throw(Search& S, const Game& game, int roll, int depth, ThrowValues& t) {
    const Position p = position_of(game);
    const int side = game.turn;
    t.count[roll] = moves_with(game, roll, t.from[roll]);
    for (int i = 0; i < t.count[roll]; ++i) {
        Position q;
        const int to = search_move(S, p, side, t.from[roll][i], roll, q);
        t.value[roll][i] = after_move_value(S, q, side, to, depth);
    }
    t.pass[roll] = t.count[roll] == 0 ? 1.0 - chance_value(S, p, 1 - side, depth) : 0;
}

// Every throw's values by Expert's search at `depth`, shared between the two searchers:
// throw 2 (the most moves) with the pass of 0 on one, 1, 3 and 4 on the other. The values do
// not depend on the tables, so the split changes no figure. False when cancelled.
bool estimate_throws(Searchers& s, const Game& game, int depth, ThrowValues& t) {
    s.search[0].aborted = 0;
    s.search[1].aborted = 0;
    const auto others = [&] {
        for (int roll : {1, 3, 4}) estimate_throw(s.search[1], game, roll, depth, t);
    };
    std::thread helper;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    others(); // the browser build without threads: the same values, on this one
#else
    try {
        helper = std::thread(others);
    } catch (...) {
        others(); // no thread to be had: the same values, on this one
    }
#endif
    for (int roll : {2, 0}) estimate_throw(s.search[0], game, roll, depth, t);
    if (helper.joinable()) helper.join();
    return !s.search[0].aborted && !s.search[1].aborted;
}

bool cancelled(const int* cancel) {
    return cancel != nullptr && __atomic_load_n(cancel, __ATOMIC_RELAXED) != 0;
}

// The coaching of the game's position from every throw's values.
void coaching_from(const ThrowValues& t, const Game& game, int source, double stored,
                   Coaching& out) {
    out = Coaching{};
    out.source = source;
    out.variant = game.variant;
    out.side = game.turn;
    out.roll = game.roll;
    double before = 0;
    for (int r = 0; r < 5; ++r) {
        double top = t.count[r] == 0 ? t.pass[r] : 0;
        for (int i = 0; i < t.count[r]; ++i) top = std::max(top, t.value[r][i]);
        before += SOLVE_ODDS[r] * top;
    }
    // The table's own value where there is one: the average above agrees with it to the
    // solve's tolerance.
    out.before = stored >= 0 ? stored : before;
    out.best = out.before;
    if (game.roll < 0) return;
    const int r = game.roll;
    out.count = t.count[r];
    for (int i = 0; i < out.count; ++i) {
        const int from = t.from[r][i];
        out.moves[i] = MoveChance{from, move_target(game, from), t.value[r][i], 0, CLASS_BEST};
    }
    // Best first; the rules list from squares ascending, which a stable sort keeps for equals.
    std::stable_sort(out.moves, out.moves + out.count,
                     [](const MoveChance& a, const MoveChance& b) { return a.chance > b.chance; });
    out.best = out.count == 0 ? t.pass[r] : out.moves[0].chance;
    for (int i = 0; i < out.count; ++i) {
        out.moves[i].loss = std::max(0.0, out.best - out.moves[i].chance);
        out.moves[i].klass = move_class(out.moves[i].loss);
    }
    out.luck = out.best - out.before;
}

// The coaching by the table, or by the searchers at `depth`; false when cancelled.
bool coach_with(const TableView* view, Searchers* searchers, int depth, const Game& game,
                const int* cancel, Coaching& out) {
    if (game.winner >= 0 || game.variant < 0 || game.variant >= VARIANT_COUNT) return false;
    ThrowValues t{};
    if (view != nullptr && table_ready(*view) && view->index.variant == game.variant) {
        for (int r = 0; r < 5; ++r) exact_throw(*view, game, r, t);
        const double stored = table_value(*view, spot_rank(view->index, spot_of(game)));
        coaching_from(t, game, SOURCE_EXACT, stored, out);
        return !cancelled(cancel);
    }
    if (searchers == nullptr || !estimate_throws(*searchers, game, depth, t)) return false;
    coaching_from(t, game, SOURCE_ESTIMATE, -1, out);
    return !cancelled(cancel);
}

bool exact_for(const TableView* view, int variant) {
    return view != nullptr && table_ready(*view) && view->index.variant == variant;
}

} // namespace

// ---- Classes and one position --------------------------------------------------------------

int move_class(double loss) {
    for (int k = 0; k < CLASS_COUNT - 1; ++k)
        if (loss < CLASS_LIMITS[k].below) return k;
    return CLASS_BLUNDER;
}

bool coach_position(const TableView* view, const Game& game, const int* cancel, Coaching& out) {
    if (game.winner >= 0 || cancelled(cancel)) return false;
    if (exact_for(view, game.variant)) return coach_with(view, nullptr, 0, game, cancel, out);
    auto searchers = std::make_unique<Searchers>();
    if (!searchers->open(game.variant, cancel)) return false;
    return coach_with(nullptr, searchers.get(), HINT_DEPTH, game, cancel, out);
}

const MoveChance* coaching_move(const Coaching& c, int from) {
    for (int i = 0; i < c.count; ++i)
        if (c.moves[i].from == from) return &c.moves[i];
    return nullptr;
}

// ---- A whole game --------------------------------------------------------------------------

bool review_game(const TableView* view, const Game& game, const Game* start,
                 const PlayerSetup players[2], const int hints[2], const int* cancel, int* done,
                 Review& out) {
    out = Review{};
    if (game.variant < 0 || game.variant >= VARIANT_COUNT) return false;
    out.variant = game.variant;
    const bool exact = exact_for(view, game.variant);
    out.source = exact ? SOURCE_EXACT : SOURCE_ESTIMATE;
    for (int k = 0; k < 2; ++k) {
        std::snprintf(out.players[k].name, sizeof out.players[k].name, "%s",
                      players != nullptr ? players[k].name
                      : k == 0           ? "Light"
                                         : "Dark");
        out.players[k].hints = hints != nullptr ? hints[k] : 0;
    }
    if (start != nullptr && start->variant != game.variant) return false;

    // The start, rewound the way undo does it: no effect unless the moves lead here from there.
    auto replay = std::make_unique<Game>(game);
    const int n = game.moves_played;
    if (n > 0) {
        game_undo(*replay, n, start);
        if (replay->moves_played != 0) return false;
    } else if (start != nullptr) {
        *replay = *start;
    }
    std::unique_ptr<Searchers> searchers;
    if (!exact) {
        searchers = std::make_unique<Searchers>();
        if (!searchers->open(game.variant, cancel)) return false;
    }
    Game& g = *replay;
    {
        Game first = g;
        first.roll = -1;
        first.winner = -1;
        Coaching c;
        if (!coach_with(view, searchers.get(), REVIEW_DEPTH, first, cancel, c)) return false;
        out.start_light = first.turn == SIDE_LIGHT ? c.before : 1.0 - c.before;
    }
    try {
        out.turns.reserve(size_t(n)); // the only allocation: no push_back below reallocates
    } catch (...) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const LogEntry e = game.move_log[i];
        if (g.winner >= 0 || g.turn != game.move_sides[i] || e.roll > 4) return false;
        g.roll = e.roll;
        Coaching c;
        if (!coach_with(view, searchers.get(), REVIEW_DEPTH, g, cancel, c)) return false;
        ReviewTurn t{};
        t.turn = i;
        t.side = g.turn;
        t.roll = e.roll;
        t.moves = c.count;
        t.before = c.before;
        t.best = c.best;
        t.luck = c.luck;
        if (e.from == LOST_TURN) {
            if (c.count != 0) return false;
            t.from = t.to = t.best_move = -1;
            t.value = c.best;
        } else {
            const MoveChance* m = coaching_move(c, e.from);
            if (m == nullptr) return false;
            t.from = m->from;
            t.to = m->to;
            t.best_move = c.moves[0].from;
            t.value = m->chance;
        }
        t.loss = std::max(0.0, t.best - t.value);
        t.klass = t.moves >= 2 ? move_class(t.loss) : CLASS_BEST;
        t.light = t.side == SIDE_LIGHT ? t.value : 1.0 - t.value;
        if (!game_play(g, e.from == LOST_TURN ? -1 : int(e.from))) return false;
        // The next turn's throw comes from the log, not the seed of this copy.
        g.roll = -1;
        out.turns.push_back(t);
        if (done != nullptr) __atomic_store_n(done, i + 1, __ATOMIC_RELEASE);
    }
    for (const ReviewTurn& t : out.turns) {
        ReviewPlayer& p = out.players[t.side];
        p.luck += t.luck;
        if (t.moves < 2) continue;
        p.decisions += 1;
        p.mean_loss += t.loss;
        p.classes[t.klass] += 1;
    }
    for (ReviewPlayer& p : out.players)
        if (p.decisions > 0) p.mean_loss /= p.decisions;
    return true;
}

namespace {

const char* SIDE_NAMES[2] = {"Light", "Dark"};

// "4 -> 7" (waiting shown as "in", home as "home"), or "no move".
void move_words(int variant, int from, int to, char* out, size_t size) {
    if (from < 0) {
        std::snprintf(out, size, "no move");
        return;
    }
    const int home = VARIANTS[variant].path_length + 1;
    char a[12], b[12];
    if (from == 0)
        std::snprintf(a, sizeof a, "in");
    else
        std::snprintf(a, sizeof a, "%d", from);
    if (to == home)
        std::snprintf(b, sizeof b, "home");
    else
        std::snprintf(b, sizeof b, "%d", to);
    std::snprintf(out, size, "%s -> %s", a, b);
}

} // namespace

void review_print(FILE* out, const Review& r) {
    std::fprintf(out, "%s, %s values\n", VARIANTS[r.variant].name, SOURCE_KEYS[r.source]);
    std::fprintf(out, "%4s  %-5s  %5s  %-12s  %7s  %7s  %9s  %7s  %-10s  %7s\n", "turn", "side",
                 "throw", "move", "value", "best", "best move", "loss", "class", "luck");
    for (const ReviewTurn& t : r.turns) {
        char move[32];
        move_words(r.variant, t.from, t.to, move, sizeof move);
        char best[12] = "-";
        if (t.best_move >= 0) std::snprintf(best, sizeof best, "%d", t.best_move);
        std::fprintf(out,
                     "%4d  %-5s  %5d  %-12s  %6.1f%%  %6.1f%%  %9s  %6.1f%%  %-10s  %+6.1f%%\n",
                     t.turn, SIDE_NAMES[t.side], t.roll, move, 100 * t.value, 100 * t.best, best,
                     100 * t.loss, CLASS_LIMITS[t.klass].name, 100 * t.luck);
    }
    for (int k = 0; k < 2; ++k) {
        const ReviewPlayer& p = r.players[k];
        std::fprintf(out, "%s (%s): %d decisions, mean loss %.2f%%, ", SIDE_NAMES[k], p.name,
                     p.decisions, 100 * p.mean_loss);
        for (int c = 0; c < CLASS_COUNT; ++c)
            std::fprintf(out, "%s %d, ", CLASS_LIMITS[c].key, p.classes[c]);
        std::fprintf(out, "luck %+.1f%%, hints %d\n", 100 * p.luck, p.hints);
    }
}

char* review_json(const Review& r) {
    cJSON* root = cJSON_CreateObject();
    if (root == nullptr) return nullptr;
    bool ok = cJSON_AddStringToObject(root, "variant", VARIANTS[r.variant].key) &&
              cJSON_AddStringToObject(root, "source", SOURCE_KEYS[r.source]);
    cJSON* turns = ok ? cJSON_AddArrayToObject(root, "turns") : nullptr;
    ok = turns != nullptr;
    for (size_t i = 0; ok && i < r.turns.size(); ++i) {
        const ReviewTurn& t = r.turns[i];
        cJSON* o = cJSON_CreateObject();
        ok = o != nullptr && cJSON_AddItemToArray(turns, o);
        if (!ok) {
            cJSON_Delete(o);
            break;
        }
        ok = cJSON_AddNumberToObject(o, "turn", t.turn) &&
             cJSON_AddStringToObject(o, "side", t.side == SIDE_LIGHT ? "light" : "dark") &&
             cJSON_AddNumberToObject(o, "throw", t.roll) &&
             (t.from >= 0 ? cJSON_AddNumberToObject(o, "move", t.from) != nullptr
                          : cJSON_AddNullToObject(o, "move") != nullptr) &&
             cJSON_AddNumberToObject(o, "value", t.value) &&
             cJSON_AddNumberToObject(o, "best", t.best) &&
             (t.best_move >= 0 ? cJSON_AddNumberToObject(o, "best_move", t.best_move) != nullptr
                               : cJSON_AddNullToObject(o, "best_move") != nullptr) &&
             cJSON_AddNumberToObject(o, "loss", t.loss) &&
             cJSON_AddStringToObject(o, "class", CLASS_LIMITS[t.klass].key) &&
             cJSON_AddNumberToObject(o, "luck", t.luck);
    }
    cJSON* players = ok ? cJSON_AddArrayToObject(root, "players") : nullptr;
    ok = players != nullptr;
    for (int k = 0; ok && k < 2; ++k) {
        const ReviewPlayer& p = r.players[k];
        cJSON* o = cJSON_CreateObject();
        ok = o != nullptr && cJSON_AddItemToArray(players, o);
        if (!ok) {
            cJSON_Delete(o);
            break;
        }
        ok = cJSON_AddStringToObject(o, "name", p.name) &&
             cJSON_AddNumberToObject(o, "decisions", p.decisions) &&
             cJSON_AddNumberToObject(o, "mean_loss", p.mean_loss);
        cJSON* classes = ok ? cJSON_AddObjectToObject(o, "classes") : nullptr;
        ok = classes != nullptr;
        for (int c = 0; ok && c < CLASS_COUNT; ++c)
            ok = cJSON_AddNumberToObject(classes, CLASS_LIMITS[c].key, p.classes[c]) != nullptr;
        ok = ok && cJSON_AddNumberToObject(o, "luck", p.luck) &&
             cJSON_AddNumberToObject(o, "hints", p.hints);
    }
    char* text = ok ? cJSON_PrintUnformatted(root) : nullptr;
    cJSON_Delete(root);
    return text;
}

// ---- Asking on a thread of the coach's own -------------------------------------------------

struct CoachJob {
    std::thread thread;
    bool review_asked = false; // a review, else one position
    int cancel = 0;            // written and read atomically; the search polls it
    std::atomic<int> state{COACH_THINKING};
    int done = 0;                    // turns valued, written and read atomically
    int total = 0;                   // turns to value
    const TableView* view = nullptr; // the caller keeps it open while the job runs
    std::unique_ptr<Game> game;      // the job's own copies
    std::unique_ptr<Game> start;     // null: the standard start
    PlayerSetup players[2] = {};
    int hints[2] = {};
    void (*woken)() = nullptr;
    Coaching coaching{}; // the answers, read only once `state` says so
    Review review;
};

namespace {

CoachJob* job_new(const TableView* view, const Game& game, void (*woken)()) {
    CoachJob* job = new (std::nothrow) CoachJob;
    if (job == nullptr) return nullptr;
    job->game.reset(new (std::nothrow) Game(game));
    if (job->game == nullptr) {
        delete job;
        return nullptr;
    }
    job->view = view;
    job->woken = woken;
    return job;
}

// Starts the job's thread; without one the question fails at once. The browser build
// without threads answers the question in place, within the frame.
template <typename Work> void job_start(CoachJob* job, Work work) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    work();
    return;
#endif
    try {
        job->thread = std::thread(work);
    } catch (...) {
        job->state.store(COACH_FAILED, std::memory_order_release);
    }
}

void job_finish(CoachJob* job, bool answered) {
    job->state.store(answered                                          ? COACH_ANSWERED
                     : __atomic_load_n(&job->cancel, __ATOMIC_RELAXED) ? COACH_IDLE
                                                                       : COACH_FAILED,
                     std::memory_order_release);
    if (job->woken != nullptr) job->woken();
}

} // namespace

void coach_ask_position(CoachAsk& ask, const TableView* view, const Game& game, uint64_t tag,
                        void (*woken)()) {
    coach_drop(ask);
    ask.tag = tag;
    CoachJob* job = job_new(view, game, woken);
    if (job == nullptr) return;
    job_start(job, [job] {
        const bool ok = coach_position(job->view, *job->game, &job->cancel, job->coaching);
        job_finish(job, ok);
    });
    ask.job = job;
}

void coach_ask_review(CoachAsk& ask, const TableView* view, const Game& game, const Game* start,
                      const PlayerSetup players[2], const int hints[2], uint64_t tag,
                      void (*woken)()) {
    coach_drop(ask);
    ask.tag = tag;
    CoachJob* job = job_new(view, game, woken);
    if (job == nullptr) return;
    if (start != nullptr) {
        job->start.reset(new (std::nothrow) Game(*start));
        if (job->start == nullptr) {
            delete job;
            return;
        }
    }
    if (players != nullptr) std::memcpy(job->players, players, sizeof job->players);
    if (hints != nullptr) std::memcpy(job->hints, hints, sizeof job->hints);
    job->review_asked = true;
    job->total = game.moves_played;
    job_start(job, [job, named = players != nullptr] {
        const bool ok =
            review_game(job->view, *job->game, job->start.get(), named ? job->players : nullptr,
                        job->hints, &job->cancel, &job->done, job->review);
        job_finish(job, ok);
    });
    ask.job = job;
}

int coach_state(const CoachAsk& ask) {
    return ask.job == nullptr ? COACH_IDLE : ask.job->state.load(std::memory_order_acquire);
}

double coach_progress(const CoachAsk& ask) {
    if (ask.job == nullptr) return 0;
    if (coach_state(ask) == COACH_ANSWERED) return 1;
    if (ask.job->total <= 0) return 0;
    return double(__atomic_load_n(&ask.job->done, __ATOMIC_ACQUIRE)) / ask.job->total;
}

const Coaching* coach_coaching(const CoachAsk& ask) {
    return coach_state(ask) == COACH_ANSWERED && !ask.job->review_asked ? &ask.job->coaching
                                                                        : nullptr;
}

const Review* coach_review(const CoachAsk& ask) {
    return coach_state(ask) == COACH_ANSWERED && ask.job->review_asked ? &ask.job->review : nullptr;
}

void coach_drop(CoachAsk& ask) {
    if (ask.job == nullptr) return;
    __atomic_store_n(&ask.job->cancel, 1, __ATOMIC_RELAXED);
    if (ask.job->thread.joinable()) ask.job->thread.join();
    delete ask.job;
    ask.job = nullptr;
}
