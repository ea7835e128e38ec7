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
#include "fiber/fiber.h"
#include "i18n/i18n.h"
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

// The hook of a job in slices, where its work may give the frame back: between turns of a
// review and between pieces of the estimate's tables being cleared, as the search does where
// it reads its cancel flag. None on a thread.
void pause(SearchYield yield) {
    if (yield.call != nullptr) yield.call(yield.data);
}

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

// A table's entries cleared a piece at a time, a slice free to end between two: where memory
// is not handed out zeroed (the browser) clearing a table whole takes several milliseconds.
// A thread takes calloc's, zeroed by the system page by page as the search first touches them.
constexpr size_t CLEAR_PIECE_SLOTS = size_t(1) << 16; // 1 MiB of entries

TableEntry* cleared_in_slices(size_t slots, SearchYield yield) {
    auto* t = static_cast<TableEntry*>(std::malloc(slots * sizeof(TableEntry)));
    for (size_t at = 0; t != nullptr && at < slots; at += CLEAR_PIECE_SLOTS) {
        pause(yield);
        std::memset(static_cast<void*>(t + at), 0,
                    std::min(CLEAR_PIECE_SLOTS, slots - at) * sizeof(TableEntry));
    }
    return t;
}

// Searchers of the estimate with tables of their own, kept for a whole review so that each
// turn finds much of the one before it. With a hook (a job in slices) both search on the
// calling thread, which each gives back to its resumer whenever the hook says.
struct Searchers {
    Search search[COACH_THREADS];
    TableEntry* tables[COACH_THREADS] = {};
    size_t slots = 0;

    bool open(int variant, const int* cancel, SearchYield yield) {
        slots = TABLE_SLOTS + (size_t(2) << COACH_TABLE_BITS);
        for (int h = 0; h < COACH_THREADS; ++h) {
            tables[h] = yield.call != nullptr
                            ? cleared_in_slices(slots, yield)
                            : static_cast<TableEntry*>(std::calloc(slots, sizeof(TableEntry)));
            if (tables[h] == nullptr) return false;
            search_init(search[h], variant, tables[h], cancel, INFINITY);
            search_deep_table(search[h], tables[h], tables[h] + TABLE_SLOTS, COACH_TABLE_BITS);
            search[h].yield = yield;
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
    others(); // the browser build has no threads: the same values, on this one
#else
    if (s.search[1].yield.call != nullptr) {
        others(); // in slices: the same values, on this one, which alone yields
    } else {
        try {
            helper = std::thread(others);
        } catch (...) {
            others(); // no thread to be had: the same values, on this one
        }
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

namespace {

bool position_in(const TableView* view, const Game& game, const int* cancel, SearchYield yield,
                 Coaching& out) {
    if (game.winner >= 0 || cancelled(cancel)) return false;
    if (exact_for(view, game.variant)) return coach_with(view, nullptr, 0, game, cancel, out);
    auto searchers = std::make_unique<Searchers>();
    if (!searchers->open(game.variant, cancel, yield)) return false;
    return coach_with(nullptr, searchers.get(), HINT_DEPTH, game, cancel, out);
}

} // namespace

bool coach_position(const TableView* view, const Game& game, const int* cancel, Coaching& out) {
    return position_in(view, game, cancel, {}, out);
}

const MoveChance* coaching_move(const Coaching& c, int from) {
    for (int i = 0; i < c.count; ++i)
        if (c.moves[i].from == from) return &c.moves[i];
    return nullptr;
}

// ---- A whole game --------------------------------------------------------------------------

namespace {

bool review_in(const TableView* view, const Game& game, const Game* start,
               const PlayerSetup players[2], const int hints[2], const int* cancel, int* done,
               SearchYield yield, Review& out) {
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
        if (!searchers->open(game.variant, cancel, yield)) return false;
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
        pause(yield); // by the table a turn is quick, and a game some hundreds of them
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

} // namespace

bool review_game(const TableView* view, const Game& game, const Game* start,
                 const PlayerSetup players[2], const int hints[2], const int* cancel, int* done,
                 Review& out) {
    return review_in(view, game, start, players, hints, cancel, done, {}, out);
}

namespace {

// The printed review's columns: at least this many letters wide, the text to the left or
// right. A heading longer in a language widens its column.
struct Column {
    int width;
    bool left;
};
constexpr Column COLUMNS[] = {{4, false}, {5, true},  {5, false}, {12, true}, {7, false},
                              {7, false}, {9, false}, {7, false}, {10, true}, {7, false}};
constexpr int COLUMN_COUNT = int(sizeof COLUMNS / sizeof COLUMNS[0]);
constexpr int CELL_BYTES = 64;
// The summary's count of each class, in the order of CLASS_LIMITS.
constexpr const char* CLASS_COUNTS[CLASS_COUNT] = {
    // TRANSLATORS: a player's count of moves of each class in the printed review: "blunder 1".
    N_("best %d"), N_("good %d"), N_("inaccuracy %d"), N_("mistake %d"), N_("blunder %d")};

// A move's start and end in words, "4 -> 7" (waiting shown as "in", home as "home"), or "no
// move", in the texts' language.
void move_words(int variant, int from, int to, char* out, int size) {
    if (from < 0) {
        i18n_format(out, size, "%s", tr("no move"));
        return;
    }
    const int home = VARIANTS[variant].path_length + 1;
    char a[12], b[12];
    i18n_format(a, sizeof a, "%d", from);
    i18n_format(b, sizeof b, "%d", to);
    i18n_format(out, size, "%s -> %s", from == 0 ? trc("move", "in") : a,
                to == home ? trc("move", "home") : b);
}

int letters(const char* text) {
    int n = 0;
    for (const char* p = text; *p; ++p) n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return n;
}

// One line of cells, each padded to its column's width in letters (a translated word's
// letters may take two or three bytes each), two spaces apart.
void print_row(FILE* out, const char (*cells)[CELL_BYTES], const int* widths) {
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        const int pad = std::max(0, widths[i] - letters(cells[i]));
        std::fprintf(out, "%s%*s%s%*s", i ? "  " : "", COLUMNS[i].left ? 0 : pad, "", cells[i],
                     COLUMNS[i].left && i + 1 < COLUMN_COUNT ? pad : 0, "");
    }
    std::fputc('\n', out);
}

const char* side_name(int side) {
    return side == 0 ? trc("side", "Light") : trc("side", "Dark");
}

} // namespace

void review_print(FILE* out, const Review& r) {
    char line[512];
    const char* title =
        // TRANSLATORS: the printed review's first line: the rule set, and what its values are.
        r.source == SOURCE_EXACT ? tr("%s, exact values") : tr("%s, estimate values");
    i18n_format(line, sizeof line, title, tr(VARIANTS[r.variant].name));
    std::fprintf(out, "%s\n", line);
    const char* headings[COLUMN_COUNT] = {
        // TRANSLATORS: the headings of the printed review's columns (pellani-analyse --review).
        trc("review column", "turn"),      trc("review column", "side"),
        trc("review column", "throw"),     trc("review column", "move"),
        trc("review column", "value"),     trc("review column", "best"),
        trc("review column", "best move"), trc("review column", "loss"),
        trc("review column", "class"),     trc("review column", "luck")};
    char cells[COLUMN_COUNT][CELL_BYTES];
    const auto turn_cells = [&](const ReviewTurn& t) {
        i18n_format(cells[0], CELL_BYTES, "%d", t.turn);
        i18n_format(cells[1], CELL_BYTES, "%s", side_name(t.side));
        i18n_format(cells[2], CELL_BYTES, "%d", t.roll);
        move_words(r.variant, t.from, t.to, cells[3], CELL_BYTES);
        i18n_format(cells[4], CELL_BYTES, "%.1f%%", 100 * t.value);
        i18n_format(cells[5], CELL_BYTES, "%.1f%%", 100 * t.best);
        if (t.best_move >= 0)
            i18n_format(cells[6], CELL_BYTES, "%d", t.best_move);
        else
            i18n_format(cells[6], CELL_BYTES, "-");
        i18n_format(cells[7], CELL_BYTES, "%.1f%%", 100 * t.loss);
        i18n_format(cells[8], CELL_BYTES, "%s", tr(CLASS_LIMITS[t.klass].name));
        i18n_format(cells[9], CELL_BYTES, "%+.1f%%", 100 * t.luck);
    };
    // Each column as wide as its widest cell, the heading's included, so that the rows line
    // up whatever the length of a language's words.
    int widths[COLUMN_COUNT];
    for (int i = 0; i < COLUMN_COUNT; ++i)
        widths[i] = std::max(COLUMNS[i].width, letters(headings[i]));
    for (const ReviewTurn& t : r.turns) {
        turn_cells(t);
        for (int i = 0; i < COLUMN_COUNT; ++i) widths[i] = std::max(widths[i], letters(cells[i]));
    }
    for (int i = 0; i < COLUMN_COUNT; ++i) i18n_format(cells[i], CELL_BYTES, "%s", headings[i]);
    print_row(out, cells, widths);
    for (const ReviewTurn& t : r.turns) {
        turn_cells(t);
        print_row(out, cells, widths);
    }
    for (int k = 0; k < 2; ++k) {
        const ReviewPlayer& p = r.players[k];
        // TRANSLATORS: a player's summary in the printed review: the side, the player's name,
        // the decisions made and the mean chance to win each gave away.
        const char* summary = trn("%s (%s): %d decision, mean loss %.2f%%, ",
                                  "%s (%s): %d decisions, mean loss %.2f%%, ", p.decisions);
        int n = i18n_format(line, sizeof line, summary, side_name(k), p.name, p.decisions,
                            100 * p.mean_loss);
        for (int c = 0; c < CLASS_COUNT && n < int(sizeof line); ++c) {
            n += i18n_format(line + n, int(sizeof line) - n, tr(CLASS_COUNTS[c]), p.classes[c]);
            n += i18n_format(line + n, int(sizeof line) - n, ", ");
        }
        if (n < int(sizeof line))
            // TRANSLATORS: the summary's end: the luck of the throws, and the hints asked for.
            i18n_format(line + n, int(sizeof line) - n, tr("luck %+.1f%%, hints %d"), 100 * p.luck,
                        p.hints);
        std::fprintf(out, "%s\n", line);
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

// ---- Asking on a thread of the coach's own, or in slices -----------------------------------

struct CoachJob {
    std::thread thread;
    Fiber* fiber = nullptr; // the job in slices on the asking thread (coach_slice), or null
    double slice_end = 0;   // search_clock() at which the running slice gives the frame back
    bool (*work)(CoachJob& job, SearchYield yield) = nullptr; // the question: true answered
    bool review_asked = false;                                // a review, else one position
    int cancel = 0; // written and read atomically; the search polls it
    std::atomic<int> state{COACH_THINKING};
    int done = 0;                    // turns valued, written and read atomically
    int total = 0;                   // turns to value
    const TableView* view = nullptr; // the caller keeps it open while the job runs
    std::unique_ptr<Game> game;      // the job's own copies
    std::unique_ptr<Game> start;     // null: the standard start
    PlayerSetup players[2] = {};
    bool named = false; // players given; else the sides' names
    int hints[2] = {};
    void (*woken)() = nullptr;
    Coaching coaching{}; // the answers, read only once `state` says so
    Review review;
};

namespace {

bool position_work(CoachJob& job, SearchYield yield) {
    return position_in(job.view, *job.game, &job.cancel, yield, job.coaching);
}

bool review_work(CoachJob& job, SearchYield yield) {
    return review_in(job.view, *job.game, job.start.get(), job.named ? job.players : nullptr,
                     job.hints, &job.cancel, &job.done, yield, job.review);
}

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

// Works the question out and says so; `wake` on a thread of its own, whose answer a resting
// loop would not see.
void job_run(CoachJob& job, SearchYield yield, bool wake) {
    const bool answered = job.work(job, yield);
    job.state.store(answered                                         ? COACH_ANSWERED
                    : __atomic_load_n(&job.cancel, __ATOMIC_RELAXED) ? COACH_IDLE
                                                                     : COACH_FAILED,
                    std::memory_order_release);
    if (wake && job.woken != nullptr) job.woken();
}

// The hook of a job in slices: the frame back once its slice is over; a cancelled job runs on
// to its end at once, which is soon. Returns the seconds it waited.
double slice_over(void* data) {
    const CoachJob& job = *static_cast<const CoachJob*>(data);
    if (cancelled(&job.cancel)) return 0.0;
    const double now = search_clock();
    if (now < job.slice_end) return 0.0;
    fiber_yield();
    return search_clock() - now;
}

void job_fiber(void* data) {
    CoachJob& job = *static_cast<CoachJob*>(data);
    job_run(job, {slice_over, &job}, false);
}

// A browser build without threads never tries for one.
bool threads_to_be_had(bool cooperative) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)cooperative;
    return false;
#else
    return !cooperative;
#endif
}

// Starts the job on a thread of its own; where none is to be had, in a fiber whose slices
// coach_slice runs; without even a fiber's stack, here and now.
void job_start(CoachJob* job, bool cooperative) {
    if (threads_to_be_had(cooperative)) {
        try {
            job->thread = std::thread([job] { job_run(*job, {}, true); });
            return;
        } catch (...) {
        }
    }
    job->fiber = fiber_start(job_fiber, job, FIBER_STACK_BYTES);
    if (job->fiber == nullptr) job_run(*job, {}, false);
}

} // namespace

void coach_ask_position(CoachAsk& ask, const TableView* view, const Game& game, uint64_t tag,
                        void (*woken)()) {
    coach_drop(ask);
    ask.tag = tag;
    CoachJob* job = job_new(view, game, woken);
    if (job == nullptr) return;
    job->work = position_work;
    job_start(job, ask.cooperative != 0);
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
    job->named = players != nullptr;
    job->review_asked = true;
    job->total = game.moves_played;
    job->work = review_work;
    job_start(job, ask.cooperative != 0);
    ask.job = job;
}

bool coach_slice(CoachAsk& ask, double ms) {
    CoachJob* job = ask.job;
    if (job == nullptr || job->fiber == nullptr || fiber_done(job->fiber)) return false;
    job->slice_end = search_clock() + ms / 1000.0;
    return !fiber_resume(job->fiber);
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
    CoachJob* job = ask.job;
    __atomic_store_n(&job->cancel, 1, __ATOMIC_RELAXED);
    if (job->thread.joinable()) job->thread.join();
    if (job->fiber != nullptr) {
        // Cancelled, its hook yields no more: the work runs to its end in this resume and lets
        // go of what it holds on the fiber's stack.
        while (!fiber_resume(job->fiber)) {
        }
        fiber_free(job->fiber);
    }
    delete job;
    ask.job = nullptr;
}
