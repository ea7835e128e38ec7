// The coach on positions late in Twenty Squares, where a table of the fullest layers (every
// side with three or more home) is solved in a moment: each move's loss and class, each
// throw's luck, a whole game's review on the exact and the estimate paths, and the job on a
// thread of its own or in slices on the asking one.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "ai/ai.h"
#include "coach/coach.h"
#include "harness/fullest_table.h"
#include "solve/solve.h"

namespace {

const TableView& twenty() {
    return twenty_fullest(); // the fullest layers: both sides with three or more home
}

double stored(const Game& game) {
    return table_value(twenty(), spot_rank(twenty().index, spot_of(game)));
}

const PlayerSetup PLAYERS[2] = {{"Ann", 0, 0, 0}, {"Computer", 1, LEVEL_EXPERT, 1}};

// A game written to be reviewed. Light, with pieces on 11 and 5, throws 4 while dark's last
// piece stands on 15: taking it with 11 -> 15 is best by far, and 5 -> 9 lets dark bear off
// with any 2 (a blunder). Light plays the blunder, dark throws 0 and passes, light throws 4
// again and now takes with the best move.
struct PlantedGame {
    Game start{};
    Game game{};
};

PlantedGame planted() {
    PlantedGame p;
    EXPECT_TRUE(
        game_setup(p.start, VARIANT_TWENTY, "17 17 17 11 5", "17 17 17 17 15", SIDE_LIGHT, "404"));
    p.game = p.start;
    for (int from : {5, -1, 11}) {
        game_throw(p.game);
        EXPECT_TRUE(game_play(p.game, from)) << from;
    }
    return p;
}

TEST(Coach, ClassesHaveTheirLimits) {
    const struct {
        double loss;
        int klass;
    } cases[] = {
        {0.0, CLASS_BEST},     {1e-9, CLASS_BEST},       {0.005, CLASS_GOOD},
        {0.0099, CLASS_GOOD},  {0.01, CLASS_INACCURACY}, {0.0399, CLASS_INACCURACY},
        {0.04, CLASS_MISTAKE}, {0.0999, CLASS_MISTAKE},  {0.10, CLASS_BLUNDER},
        {1.0, CLASS_BLUNDER},
    };
    for (const auto& c : cases) EXPECT_EQ(move_class(c.loss), c.klass) << c.loss;
}

// Every figure of a position after its throw agrees with the table, best first, and the
// figures say where they come from.
TEST(Coach, ExactMovesAreTheTablesBestFirst) {
    ASSERT_TRUE(table_ready(twenty()));
    Game g;
    ASSERT_TRUE(game_setup(g, VARIANT_TWENTY, "17 17 17 11 5", "17 17 17 17 15", SIDE_LIGHT, "4"));
    game_throw(g);
    Coaching c;
    ASSERT_TRUE(coach_position(&twenty(), g, nullptr, c));
    EXPECT_EQ(c.source, SOURCE_EXACT);
    EXPECT_EQ(c.side, SIDE_LIGHT);
    EXPECT_EQ(c.roll, 4);
    ASSERT_EQ(c.count, 2);
    EXPECT_EQ(c.moves[0].from, 11);
    EXPECT_EQ(c.moves[0].to, 15);
    EXPECT_EQ(c.moves[1].from, 5);
    EXPECT_EQ(c.moves[1].to, 9);
    for (int i = 0; i < c.count; ++i)
        EXPECT_DOUBLE_EQ(c.moves[i].chance,
                         view_move_value(twenty(), spot_of(g), c.moves[i].from, 4));
    EXPECT_DOUBLE_EQ(c.best, c.moves[0].chance);
    EXPECT_DOUBLE_EQ(c.moves[1].loss, c.best - c.moves[1].chance);
    EXPECT_EQ(c.moves[1].klass, CLASS_BLUNDER);
    EXPECT_DOUBLE_EQ(c.before, stored(g));
    EXPECT_EQ(coaching_move(c, 5), &c.moves[1]);
    EXPECT_EQ(coaching_move(c, 3), nullptr);

    // Before the throw: the mover's chance alone.
    g.roll = -1;
    ASSERT_TRUE(coach_position(&twenty(), g, nullptr, c));
    EXPECT_EQ(c.roll, -1);
    EXPECT_EQ(c.count, 0);
    EXPECT_DOUBLE_EQ(c.before, stored(g));
    EXPECT_DOUBLE_EQ(c.best, c.before);
    EXPECT_EQ(c.luck, 0);
}

// Light's last piece on 13 goes home, and wins, with a 4 alone; each throw's luck is its best
// value by the table less the value before the throw, and the luck of all throws averages to
// nothing.
TEST(Coach, LuckOfTheOnlyWinningThrowIsWhatTheTableSays) {
    ASSERT_TRUE(table_ready(twenty()));
    double mean = 0;
    for (int roll = 0; roll <= 4; ++roll) {
        Game g;
        const char throws[2] = {char('0' + roll), 0};
        ASSERT_TRUE(
            game_setup(g, VARIANT_TWENTY, "17 17 17 17 13", "17 17 17 17 9", SIDE_LIGHT, throws));
        const double before = stored(g);
        game_throw(g);
        Coaching c;
        ASSERT_TRUE(coach_position(&twenty(), g, nullptr, c));
        const Spot s = spot_of(g);
        const double best =
            roll == 0 ? 1.0 - table_value(twenty(), spot_rank(twenty().index, spot_swap(s)))
                      : view_move_value(twenty(), s, 13, roll);
        EXPECT_DOUBLE_EQ(c.luck, best - before) << "throw " << roll;
        if (roll == 4) {
            EXPECT_DOUBLE_EQ(c.luck, 1.0 - before);
        }
        mean += SOLVE_ODDS[roll] * c.luck;
    }
    EXPECT_NEAR(mean, 0, 1e-6);
}

TEST(Coach, WonGameOrCancelHasNoCoaching) {
    Game g;
    ASSERT_TRUE(game_setup(g, VARIANT_TWENTY, "17 17 17 17 13", "17 17 17 17 9", SIDE_LIGHT, "4"));
    game_throw(g);
    ASSERT_TRUE(game_play(g, 13));
    ASSERT_EQ(g.winner, SIDE_LIGHT);
    Coaching c;
    EXPECT_FALSE(coach_position(&twenty(), g, nullptr, c));
    EXPECT_FALSE(coach_position(nullptr, g, nullptr, c));
    Game h;
    ASSERT_TRUE(game_setup(h, VARIANT_ROYAL, "5 7 9 13", "6 8 10 3", SIDE_LIGHT, "2"));
    game_throw(h);
    int cancel = 0;
    EXPECT_TRUE(coach_position(nullptr, h, &cancel, c));
    cancel = 1;
    EXPECT_FALSE(coach_position(nullptr, h, &cancel, c));
}

// The planted game, on each path: the blunder and the best move classed so, the pass shown as
// a turn without a move and no decision, and the summary counting decisions alone.
TEST(Review, ClassesThePlantedBlunderAndBestMove) {
    ASSERT_TRUE(table_ready(twenty()));
    const PlantedGame p = planted();
    const int hints[2] = {2, 0};
    for (const TableView* view : {&twenty(), static_cast<const TableView*>(nullptr)}) {
        const int source = view ? SOURCE_EXACT : SOURCE_ESTIMATE;
        SCOPED_TRACE(SOURCE_KEYS[source]);
        Review r;
        int done = 0;
        ASSERT_TRUE(review_game(view, p.game, &p.start, PLAYERS, hints, nullptr, &done, r));
        EXPECT_EQ(r.source, source);
        EXPECT_EQ(r.variant, VARIANT_TWENTY);
        EXPECT_EQ(done, 3);
        ASSERT_EQ(r.turns.size(), 3u);

        const ReviewTurn& blunder = r.turns[0];
        EXPECT_EQ(blunder.side, SIDE_LIGHT);
        EXPECT_EQ(blunder.roll, 4);
        EXPECT_EQ(blunder.from, 5);
        EXPECT_EQ(blunder.to, 9);
        EXPECT_EQ(blunder.moves, 2);
        EXPECT_EQ(blunder.best_move, 11);
        EXPECT_EQ(blunder.klass, CLASS_BLUNDER);
        EXPECT_DOUBLE_EQ(blunder.loss, blunder.best - blunder.value);
        EXPECT_DOUBLE_EQ(blunder.luck, blunder.best - blunder.before);
        EXPECT_DOUBLE_EQ(blunder.light, blunder.value);

        const ReviewTurn& pass = r.turns[1];
        EXPECT_EQ(pass.side, SIDE_DARK);
        EXPECT_EQ(pass.roll, 0);
        EXPECT_EQ(pass.from, -1);
        EXPECT_EQ(pass.best_move, -1);
        EXPECT_EQ(pass.moves, 0);
        EXPECT_EQ(pass.klass, CLASS_BEST);
        EXPECT_EQ(pass.loss, 0);
        EXPECT_DOUBLE_EQ(pass.light, 1.0 - pass.value);

        const ReviewTurn& best = r.turns[2];
        EXPECT_EQ(best.from, 11);
        EXPECT_EQ(best.best_move, 11);
        EXPECT_EQ(best.klass, CLASS_BEST);
        EXPECT_EQ(best.loss, 0);

        const ReviewPlayer& light = r.players[0];
        EXPECT_STREQ(light.name, "Ann");
        EXPECT_EQ(light.decisions, 2);
        EXPECT_EQ(light.classes[CLASS_BLUNDER], 1);
        EXPECT_EQ(light.classes[CLASS_BEST], 1);
        EXPECT_DOUBLE_EQ(light.mean_loss, blunder.loss / 2);
        EXPECT_DOUBLE_EQ(light.luck, blunder.luck + best.luck);
        EXPECT_EQ(light.hints, 2);
        const ReviewPlayer& dark = r.players[1];
        EXPECT_STREQ(dark.name, "Computer");
        EXPECT_EQ(dark.decisions, 0);
        EXPECT_EQ(dark.mean_loss, 0);
        EXPECT_DOUBLE_EQ(dark.luck, pass.luck);
        EXPECT_EQ(dark.hints, 0);
        EXPECT_DOUBLE_EQ(r.start_light, blunder.before);
        if (view) {
            EXPECT_DOUBLE_EQ(blunder.before, stored(p.start));
            EXPECT_DOUBLE_EQ(blunder.value, view_move_value(twenty(), spot_of(p.start), 5, 4));
        }
    }
}

// The estimate's searchers keep their tables from turn to turn of a review; the values do not
// depend on them, so each turn reads as the hint of that position, asked afresh, would.
TEST(Review, EstimateAgreesWithAFreshHintAtEveryTurn) {
    const auto g = std::make_unique<Game>();
    game_new(*g, VARIANT_MASTERS, 5);
    for (int i = 0; i < 24 && g->winner < 0; ++i) {
        game_throw(*g);
        game_play(*g, choose_move(*g, 1, uint64_t(i), nullptr, 1));
    }
    Review r;
    ASSERT_TRUE(review_game(nullptr, *g, nullptr, PLAYERS, nullptr, nullptr, nullptr, r));
    ASSERT_EQ(r.turns.size(), size_t(g->moves_played));
    auto replay = std::make_unique<Game>(*g);
    game_undo(*replay, g->moves_played);
    for (const ReviewTurn& t : r.turns) {
        replay->roll = t.roll;
        Coaching c;
        ASSERT_TRUE(coach_position(nullptr, *replay, nullptr, c));
        EXPECT_EQ(c.before, t.before) << "turn " << t.turn;
        EXPECT_EQ(c.best, t.best) << "turn " << t.turn;
        ASSERT_TRUE(game_play(*replay, t.from));
    }
}

// Moves that do not replay from the start given are refused, whatever the path.
TEST(Review, RefusesMovesThatDoNotReplay) {
    const PlantedGame p = planted();
    Review r;
    ASSERT_TRUE(review_game(&twenty(), p.game, &p.start, PLAYERS, nullptr, nullptr, nullptr, r));
    // From the standard start instead of the set-up one.
    EXPECT_FALSE(review_game(&twenty(), p.game, nullptr, PLAYERS, nullptr, nullptr, nullptr, r));
    // A move of a piece that is not there.
    auto bad = std::make_unique<Game>(p.game);
    bad->move_log[2].from = 12;
    EXPECT_FALSE(review_game(&twenty(), *bad, &p.start, PLAYERS, nullptr, nullptr, nullptr, r));
    EXPECT_FALSE(review_game(nullptr, *bad, &p.start, PLAYERS, nullptr, nullptr, nullptr, r));
    // A pass logged where a move was possible.
    *bad = p.game;
    bad->move_log[0].from = LOST_TURN;
    EXPECT_FALSE(review_game(&twenty(), *bad, &p.start, PLAYERS, nullptr, nullptr, nullptr, r));
    // A start of another rule set.
    Game royal;
    game_new(royal, VARIANT_ROYAL, 3);
    EXPECT_FALSE(review_game(&twenty(), p.game, &royal, PLAYERS, nullptr, nullptr, nullptr, r));
}

// The --json document as scripts read it.
TEST(Review, JsonHoldsEveryTurnAndThePlayers) {
    const PlantedGame p = planted();
    const int hints[2] = {1, 0};
    Review r;
    ASSERT_TRUE(review_game(&twenty(), p.game, &p.start, PLAYERS, hints, nullptr, nullptr, r));
    char* text = review_json(r);
    ASSERT_NE(text, nullptr);
    cJSON* doc = cJSON_Parse(text);
    std::free(text);
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(doc, "variant")), "twenty");
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(doc, "source")), "exact");
    const cJSON* turns = cJSON_GetObjectItem(doc, "turns");
    ASSERT_EQ(cJSON_GetArraySize(turns), 3);
    const cJSON* first = cJSON_GetArrayItem(turns, 0);
    EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(first, "turn")), 0);
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(first, "side")), "light");
    EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(first, "throw")), 4);
    EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(first, "move")), 5);
    EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(first, "best_move")), 11);
    EXPECT_DOUBLE_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(first, "value")), r.turns[0].value);
    EXPECT_DOUBLE_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(first, "best")), r.turns[0].best);
    EXPECT_DOUBLE_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(first, "loss")), r.turns[0].loss);
    EXPECT_DOUBLE_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(first, "luck")), r.turns[0].luck);
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(first, "class")), "blunder");
    const cJSON* pass = cJSON_GetArrayItem(turns, 1);
    EXPECT_TRUE(cJSON_IsNull(cJSON_GetObjectItem(pass, "move")));
    EXPECT_TRUE(cJSON_IsNull(cJSON_GetObjectItem(pass, "best_move")));
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(pass, "side")), "dark");

    const cJSON* players = cJSON_GetObjectItem(doc, "players");
    ASSERT_EQ(cJSON_GetArraySize(players), 2);
    const cJSON* light = cJSON_GetArrayItem(players, 0);
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(light, "name")), "Ann");
    EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(light, "decisions")), 2);
    EXPECT_DOUBLE_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(light, "mean_loss")),
                     r.players[0].mean_loss);
    EXPECT_DOUBLE_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(light, "luck")), r.players[0].luck);
    EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(light, "hints")), 1);
    const cJSON* classes = cJSON_GetObjectItem(light, "classes");
    const int counts[CLASS_COUNT] = {1, 0, 0, 0, 1};
    for (int k = 0; k < CLASS_COUNT; ++k)
        EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(classes, CLASS_LIMITS[k].key)),
                  counts[k])
            << CLASS_LIMITS[k].key;
    cJSON_Delete(doc);
}

// ---- The job -------------------------------------------------------------------------------

std::atomic<int> g_woken{0};
void count_wake() {
    g_woken.fetch_add(1);
}

// Waits for an answer as the frame would, polling; false after a minute.
bool settled(const CoachAsk& ask) {
    for (int i = 0; i < 60000 && coach_state(ask) == COACH_THINKING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return coach_state(ask) != COACH_THINKING;
}

// A whole game of the royal rule set between two quick players, from a fixed seed.
std::unique_ptr<Game> whole_game() {
    auto g = std::make_unique<Game>();
    game_new(*g, VARIANT_ROYAL, 11);
    while (g->winner < 0 && g->moves_played < 400) {
        game_throw(*g);
        game_play(*g, choose_move(*g, 0, uint64_t(g->moves_played), nullptr, 1));
    }
    return g;
}

TEST(CoachJob, AnswersAPositionOnItsThreadAndWakesTheLoop) {
    CoachAsk ask{};
    EXPECT_EQ(coach_state(ask), COACH_IDLE);
    EXPECT_EQ(coach_coaching(ask), nullptr);
    Game g;
    ASSERT_TRUE(game_setup(g, VARIANT_TWENTY, "17 17 17 11 5", "17 17 17 17 15", SIDE_LIGHT, "4"));
    game_throw(g);
    g_woken = 0;
    coach_ask_position(ask, &twenty(), g, 7, count_wake);
    EXPECT_EQ(ask.tag, 7u);
    ASSERT_TRUE(settled(ask));
    ASSERT_EQ(coach_state(ask), COACH_ANSWERED);
    EXPECT_EQ(g_woken.load(), 1);
    EXPECT_EQ(coach_review(ask), nullptr);
    const Coaching* c = coach_coaching(ask);
    ASSERT_NE(c, nullptr);
    Coaching direct;
    ASSERT_TRUE(coach_position(&twenty(), g, nullptr, direct));
    EXPECT_EQ(c->count, direct.count);
    EXPECT_EQ(c->moves[0].from, direct.moves[0].from);
    EXPECT_DOUBLE_EQ(c->best, direct.best);

    // The estimate, asked over the answer: the new question replaces it.
    coach_ask_position(ask, nullptr, g, 8, nullptr);
    ASSERT_TRUE(settled(ask));
    ASSERT_NE(coach_coaching(ask), nullptr);
    EXPECT_EQ(coach_coaching(ask)->source, SOURCE_ESTIMATE);
    EXPECT_EQ(coach_coaching(ask)->moves[0].from, 11);
    coach_drop(ask);
    EXPECT_EQ(ask.job, nullptr);
    EXPECT_EQ(coach_state(ask), COACH_IDLE);
    coach_drop(ask); // harmless twice
}

TEST(CoachJob, ReviewsAGameWithProgressOrSaysItDoesNotReplay) {
    const PlantedGame p = planted();
    CoachAsk ask{};
    const int hints[2] = {3, 1};
    coach_ask_review(ask, &twenty(), p.game, &p.start, PLAYERS, hints, 1, nullptr);
    ASSERT_TRUE(settled(ask));
    ASSERT_EQ(coach_state(ask), COACH_ANSWERED);
    EXPECT_EQ(coach_progress(ask), 1.0);
    EXPECT_EQ(coach_coaching(ask), nullptr);
    const Review* r = coach_review(ask);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->turns.size(), 3u);
    EXPECT_EQ(r->turns[0].klass, CLASS_BLUNDER);
    EXPECT_EQ(r->players[0].hints, 3);
    EXPECT_EQ(r->players[1].hints, 1);

    coach_ask_review(ask, &twenty(), p.game, nullptr, PLAYERS, hints, 2, nullptr);
    ASSERT_TRUE(settled(ask));
    EXPECT_EQ(coach_state(ask), COACH_FAILED);
    EXPECT_EQ(coach_review(ask), nullptr);
    coach_drop(ask);
}

// A review by estimate of a whole game takes a while; dropped once it is under way, its thread
// stops at the next poll of the cancel flag, is joined, and the record is idle.
TEST(CoachJob, DroppedMidwayJoinsAndLeavesTheRecordIdle) {
    const auto g = whole_game();
    ASSERT_GT(g->moves_played, 40);
    CoachAsk ask{};
    coach_ask_review(ask, nullptr, *g, nullptr, PLAYERS, nullptr, 1, nullptr);
    EXPECT_EQ(coach_state(ask), COACH_THINKING);
    for (int i = 0; i < 60000 && coach_progress(ask) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(coach_progress(ask), 0);
    EXPECT_LT(coach_progress(ask), 1);
    coach_drop(ask);
    EXPECT_EQ(ask.job, nullptr);
    EXPECT_EQ(coach_state(ask), COACH_IDLE);
    EXPECT_EQ(coach_review(ask), nullptr);

    // Asked and dropped at once, before the thread has done anything.
    coach_ask_review(ask, nullptr, *g, nullptr, PLAYERS, nullptr, 2, nullptr);
    coach_drop(ask);
    EXPECT_EQ(coach_state(ask), COACH_IDLE);
}

// ---- The job in slices ---------------------------------------------------------------------
// As where no thread is to be had: each ask runs in a fiber on this thread, resumed by
// coach_slice as a frame would.

// Resumes a job in slices of `ms` to its end; the resumptions that had more to do.
int sliced(CoachAsk& ask, double ms) {
    int n = 0;
    while (coach_slice(ask, ms)) ++n;
    return n;
}

void expect_same(const Coaching& a, const Coaching& b) {
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.variant, b.variant);
    EXPECT_EQ(a.side, b.side);
    EXPECT_EQ(a.roll, b.roll);
    EXPECT_EQ(a.before, b.before); // bit for bit, not merely near
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.luck, b.luck);
    ASSERT_EQ(a.count, b.count);
    for (int i = 0; i < a.count; ++i) {
        EXPECT_EQ(a.moves[i].from, b.moves[i].from) << i;
        EXPECT_EQ(a.moves[i].to, b.moves[i].to) << i;
        EXPECT_EQ(a.moves[i].chance, b.moves[i].chance) << i;
        EXPECT_EQ(a.moves[i].loss, b.moves[i].loss) << i;
        EXPECT_EQ(a.moves[i].klass, b.moves[i].klass) << i;
    }
}

void expect_same(const Review& a, const Review& b) {
    EXPECT_EQ(a.variant, b.variant);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.start_light, b.start_light);
    ASSERT_EQ(a.turns.size(), b.turns.size());
    for (size_t i = 0; i < a.turns.size(); ++i) {
        const ReviewTurn &x = a.turns[i], &y = b.turns[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(x.turn, y.turn);
        EXPECT_EQ(x.side, y.side);
        EXPECT_EQ(x.roll, y.roll);
        EXPECT_EQ(x.from, y.from);
        EXPECT_EQ(x.to, y.to);
        EXPECT_EQ(x.moves, y.moves);
        EXPECT_EQ(x.before, y.before);
        EXPECT_EQ(x.value, y.value);
        EXPECT_EQ(x.best, y.best);
        EXPECT_EQ(x.best_move, y.best_move);
        EXPECT_EQ(x.loss, y.loss);
        EXPECT_EQ(x.klass, y.klass);
        EXPECT_EQ(x.luck, y.luck);
        EXPECT_EQ(x.light, y.light);
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_STREQ(a.players[k].name, b.players[k].name);
        EXPECT_EQ(a.players[k].decisions, b.players[k].decisions);
        EXPECT_EQ(a.players[k].mean_loss, b.players[k].mean_loss);
        for (int c = 0; c < CLASS_COUNT; ++c)
            EXPECT_EQ(a.players[k].classes[c], b.players[k].classes[c]);
        EXPECT_EQ(a.players[k].luck, b.players[k].luck);
        EXPECT_EQ(a.players[k].hints, b.players[k].hints);
    }
}

// A royal middle game, light to move: before its throw and after it.
Game royal_middle(bool thrown) {
    Game g;
    EXPECT_TRUE(game_setup(g, VARIANT_ROYAL, "6 3 9", "5 7 2", SIDE_LIGHT, "2"));
    if (thrown) game_throw(g);
    return g;
}

// A hint by the table and by the estimate, before and after the throw: in slices the same
// figures as on a thread, none of them read before the last slice, and no wake (the frame
// that resumes it sees the answer).
TEST(CoachSlices, APositionsAnswerIsTheThreadsBitForBit) {
    Game twenty_thrown;
    ASSERT_TRUE(game_setup(twenty_thrown, VARIANT_TWENTY, "17 17 17 11 5", "17 17 17 17 15",
                           SIDE_LIGHT, "4"));
    game_throw(twenty_thrown);
    const struct {
        const char* what;
        const TableView* view;
        Game game;
        int source;
    } cases[] = {
        {"twenty by the table", &twenty(), twenty_thrown, SOURCE_EXACT},
        {"twenty by the estimate", nullptr, twenty_thrown, SOURCE_ESTIMATE},
        {"royal before the throw", nullptr, royal_middle(false), SOURCE_ESTIMATE},
        {"royal after the throw", nullptr, royal_middle(true), SOURCE_ESTIMATE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoachAsk thread{};
        coach_ask_position(thread, c.view, c.game, 1, nullptr);
        EXPECT_FALSE(coach_slice(thread, 8)) << "a job on a thread is not resumed";
        ASSERT_TRUE(settled(thread));
        ASSERT_NE(coach_coaching(thread), nullptr);

        CoachAsk slices{};
        slices.cooperative = 1;
        g_woken = 0;
        coach_ask_position(slices, c.view, c.game, 2, count_wake);
        EXPECT_EQ(coach_state(slices), COACH_THINKING) << "nothing before its first slice";
        EXPECT_EQ(coach_coaching(slices), nullptr);
        const int n = sliced(slices, 1);
        if (c.source == SOURCE_ESTIMATE) {
            EXPECT_GT(n, 0) << "the estimate takes more than one slice of 1 ms";
        }
        ASSERT_EQ(coach_state(slices), COACH_ANSWERED);
        EXPECT_EQ(g_woken.load(), 0);
        ASSERT_NE(coach_coaching(slices), nullptr);
        EXPECT_EQ(coach_coaching(slices)->source, c.source);
        expect_same(*coach_coaching(slices), *coach_coaching(thread));
        coach_drop(thread);
        coach_drop(slices);
    }
}

// A whole game's review by the estimate and the planted one by the table: in slices the same
// review as on a thread, its progress growing slice by slice, never back, to 1; one that does
// not replay fails in slices too.
TEST(CoachSlices, AWholeReviewIsTheThreadsBitForBitAndShowsItsProgress) {
    const auto g = whole_game();
    const PlantedGame p = planted();
    const int hints[2] = {2, 0};
    const struct {
        const char* what;
        const TableView* view;
        const Game* game;
        const Game* start;
        int state;
    } cases[] = {
        {"royal by the estimate", nullptr, g.get(), nullptr, COACH_ANSWERED},
        {"planted by the table", &twenty(), &p.game, &p.start, COACH_ANSWERED},
        {"planted from the wrong start", &twenty(), &p.game, nullptr, COACH_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoachAsk thread{};
        coach_ask_review(thread, c.view, *c.game, c.start, PLAYERS, hints, 1, nullptr);
        ASSERT_TRUE(settled(thread));
        ASSERT_EQ(coach_state(thread), c.state);

        CoachAsk slices{};
        slices.cooperative = 1;
        coach_ask_review(slices, c.view, *c.game, c.start, PLAYERS, hints, 1, nullptr);
        double last = coach_progress(slices);
        EXPECT_EQ(last, 0);
        int between = 0; // slices after which part, not all, was done
        while (coach_slice(slices, 2)) {
            const double now = coach_progress(slices);
            ASSERT_GE(now, last);
            if (now > 0 && now < 1) ++between;
            last = now;
        }
        EXPECT_EQ(coach_state(slices), c.state);
        if (c.state == COACH_ANSWERED) {
            EXPECT_EQ(coach_progress(slices), 1.0);
            if (c.view == nullptr) {
                EXPECT_GT(between, 10) << "the bar grows as the turns are valued";
            }
            EXPECT_NE(coach_review(slices), nullptr);
            if (coach_review(slices) != nullptr && coach_review(thread) != nullptr)
                expect_same(*coach_review(slices), *coach_review(thread));
        }
        coach_drop(thread); // joined, whatever the answer
        coach_drop(slices);
    }
}

// Given no time at all, a slice ends at the job's first chance to give the frame back: the
// search's next read of its cancel flag, the next piece of a table being cleared, or the next
// turn of a review by the table. So even the quickest review takes a slice a turn, and a hint
// by the estimate many.
TEST(CoachSlices, ASliceOfNoTimeEndsAtTheNextChanceToYield) {
    const PlantedGame p = planted();
    CoachAsk ask{};
    ask.cooperative = 1;
    coach_ask_review(ask, &twenty(), p.game, &p.start, PLAYERS, nullptr, 1, nullptr);
    EXPECT_GE(sliced(ask, 0), p.game.moves_played);
    EXPECT_EQ(coach_state(ask), COACH_ANSWERED);

    // A last piece's race searches next to nothing: its slices are the clearing of the two
    // searchers' tables, 12 MiB each, a MiB a slice.
    Game race;
    ASSERT_TRUE(
        game_setup(race, VARIANT_TWENTY, "17 17 17 17 13", "17 17 17 17 9", SIDE_LIGHT, "4"));
    game_throw(race);
    coach_ask_position(ask, nullptr, race, 2, nullptr);
    EXPECT_GE(sliced(ask, 0), 20);
    EXPECT_EQ(coach_state(ask), COACH_ANSWERED);

    coach_ask_position(ask, nullptr, royal_middle(true), 2, nullptr);
    // Two searchers' tables cleared, then some hundreds of checks 1024 nodes apart.
    EXPECT_GT(sliced(ask, 0), 100);
    EXPECT_EQ(coach_state(ask), COACH_ANSWERED);
    coach_drop(ask);
}

// Dropped between two slices (a new game, undo, leaving the screen), a job in slices is run to
// its cancelled end at once and freed; asked again over a running one, the new question
// replaces it; asked and dropped before its first slice, nothing is left either.
TEST(CoachSlices, DroppedMidwayEndsAtOnceAndLeavesTheRecordIdle) {
    const auto g = whole_game();
    CoachAsk ask{};
    ask.cooperative = 1;
    coach_ask_review(ask, nullptr, *g, nullptr, PLAYERS, nullptr, 1, nullptr);
    for (int i = 0; i < 100000 && coach_progress(ask) < 0.2; ++i) ASSERT_TRUE(coach_slice(ask, 1));
    EXPECT_LT(coach_progress(ask), 1);
    coach_drop(ask);
    EXPECT_EQ(ask.job, nullptr);
    EXPECT_EQ(coach_state(ask), COACH_IDLE);
    EXPECT_FALSE(coach_slice(ask, 1));

    coach_ask_position(ask, nullptr, royal_middle(true), 2, nullptr);
    ASSERT_TRUE(coach_slice(ask, 0));
    coach_ask_review(ask, nullptr, *g, nullptr, PLAYERS, nullptr, 3, nullptr); // over it
    ASSERT_TRUE(coach_slice(ask, 0));
    EXPECT_EQ(coach_coaching(ask), nullptr);
    EXPECT_EQ(ask.tag, 3u);
    coach_drop(ask);
    EXPECT_EQ(coach_state(ask), COACH_IDLE);

    coach_ask_review(ask, nullptr, *g, nullptr, PLAYERS, nullptr, 4, nullptr);
    coach_drop(ask);
    EXPECT_EQ(coach_state(ask), COACH_IDLE);
    EXPECT_EQ(ask.cooperative, 1) << "the switch outlives the job";
}

} // namespace
