#pragma once
// The coach: how good each move is and how lucky each throw, for the hints, the tutor and the
// review of a game. Every figure is a win chance in [0, 1] for a named side and carries its
// source: a rule set's perfect-play table where the caller has one ready ("exact"), else
// Expert's search at a fixed depth ("estimate", the depth chosen so one answer takes at most
// 0.3 s on two cores). Nothing here draws or keeps hidden state except a job's own thread (or
// fiber) and record; the play and review screens ask through a `CoachAsk` and poll it each
// frame, resuming it there for a slice where it runs without a thread. No SDL.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "i18n/i18n.h"
#include "rules/players.h"
#include "rules/rules.h"

struct TableView;

// ---- Sources and classes -------------------------------------------------------------------

enum CoachSource : int { SOURCE_EXACT = 0, SOURCE_ESTIMATE = 1 };
inline constexpr const char* SOURCE_KEYS[2] = {"exact", "estimate"}; // as --json writes them

enum MoveClass : int {
    CLASS_BEST = 0,
    CLASS_GOOD,
    CLASS_INACCURACY,
    CLASS_MISTAKE,
    CLASS_BLUNDER,
};
constexpr int CLASS_COUNT = 5;

struct ClassLimit {
    const char* name; // shown: "Best", "Good", "Inaccuracy", "Mistake", "Blunder"
    const char* key;  // --json: "best", "good", "inaccuracy", "mistake", "blunder"
    double below;     // a loss below this (and at least the class before's) is of this class
};
// Best is a loss of nothing but rounding; the rest in shares of the win chance.
inline constexpr ClassLimit CLASS_LIMITS[CLASS_COUNT] = {
    // TRANSLATORS: the classes of a move by the chance to win it gives away.
    {N_("Best"), "best", 1e-6},
    {N_("Good"), "good", 0.01},
    {N_("Inaccuracy"), "inaccuracy", 0.04},
    {N_("Mistake"), "mistake", 0.10},
    {N_("Blunder"), "blunder", 2.0},
};

int move_class(double loss); // the MoveClass of a move giving away `loss`

// ---- One position --------------------------------------------------------------------------

struct MoveChance {
    int from;      // the piece's square (0 waiting)
    int to;        // the square it reaches (L+1 home)
    double chance; // the mover's chance to win just after this move
    double loss;   // the best move's chance minus this one's, never below 0
    int klass;     // MoveClass of that loss
};

struct Coaching {
    int source;    // CoachSource of every figure here
    int variant;   // the rule set
    int side;      // the side to move
    int roll;      // its throw, or -1 when asked before the throw
    double before; // the mover's chance before the throw
    double best;   // after the throw: the best move's chance (a turn without a move: the
                   // chance after passing); before the throw: `before`
    double luck;   // best - before; 0 before the throw
    int count;     // legal moves after the throw; 0 before it or when nothing can move
    MoveChance moves[MAX_LEGAL]; // best first, equals by the lowest from square
};

// The coaching of the game's position as it stands: before the throw (roll -1) the mover's
// chance, after it every legal move. `view` null or not ready: the estimate. False, `out`
// unusable, when the game is won or `cancel` (may be null, read atomically) became nonzero.
bool coach_position(const TableView* view, const Game& game, const int* cancel, Coaching& out);
const MoveChance* coaching_move(const Coaching& c, int from); // the entry of that move, or null

// ---- A whole game --------------------------------------------------------------------------

struct ReviewTurn {
    int turn;      // index into the game's move list
    int side;      // the mover
    int roll;      // its throw, 0..4
    int from;      // the moved piece's square; -1 for a turn with no move
    int to;        // the square reached; -1 for a turn with no move
    int moves;     // legal moves it had; a decision when 2 or more
    double before; // the mover's chance before the throw
    double value;  // the mover's chance after the move played
    double best;   // the best move's chance
    int best_move; // its from square; -1 for a turn with no move
    double loss;   // best - value
    int klass;     // MoveClass of the loss (Best for a turn without a choice)
    double luck;   // best - before
    double light;  // light's chance after this turn, for the chart
};

struct ReviewPlayer {
    char name[28];
    int decisions;            // turns with two or more legal moves
    double mean_loss;         // over those decisions; 0 without any
    int classes[CLASS_COUNT]; // those decisions by class
    double luck;              // the sum over the side's turns
    int hints;                // hints asked for in the game
};

struct Review {
    int variant;
    int source;                    // CoachSource of every figure
    double start_light;            // light's chance before the first turn
    std::vector<ReviewTurn> turns; // one a move-list entry, in order
    ReviewPlayer players[2];       // light, dark
};

// Replays the game's move list from `start` (its set-up start; null: the standard start) and
// values every turn. `hints` (may be null) as the save records them. `done` (may be null)
// receives the turns valued so far as they come, for a progress bar. False when cancelled or
// when the moves do not replay from that start.
bool review_game(const TableView* view, const Game& game, const Game* start,
                 const PlayerSetup players[2], const int hints[2], const int* cancel, int* done,
                 Review& out);
void review_print(FILE* out, const Review& review); // a row a turn, the summary last
char* review_json(const Review& review); // the --json document; free() it; null without memory

// ---- Asking on a thread of the coach's own, or in slices -----------------------------------

struct CoachJob; // the running or finished answer: the coach module's own

enum CoachState : int {
    COACH_IDLE = 0, // nothing asked, or the answer was dropped
    COACH_THINKING, // the answer is being worked out
    COACH_ANSWERED, // the answer is there to read
    COACH_FAILED,   // the question could not be answered (a review that does not replay)
};

struct CoachAsk {
    CoachJob* job;   // null: nothing asked (a zero record is valid)
    uint64_t tag;    // the caller's mark of what was asked (e.g. the moves played), to tell a
                     // stale answer
    int cooperative; // 1: asked in slices on the asking thread, never on a thread (tests)
};

// Each ask drops (cancels and joins) what the record asked before. `woken` (may be null) is
// called on the coach's thread once the answer is there: the game wakes its loop with it.
// Where no thread is to be had (the browser, a thread that does not start, `cooperative`) the
// job runs in a fiber instead, on the asking thread, a slice for each coach_slice, and its
// answer is read the same way; `woken` is not called then.
void coach_ask_position(CoachAsk& ask, const TableView* view, const Game& game, uint64_t tag,
                        void (*woken)());
void coach_ask_review(CoachAsk& ask, const TableView* view, const Game& game, const Game* start,
                      const PlayerSetup players[2], const int hints[2], uint64_t tag,
                      void (*woken)());
bool coach_slice(CoachAsk& ask, double ms);          // resumes a job in slices for about `ms`:
                                                     // true while it has more to do; false at
                                                     // once for one on a thread, or none
int coach_state(const CoachAsk& ask);                // CoachState now; never waits
double coach_progress(const CoachAsk& ask);          // a review's share done, 0..1
const Coaching* coach_coaching(const CoachAsk& ask); // the answer of a position, or null
const Review* coach_review(const CoachAsk& ask);     // the answer of a review, or null
void coach_drop(CoachAsk& ask); // cancels and joins, or runs a job in slices to its cancelled
                                // end; the record is idle
