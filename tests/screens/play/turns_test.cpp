// The turn flow on the play screen, driven frame by frame with the simulated clock: throws,
// lost turns, slides and their sounds, the computer's waits, undo, the menu keys, autosave.

#include "harness/screen_harness.h"

#include "harness/pinned.h"
#include "rules/rules.h"
#include "saves/saves.h"
#include "sound/sound.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The second field marks a side as a computer and the third is a computer's level, so EASY is a
// computer at level 0.
constexpr PlayerSetup HUMAN = {"Ann", 0, 1, 0};
constexpr PlayerSetup EASY = {"Computer", 1, 0, 0};

// Tests set app().now themselves and call frame(), so each wait is checked to the millisecond.
// Only a search runs in real time, and wait_for_answer() bridges the two.
class Turns : public ScreenHarness {
  protected:
    // A royal position on the board, as the command line would prepare it.
    void position(const char* light, const char* dark, int side, const char* throws,
                  PlayerSetup l = HUMAN, PlayerSetup d = EASY) {
        // The players go in before resume_play(), which starts the turn for whoever is to move. In
        // `throws` each digit is one coming throw, in order: "12" gives 1 to the first throw and 2
        // to the second.
        app().table.players[0] = l;
        app().table.players[1] = d;
        ASSERT_TRUE(game_setup(app().table.game, VARIANT_ROYAL, light, dark, side, throws));
        // Undo replays the moves from the start noted here, so this must be the position just set
        // up. With another start noted the moves cannot be replayed and undo refuses.
        note_start(app(), app().table.game);
        resume_play(app());
    }
    // A fresh game of the given players, its first side by lot.
    void new_game(PlayerSetup l, PlayerSetup d) {
        app().setup_players[0] = l;
        app().setup_players[1] = d;
        start_new_game(app());
    }
    // The frame times (ms after `from`) at which the sound `id` was asked for, one frame per ms.
    std::vector<uint64_t> sound_times(int id, uint64_t from, uint64_t until) {
        // Calls move_sounds() alone, with no frame, so the game cannot move on while the times are
        // gathered. Both ends of the range are included, and the clock is left at `until`. Several
        // requests within the same millisecond give one entry, which is why callers also compare
        // the request counts.
        std::vector<uint64_t> at;
        uint64_t heard = sound_requests(id);
        for (uint64_t t = from; t <= until; ++t) {
            app().now = t;
            move_sounds(app());
            if (sound_requests(id) != heard) at.push_back(t - from);
            heard = sound_requests(id);
        }
        return at;
    }
    // The autosave read back, compared field by field with the game on the board.
    void expect_autosave_matches() {
        // The seed is compared along with the board, the turn and the pending throw, so a match
        // covers more than what can be seen on the board.
        Game read{};
        PlayerSetup players[2];
        char error[128] = "";
        ASSERT_TRUE(
            save_read(data.file("autosave.json").c_str(), read, players, nullptr, error, 128))
            << error;
        const Game& g = app().table.game;
        EXPECT_EQ(0, std::memcmp(read.squares, g.squares, sizeof g.squares));
        EXPECT_EQ(read.turn, g.turn);
        EXPECT_EQ(read.roll, g.roll);
        EXPECT_EQ(read.winner, g.winner);
        EXPECT_EQ(read.moves_played, g.moves_played);
        EXPECT_EQ(read.seed, g.seed);
        EXPECT_STREQ(players[0].name, app().table.players[0].name);
    }
};

TEST_F(Turns, AThrowOfNothingPassesAt2050AndWaitsForTheMenu) {
    for (int menu = 0; menu < 2; ++menu) {
        SCOPED_TRACE(menu ? "menu open" : "menu closed");
        position("", "", SIDE_LIGHT, "0");
        // All times below count from the throw: at 749 ms the dice still tumble, at 2049 the turn
        // is not yet lost, and at 2050 the frame passes it.
        const uint64_t t = app().now;
        throw_dice(app());
        ASSERT_EQ(app().table.game.roll, 0);
        app().play.menu_open = menu;
        app().now = t + 749;
        EXPECT_FALSE(lost_turn_pending(app())) << "still tumbling";
        app().now = t + 2049;
        frame();
        EXPECT_EQ(app().table.game.moves_played, 0);
        app().now = t + 2050;
        frame();
        // The open menu holds the pass back without cancelling it: the time is already up, so the
        // first frame after the menu closes makes it.
        EXPECT_EQ(app().table.game.moves_played, menu ? 0 : 1);
        if (menu) {
            app().play.menu_open = 0;
            step();
            EXPECT_EQ(app().table.game.moves_played, 1) << "passes once the menu is closed";
        }
        // A lost turn counts in moves_played like a real move, and -1 as its origin tells it apart
        // from one.
        EXPECT_EQ(app().table.game.last_move.from, -1);
        EXPECT_EQ(app().table.game.turn, SIDE_DARK);
    }
}

TEST_F(Turns, ACaptureOfFourSquaresTimesItsStepsAndTheTake) {
    position("5", "9", SIDE_LIGHT, "4");
    throw_dice(app());
    // By 800 ms the tumble is over and the throw can be played. The other tests use the same jump.
    app().now += 800;
    const uint64_t t = app().now;
    play_move(app(), 5);
    ASSERT_NE(app().table.game.last_move.captured, 0);
    // A step takes 170 ms, so four take 680, and the captured piece needs 480 more: 1160 in all.
    // turn_clock is set ahead to that end, so the next turn's waits begin only when both pieces
    // have come to rest.
    EXPECT_EQ(app().play.turn_clock, t + 1160);
    EXPECT_EQ(slide_total_ms(app()), 1160);
    const uint64_t places = sound_requests(SOUND_PLACE);
    // The take sounds as the capturing piece lands, at 4 * 170 = 680 ms, not when the slide
    // starts.
    EXPECT_EQ(sound_times(SOUND_TAKE, t, t + 1200), (std::vector<uint64_t>{680}));
    EXPECT_EQ(sound_requests(SOUND_PLACE) - places, 4u);
    // And their times, on a second run of the same slide.
    app().play.step_sounds = 0;
    app().play.take_sound_done = 0;
    // move_sounds() marks the sounds it has made, so the slide is silent on a second run until
    // both marks are cleared. Each step sounds 30 ms before it ends: 170 - 30 = 140, then every
    // 170 ms up to 680 - 30 = 650.
    EXPECT_EQ(sound_times(SOUND_PLACE, t, t + 1200), (std::vector<uint64_t>{140, 310, 480, 650}));
}

// From square 1 a throw of 3 lands on the rosette at 4. The third step would sound at 3 * 170 - 30
// = 480 ms; there SOUND_START takes the place of SOUND_PLACE, which leaves two place sounds for
// the first two steps.
TEST_F(Turns, TheLastStepOntoARosetteSoundsStart) {
    position("1", "", SIDE_LIGHT, "3");
    throw_dice(app());
    app().now += 800;
    const uint64_t t = app().now;
    play_move(app(), 1);
    ASSERT_EQ(app().table.game.last_move.again, 1);
    const uint64_t places = sound_requests(SOUND_PLACE);
    EXPECT_EQ(sound_times(SOUND_START, t, t + 600), (std::vector<uint64_t>{480}));
    EXPECT_EQ(sound_requests(SOUND_PLACE) - places, 2u);
    EXPECT_EQ(app().table.game.turn, SIDE_LIGHT) << "throws again";
}

TEST_F(Turns, AWinningSlideShowsTheResultAfterItAndSoundsTheWinOnce) {
    for (int lesson = 0; lesson < 2; ++lesson) {
        SCOPED_TRACE(lesson ? "in a lesson" : "in a game");
        // Six pieces are home at 15 and the last stands on 13, so a throw of 2 wins.
        position("15 15 15 15 15 15 13", "", SIDE_LIGHT, "2");
        app().in_lesson = lesson;
        throw_dice(app());
        app().now += 800;
        const uint64_t t = app().now;
        play_move(app(), 13);
        ASSERT_EQ(app().table.game.winner, SIDE_LIGHT);
        // Two steps take 340 ms and the result follows 500 ms after them, at 840. A lesson sets
        // the same time but makes no win sound.
        EXPECT_EQ(app().play.result_at, t + 340 + 500);
        const uint64_t wins = sound_requests(SOUND_WIN);
        EXPECT_EQ(sound_times(SOUND_WIN, t, t + 2000),
                  lesson ? std::vector<uint64_t>{} : std::vector<uint64_t>{840});
        EXPECT_EQ(sound_requests(SOUND_WIN) - wins, lesson ? 0u : 1u);
        // The next test position has to start outside a lesson, so the flag is cleared on each
        // pass.
        app().in_lesson = 0;
    }
}

TEST_F(Turns, AComputerAgainstAHumanThrowsAt350AndMovesNoEarlierThan1100Later) {
    position("", "", SIDE_DARK, "2");
    const uint64_t t = app().now;
    // The computer waits 350 ms before it throws, so the frame at 340 must leave the roll at -1,
    // which stands for no throw made.
    app().now = t + 340;
    frame();
    EXPECT_EQ(app().table.game.roll, -1);
    app().now = t + 350;
    frame();
    ASSERT_EQ(app().table.game.roll, 2);
    app().now = t + 360;
    frame(); // the search starts during the tumble
    ASSERT_NE(app().ai.thread, nullptr);
    // The search runs in real time while the clock stands still. Waiting here makes the answer
    // ready well before it is due, so that only the 1100 ms since the throw can hold the move
    // back.
    wait_for_answer();
    app().now = t + 350 + 1099;
    frame();
    EXPECT_EQ(app().table.game.moves_played, 0) << "answer ready, but not shown before 1100 ms";
    // 350 for the throw and 1100 after it: the move is made at 1450 ms and not at 1449. Taking the
    // answer also ends the thread, so the pointer is null again.
    app().now = t + 350 + 1100;
    frame();
    EXPECT_EQ(app().table.game.moves_played, 1);
    EXPECT_EQ(app().ai.thread, nullptr);
}

TEST_F(Turns, TwoComputersWithoutDelayThrowWhenTheSlideEndsAndMove750Later) {
    // With no delay set, only the tumble of 750 ms and the slide still separate one action from
    // the next.
    g_settings.ai_delay = 0;
    position("", "", SIDE_LIGHT, "12", EASY, EASY);
    const uint64_t t = app().now;
    frame();
    ASSERT_EQ(app().table.game.roll, 1) << "no wait before the first throw";
    app().now = t + 16;
    frame();
    wait_for_answer();
    app().now = t + 749;
    frame();
    EXPECT_EQ(app().table.game.moves_played, 0);
    app().now = t + 750;
    frame();
    ASSERT_EQ(app().table.game.moves_played, 1);
    const uint64_t slide_end = app().play.turn_clock;
    // The throw of 1 is a single step of 170 ms, so the slide ends at t + 920. The other computer
    // throws in the frame at exactly that time, and not 1 ms before.
    EXPECT_EQ(slide_end, t + 750 + 170);
    app().now = slide_end - 1;
    frame();
    EXPECT_EQ(app().table.game.roll, -1) << "waits for the slide";
    app().now = slide_end;
    frame();
    EXPECT_EQ(app().table.game.roll, 2);
}

TEST_F(Turns, AnAnswerThatArrivesWhileTheMenuIsOpenIsPlayedAfterItCloses) {
    position("", "", SIDE_DARK, "2");
    // The first frame makes the throw and the next one starts the search, so two frames are needed
    // before there is an answer to wait for.
    app().now += 350;
    frame();
    app().now += 16;
    frame();
    wait_for_answer();
    press(SDLK_ESCAPE);
    ASSERT_EQ(app().play.menu_open, 1);
    // 3000 ms is well past the 1100 ms an answer is held for, so only the open menu can be keeping
    // the move back.
    app().now += 3000;
    frame();
    EXPECT_EQ(app().table.game.moves_played, 0);
    press(SDLK_ESCAPE);
    EXPECT_EQ(app().play.menu_open, 0);
    step();
    EXPECT_EQ(app().table.game.moves_played, 1);
}

TEST_F(Turns, EscapeOpensTheMenuAndASecondEscapeClosesIt) {
    position("3", "", SIDE_LIGHT, "2");
    press(SDLK_ESCAPE);
    EXPECT_EQ(app().play.menu_open, 1) << "one press does not both open and close";
    press(SDLK_ESCAPE);
    EXPECT_EQ(app().play.menu_open, 0);
}

TEST_F(Turns, CtrlSSavesWhateverTheSaveButtonsState) {
    position("3", "", SIDE_LIGHT, "2");
    app().play.menu_open = 1;
    press(SDLK_S, SDL_KMOD_LCTRL);
    // A named save starts with "save-", so autosave.json in the same directory is not counted.
    // rfind with position 0 matches at the very start of the name only.
    int saves = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.path))
        saves += entry.path().filename().string().rfind("save-", 0) == 0;
    EXPECT_EQ(saves, 1);
    EXPECT_STREQ(app().toast_text, "Game saved");
    EXPECT_EQ(app().play.menu_open, 1);
}

TEST_F(Turns, UndoAgainstTheComputerTakesBothMovesBackWithTheSameThrow) {
    new_game(HUMAN, EASY);
    // Play until the computer has answered a move of the human's.
    int human_throw = -1;
    int human_entry = -1;
    ASSERT_TRUE(run_until(
        [&] {
            Game& g = app().table.game;
            // A finished game can no longer meet the condition, so run_until() spends its time and
            // the assertion fails.
            if (g.winner >= 0) return false;
            if (!app().table.players[g.turn].computer) {
                if (g.roll < 0) throw_dice(app());
                if (can_choose(app().table, app().play, app().now)) {
                    human_throw = g.roll;
                    human_entry = g.moves_played;
                    play_move(app(), first_legal());
                }
            }
            wait_for_answer();
            // Stops once the newest move is a real one by the computer, made after its turn came
            // round. If the person moved at count 4 and the computer answered, n is 6 and the last
            // entry is dark's. A lost turn is no answer, so play goes on past it.
            const int n = g.moves_played;
            return human_entry >= 0 && n > human_entry + 1 && g.move_sides[n - 1] == SIDE_DARK &&
                   g.move_log[n - 1].from != LOST_TURN;
        },
        600000, 50));
    const int before = app().table.game.moves_played;
    // Undo goes back to the person's own last choice, not by one move: with 6 moves played and the
    // choice made at 4, it takes back 2. Lost turns in between are taken back with them.
    EXPECT_EQ(undo_count(app()), before - human_entry);
    app().now += 5000; // let any slide end so the board is live
    frame();
    click(1560 + 165, 130 + 32);
    EXPECT_EQ(app().table.game.moves_played, human_entry);
    EXPECT_EQ(app().table.game.turn, SIDE_LIGHT);
    EXPECT_EQ(app().table.game.roll, human_throw) << "the same throw, to choose again";
    // The throw taken back to is already made, so its dice do not tumble a second time.
    EXPECT_TRUE(can_choose(app().table, app().play, app().now)) << "at once";
    expect_autosave_matches();
}

TEST_F(Turns, UndoDuringAnExpertSearchNeverPlaysTheStaleAnswer) {
    new_game(HUMAN, {"Deep", 1, 3, 0});
    ASSERT_TRUE(run_until(
        [&] {
            Game& g = app().table.game;
            if (!app().table.players[g.turn].computer) {
                if (g.roll < 0) throw_dice(app());
                if (can_choose(app().table, app().play, app().now)) play_move(app(), first_legal());
            }
            // The search wanted is the one that answers a person's move, since only then does undo
            // have to stop a search and take a move back at once.
            const bool searching_after_light = app().ai.thread != nullptr && g.moves_played > 0 &&
                                               g.move_sides[g.moves_played - 1] == SIDE_LIGHT &&
                                               undo_count(app()) > 0;
            // A search that is not the one wanted (after a lost turn, say) is waited out in
            // real time: frames cost far less than the search, and the frame budget is
            // counted in the game's own time.
            if (!searching_after_light) wait_for_answer();
            return searching_after_light;
        },
        600000, 50));
    const uint64_t started = SDL_GetTicksNS();
    // The click has to stop a running Expert search. How long it takes depends on the machine, so
    // it is printed and not checked.
    click(1560 + 165, 130 + 32);
    const double latency_ms = double(SDL_GetTicksNS() - started) / 1e6;
    std::printf("undo during an Expert search took %.1f ms\n", latency_ms);
    EXPECT_EQ(app().ai.thread, nullptr);
    const Game after_undo = app().table.game;
    EXPECT_EQ(after_undo.turn, SIDE_LIGHT);
    // Twenty frames of 200 ms make 4 seconds, longer than the 350 + 1100 ms a computer takes to
    // throw and move. An answer left over from the stopped search would show as a difference in
    // the game.
    for (int i = 0; i < 20; ++i) step(200);
    EXPECT_EQ(std::memcmp(&app().table.game, &after_undo, sizeof(Game)), 0)
        << "the human's turn waits for the human";
}

TEST_F(Turns, ANewGameDuringAnExpertSearchStartsPromptly) {
    position("", "", SIDE_DARK, "2", HUMAN, {"Deep", 1, 3, 0});
    app().now += 350;
    frame();
    // The throw is made in the first frame and the search begins in this one, so the new game
    // below interrupts a search in progress.
    app().now += 16;
    frame();
    ASSERT_NE(app().ai.thread, nullptr);
    const uint64_t started = SDL_GetTicksNS();
    new_game(HUMAN, EASY);
    const double latency_ms = double(SDL_GetTicksNS() - started) / 1e6;
    std::printf("a new game during an Expert search took %.1f ms\n", latency_ms);
    EXPECT_EQ(app().ai.thread, nullptr);
    EXPECT_EQ(app().table.game.moves_played, 0);
    EXPECT_EQ(app().screen, SCREEN_PLAY);
}

// The worker searches on the threads the setting asks for, never more than the cores the
// program may run on (as under taskset): by default two, or one on a single core.
TEST_F(Turns, TheComputerThinksOnTheSettingsThreadsAtMostOneACore) {
    const struct {
        int setting;
        // Indices into the cores the thread may use, not the machine's core numbers, so the cases
        // also hold where the test itself is confined to some cores. A setting of 0 takes every
        // core in the mask, and 64 on two cores is cut to 2.
        std::vector<int> places; // of the cores in this thread's mask
        int threads;
    } cases[] = {
        {SETTINGS_DEFAULTS.ai_threads, {0}, 1},
        {SETTINGS_DEFAULTS.ai_threads, {0, 1, 2}, 2},
        {0, {0, 1, 2}, 3},
        {1, {0, 1, 2}, 1},
        {64, {0, 1}, 2},
    };
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ai_threads " << c.setting << " on " << c.places.size() << " cores");
        // Must stay in scope until the search has started, since the number of threads is worked
        // out from the mask at that time.
        const Pinned pinned(c.places);
        if (!pinned.ok) continue; // a machine with fewer cores
        ++ran;
        g_settings.ai_threads = c.setting;
        position("", "", SIDE_DARK, "2", HUMAN, {"Deep", 1, 3, 0});
        app().now += 350;
        frame();
        app().now += 16;
        frame();
        ASSERT_NE(app().ai.thread, nullptr);
        EXPECT_EQ(app().ai.threads, c.threads);
        // An Expert search is still running here, and the next case needs to start its own under
        // another mask.
        stop_thinking(app());
    }
    // A machine with two cores runs the cases {0} and {0, 1}, which makes 2. Fewer would mean the
    // limit was hardly tested.
    EXPECT_GE(ran, 2);
}

TEST_F(Turns, TheAutosaveFollowsEveryTrigger) {
    new_game(HUMAN, {"Other", 0, 1, 0});
    expect_autosave_matches();
    for (int i = 0; i < 12 && app().table.game.winner < 0; ++i) {
        throw_dice(app());
        expect_autosave_matches(); // the pending throw too
        app().now += 800;
        const int from = first_legal();
        // 0 is a legal origin, a piece entering the board, so only a negative value means that no
        // move can be made. The turn then passes in a frame, here 800 + 2050 ms after the throw
        // and so past the 2050 it needs.
        if (from < 0) {
            app().now += 2050;
            frame();
        } else {
            play_move(app(), from);
        }
        expect_autosave_matches();
        app().now += 3000;
    }
}

// After a load the autosave is the loaded game, so that "Continue" after a quit finds it; the
// autosave loaded as itself is left as it is, and a lesson never writes it.
TEST_F(Turns, LoadingANamedSaveMakesItTheAutosave) {
    const struct {
        const char* file;
        bool lesson;
    } cases[] = {
        {"save-kept.json", false},
        {"autosave.json", false},
        {"save-kept.json", true},
    };
    auto read_text = [&](const char* file) {
        std::ifstream in(data.file(file));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (const auto& c : cases) {
        const bool named = std::strcmp(c.file, "autosave.json") != 0;
        SCOPED_TRACE(std::string(c.file) + (c.lesson ? " in a lesson" : ""));
        // The game to keep: a set-up position two moves on, by Bel and Cy.
        position("5", "6", SIDE_LIGHT, "21", {"Bel", 0, 1, 0}, {"Cy", 0, 2, 0});
        for (int i = 0; i < 2; ++i) {
            throw_dice(app());
            play_move(app(), first_legal());
            app().now += 3000;
        }
        const Game kept = app().table.game;
        // The autosave already holds the kept game, so a copy of it serves as the named save. It
        // has to be taken before the new game overwrites that file.
        if (named)
            std::filesystem::copy_file(data.file("autosave.json"), data.file(c.file),
                                       std::filesystem::copy_options::overwrite_existing);
        // Another game replaces it on the board, and in the autosave.
        new_game(HUMAN, EASY);
        const std::string replaced = read_text("autosave.json");
        // Set around the load alone: the games before it must write the autosave as usual, or
        // there would be nothing to copy and compare.
        app().in_lesson = c.lesson ? 1 : 0;
        ASSERT_TRUE(load_game(app(), c.file));
        app().in_lesson = 0;
        // A named save brings back the kept game with its two moves. The autosave by then holds
        // the new game, which has none.
        EXPECT_EQ(app().table.game.moves_played, named ? 2 : 0);
        if (named && !c.lesson) {
            EXPECT_EQ(std::memcmp(app().table.game.squares, kept.squares, sizeof kept.squares), 0);
            expect_autosave_matches();
            // The players and the starting position must have been written too. Without the
            // position a later undo could not replay the moves.
            EXPECT_NE(read_text("autosave.json").find("\"Cy\""), std::string::npos);
            EXPECT_NE(read_text("autosave.json").find("\"position\""), std::string::npos);
        } else {
            // Compared as text, so even a rewrite with other contents but the same board would be
            // noticed.
            EXPECT_EQ(read_text("autosave.json"), replaced);
        }
    }
}

TEST_F(Turns, NoAutosaveDuringALesson) {
    position("3", "", SIDE_LIGHT, "2");
    app().in_lesson = 1;
    throw_dice(app());
    app().now += 800;
    play_move(app(), 3);
    // The lesson flag is set only after position(), so the missing file also shows that setting up
    // a position writes no autosave by itself.
    EXPECT_FALSE(std::filesystem::exists(data.file("autosave.json")));
}

TEST_F(Turns, TwoComputersAtHardPlayAWholeGameToTheResult) {
    g_settings.ai_delay = 0;
    const PlayerSetup hard = {"Hard", 1, 2, 0};
    new_game(hard, hard);
    ASSERT_TRUE(run_until(
        [&] {
            wait_for_answer();
            // The winner is known when the last move is made, but the result appears only at
            // result_at, after the slide. Stopping at the winner alone would take the picture too
            // early.
            return app().table.game.winner >= 0 && app().now >= app().play.result_at;
        },
        3600000, 250));
    frame();
    shot("play-result.png");
    Game read{};
    PlayerSetup players[2];
    ASSERT_TRUE(save_read(data.file("autosave.json").c_str(), read, players, nullptr, nullptr, 0));
    EXPECT_EQ(read.winner, app().table.game.winner);
    EXPECT_EQ(read.moves_played, app().table.game.moves_played);
}

} // namespace

namespace {

TEST_F(Turns, AnUndoThatCannotReplayLeavesTheGameAndSaysSo) {
    // Moves that do not lead from the start noted for the board are not taken back.
    position("5", "", SIDE_LIGHT, "2", HUMAN, {"Other", 0, 1, 0});
    static Game standard;
    game_new(standard, VARIANT_ROYAL, 1);
    // Replaces the start noted by position(). The standard start has no piece on square 5, so the
    // move from 5 cannot be replayed from it.
    note_start(app(), standard);
    throw_dice(app());
    app().now += 800;
    play_move(app(), 5);
    app().now += 3000;
    frame();
    // Moves are still counted as open to undo: that they cannot be replayed comes out only when
    // undo is tried. The game must then be left exactly as it was, without the undo sound.
    ASSERT_GT(undo_count(app()), 0);
    const Game before = app().table.game;
    const uint64_t undos = sound_requests(SOUND_UNDO);
    click(1560 + 165, 130 + 32);
    EXPECT_EQ(std::memcmp(&app().table.game, &before, sizeof(Game)), 0);
    EXPECT_EQ(sound_requests(SOUND_UNDO), undos);
    EXPECT_STREQ(app().toast_text, "This move cannot be taken back");
}

// A game set up from a position takes its moves back like any other: by the button, by
// Ctrl+Z, and once saved and loaded again; the autosave after each keeps the position.
TEST_F(Turns, UndoTakesMovesBackInAGameSetUpFromAPosition) {
    const PlayerSetup other = {"Other", 0, 1, 0};
    position("5", "", SIDE_LIGHT, "232", HUMAN, other);
    const Game set_up = app().table.game;
    // After each undo the whole Game is compared with one of these, the log and the throw
    // included. With two people each undo takes back one move: first to thrown[2], then to
    // thrown[1].
    std::vector<Game> thrown; // before each move, its throw made
    for (int i = 0; i < 3; ++i) {
        throw_dice(app());
        thrown.push_back(app().table.game);
        app().now += 800;
        play_move(app(), first_legal());
        app().now += 3000;
        frame();
    }
    ASSERT_EQ(app().table.game.moves_played, 3);
    ASSERT_TRUE(save_named(app()));
    const uint64_t undos = sound_requests(SOUND_UNDO);

    // The autosave replays from the position to the board, and reads back the start.
    auto expect_autosave_from_the_position = [&] {
        expect_autosave_matches();
        static Game read;
        PlayerSetup players[2];
        SaveSummary summary{};
        ASSERT_TRUE(
            save_read(data.file("autosave.json").c_str(), read, players, &summary, nullptr, 0));
        EXPECT_EQ(summary.start.set, 1);
        EXPECT_STREQ(summary.start.light, "5");
        EXPECT_EQ(summary.start.turn, SIDE_LIGHT);
    };
    click(1560 + 165, 130 + 32);
    EXPECT_EQ(std::memcmp(&app().table.game, &thrown[2], sizeof(Game)), 0);
    expect_autosave_from_the_position();
    app().now += 1000;
    press(SDLK_Z, SDL_KMOD_LCTRL);
    EXPECT_EQ(std::memcmp(&app().table.game, &thrown[1], sizeof(Game)), 0);
    EXPECT_EQ(sound_requests(SOUND_UNDO), undos + 2);
    expect_autosave_from_the_position();

    // Saved with three moves, loaded over another game, and taken back to the first throw.
    new_game(HUMAN, other);
    // save_named() chooses the file name itself, so the name is found by its prefix.
    std::string named;
    for (const auto& entry : std::filesystem::directory_iterator(data.path))
        if (entry.path().filename().string().rfind("save-", 0) == 0)
            named = entry.path().filename().string();
    ASSERT_TRUE(load_game(app(), named.c_str()));
    ASSERT_EQ(app().table.game.moves_played, 3);
    for (int k = 0; k < 3; ++k) {
        app().now += 1000;
        press(SDLK_Z, SDL_KMOD_LCTRL);
    }
    EXPECT_EQ(app().table.game.moves_played, 0);
    // Only the squares are compared with the set-up game, as the first throw stays made after the
    // last undo: the roll is 2, the first digit of "232", while set_up was copied before any
    // throw.
    EXPECT_EQ(std::memcmp(app().table.game.squares, set_up.squares, sizeof set_up.squares), 0);
    EXPECT_EQ(app().table.game.turn, SIDE_LIGHT);
    EXPECT_EQ(app().table.game.roll, 2);
    EXPECT_EQ(app().table.game.seed, set_up.seed);
    expect_autosave_from_the_position();
}

} // namespace
