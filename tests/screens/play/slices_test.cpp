// The computer's search in slices between frames, as where no thread is to be had: the same
// move as on a thread, a deep search over many frames that go on drawing meanwhile, undo and
// a new game cancelling it, and a whole game of two computers played so.

#include "harness/loop_harness.h"

#include "rules/rules.h"
#include "screens/play/play_internal.h"
#include "screens/screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr PlayerSetup HUMAN = {"Ann", 0, 1, 0};
constexpr int EXPERT = 3;

PlayerSetup computer(int level) {
    return {"Computer", 1, level, 0};
}

class Slices : public LoopHarness {
  protected:
    void SetUp() override {
        LoopHarness::SetUp();
        title_forget_autosave();
    }
    void position(int variant, const char* light, const char* dark, int side, const char* throws,
                  PlayerSetup l, PlayerSetup d) {
        app().table.players[0] = l;
        app().table.players[1] = d;
        ASSERT_TRUE(game_setup(app().table.game, variant, light, dark, side, throws));
        note_start(app(), app().table.game);
        resume_play(app());
    }
    // Frames until the computer to move has thrown and its search has begun.
    void until_thinking() {
        ASSERT_TRUE(run_until([&] { return thinking(app()); }, 5000));
    }
    // Undo, as the player clicks it.
    void click_undo() { click(1560 + 165, 130 + 32); }
};

// The computer's move from a position, on a thread or in slices; SDL's generator, which the
// computer's seed comes from, starts from the same state each time.
struct Answer {
    Move move;
    int slices;
};

TEST_F(Slices, TheSameMoveAsOnAThreadAtEveryLevel) {
    const struct {
        int variant;
        const char* light;
        const char* dark;
        const char* throws;
        int level;
        int max_depth;
    } cases[] = {
        {VARIANT_ROYAL, "6 3", "5 7 2", "2", 0, 0},
        {VARIANT_ROYAL, "6 3", "5 7 2", "2", 1, 0},
        {VARIANT_ROYAL, "6 3", "5 7 2", "2", 2, 0},
        {VARIANT_ROYAL, "6 3", "5 7 2", "2", EXPERT, 6},
        {VARIANT_MASTERS, "4 9", "3 8 12", "3", 1, 0},
        {VARIANT_MASTERS, "4 9", "3 8 12", "3", EXPERT, 5},
        {VARIANT_TWENTY, "2 5", "6 10 1", "1", 0, 0},
        {VARIANT_TWENTY, "2 5", "6 10 1", "1", EXPERT, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << VARIANTS[c.variant].key << " at level " << c.level
                                        << ", depth " << c.max_depth);
        Answer answers[2] = {};
        for (int in_slices = 0; in_slices < 2; ++in_slices) {
            app().ai.cooperative = in_slices;
            app().ai.max_depth = c.max_depth;
            position(c.variant, c.light, c.dark, SIDE_DARK, c.throws, HUMAN, computer(c.level));
            SDL_srand(77);
            int choices = 0;
            ASSERT_TRUE(run_until(
                [&] {
                    int moves[MAX_LEGAL];
                    if (thinking(app())) choices = legal_moves(app().table.game, moves);
                    wait_for_answer();
                    if (app().ai.fiber) answers[in_slices].slices = app().ai.slices;
                    return app().table.game.moves_played == 1;
                },
                60000));
            EXPECT_GE(choices, 2) << "a choice to make";
            EXPECT_EQ(app().ai.fiber, nullptr) << "freed once its answer is taken";
            answers[in_slices].move = app().table.game.last_move;
        }
        EXPECT_EQ(answers[1].move.from, answers[0].move.from);
        EXPECT_EQ(answers[1].move.to, answers[0].move.to);
        EXPECT_GE(answers[1].slices, 1) << "searched in slices";
        EXPECT_EQ(answers[0].slices, 0) << "on a thread";
    }
}

// Expert to a depth that takes many slices: each frame runs one and asks for the next frame
// at once, the board stays as it was, the menu opened meanwhile does not stop the search, and
// the move is the one the threaded search makes.
TEST_F(Slices, ADeepSearchTakesManyFramesAndTheyGoOn) {
    app().ai.cooperative = 1;
    app().ai.max_depth = 7;
    position(VARIANT_ROYAL, "6 3 9", "5 7 2", SIDE_DARK, "2", HUMAN, computer(EXPERT));
    until_thinking();
    ASSERT_NE(app().ai.fiber, nullptr);
    ASSERT_EQ(app().ai.thread, nullptr);
    const Game thrown = app().table.game;
    int frames = 0;
    while (!SDL_GetAtomicInt(&app().ai.done) && frames < 5000) {
        if (frames == 3) press(SDLK_ESCAPE); // the menu
        app().now += FRAME_MS;
        frame();
        ++frames;
        if (!SDL_GetAtomicInt(&app().ai.done)) {
            ASSERT_LE(app().wake_at, app().now) << "a slice to come: the next frame at once";
        }
        ASSERT_EQ(std::memcmp(&thrown, &app().table.game, sizeof thrown), 0);
    }
    EXPECT_EQ(app().play.menu_open, 1);
    EXPECT_GT(app().ai.slices, 3) << "the search gave the frame back";
    EXPECT_EQ(app().ai.slices, frames + 1) << "a slice a frame, the menu's press included";
    const int slices = app().ai.slices;
    press(SDLK_ESCAPE);
    ASSERT_TRUE(run_until([&] { return app().table.game.moves_played == 1; }, 5000));
    EXPECT_EQ(app().ai.slices, slices) << "no slice after the answer";
    const Move in_slices = app().table.game.last_move;

    app().ai.cooperative = 0;
    position(VARIANT_ROYAL, "6 3 9", "5 7 2", SIDE_DARK, "2", HUMAN, computer(EXPERT));
    ASSERT_TRUE(run_until(
        [&] {
            wait_for_answer();
            return app().table.game.moves_played == 1;
        },
        60000));
    EXPECT_EQ(app().table.game.last_move.from, in_slices.from);
}

// Undo and a new game while the search is between two slices: it is cancelled and freed at
// once, and its answer never comes.
TEST_F(Slices, UndoOrANewGameDuringASearchInSlicesCancelsIt) {
    for (int new_game = 0; new_game < 2; ++new_game) {
        SCOPED_TRACE(new_game ? "a new game" : "undo");
        app().ai.cooperative = 1;
        app().ai.max_depth = 9; // far longer than the test
        app().setup_players[0] = HUMAN;
        app().setup_players[1] = computer(EXPERT);
        position(VARIANT_ROYAL, "6 3", "5 7 2", SIDE_LIGHT, "12", HUMAN, computer(EXPERT));
        throw_dice(app());
        ASSERT_TRUE(
            run_until([&] { return can_choose(app().table, app().play, app().now); }, 5000));
        play_move(app(), first_legal());
        until_thinking();
        ASSERT_TRUE(run_until([&] { return app().ai.slices >= 3; }, 60000));
        ASSERT_FALSE(SDL_GetAtomicInt(&app().ai.done));
        if (new_game) {
            start_new_game(app());
        } else {
            app().now += 5000; // the human's slide long over
            click_undo();
            EXPECT_EQ(app().table.game.moves_played, 0);
            EXPECT_EQ(app().table.game.turn, SIDE_LIGHT);
        }
        EXPECT_FALSE(thinking(app()));
        EXPECT_EQ(app().ai.fiber, nullptr);
        EXPECT_EQ(SDL_GetAtomicInt(&app().ai.done), 0);
        if (!new_game) {
            const Game after = app().table.game;
            for (int i = 0; i < 20; ++i) step(200);
            EXPECT_EQ(std::memcmp(&app().table.game, &after, sizeof after), 0)
                << "the person's turn waits for the person";
        }
    }
}

// Two computers play a whole game in slices: its first moves driven as the main loop drives
// frames, resting where the frames say so (never for good while a search waits for its next
// slice), the rest in frames of 100 ms.
TEST_F(Slices, TwoComputersPlayAWholeGameInSlices) {
    app().ai.cooperative = 1;
    app().ai.max_depth = 5;
    app().setup_players[0] = computer(2);
    app().setup_players[1] = computer(EXPERT);
    SDL_srand(5);
    start_new_game(app());
    int searches = 0, deepest = 0, counted_at = -1;
    const auto count_search = [&] {
        const int n = app().table.game.moves_played;
        if (app().ai.fiber && SDL_GetAtomicInt(&app().ai.done) && counted_at != n) {
            counted_at = n;
            ++searches;
            deepest = std::max(deepest, app().ai.slices);
        }
    };
    const int rests = run_as_the_loop(
        [&] {
            count_search();
            return app().table.game.moves_played >= 12 || app().table.game.winner >= 0;
        },
        [] { return false; });
    EXPECT_GT(rests, 0);
    ASSERT_TRUE(run_until(
        [&] {
            count_search();
            return app().table.game.winner >= 0;
        },
        3600000, 100));
    EXPECT_EQ(app().ai.thread, nullptr);
    EXPECT_GT(searches, 10);
    std::printf("%d searches in slices, the longest in %d slices\n", searches, deepest);
}

} // namespace
