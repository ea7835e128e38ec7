// The command line: pairing, overrides, numbers, and what the options do to the App.

#include "app/app.h"
#include "app/options.h"
#include "headless.h"
#include "saves/saves.h"
#include "screens/play/play.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a list of words into the argc and argv of a real run and has parse_options read them. The
// program name goes in front because arguments start at index 1. The Options that come back hold
// pointers into these texts, so the tests can keep several of them side by side and hand them on
// to prepare_from_options.
Options parse(std::vector<std::string> words) {
    words.insert(words.begin(), "pellani");
    std::vector<char*> argv;
    static std::vector<std::vector<std::string>> keep; // argv texts outlive the Options
    // Growing keep moves the inner vectors, which hand over their buffers, so the strings stay at
    // their addresses, even short texts stored inside the string object. One flat vector of
    // strings would move those and leave earlier Options dangling.
    keep.push_back(words);
    // The pointers are taken from the stored copy, as words itself is gone when this returns.
    for (std::string& w : keep.back()) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The closing null is in argv but not in the count, as for main.
    return parse_options(int(argv.size()) - 1, argv.data());
}

TEST(Options, DefaultsWithoutArguments) {
    const Options o = parse({});
    EXPECT_EQ(o.shot, nullptr);
    EXPECT_EQ(o.screen, nullptr);
    EXPECT_EQ(o.saves, nullptr);
    EXPECT_EQ(o.clicks, nullptr);
    // -1 marks "not given" where 0 is a value of its own: --first 0 is light and --anim 0 is a
    // time of 0. The wait needs no such mark, since 0 already means none.
    EXPECT_EQ(o.first, -1);
    EXPECT_EQ(o.wait_ms, 0);
    EXPECT_EQ(o.anim_ms, -1);
    EXPECT_EQ(o.mouse_x, -1.0f);
    EXPECT_EQ(o.mouse_y, -1.0f);
}

TEST(Options, PairsOverridesAndStrays) {
    const Options o = parse({"--shot", "a.png", "--bogus", "--screen", "--saves", "/tmp/s",
                             "--shot", "b.png", "--screen"});
    // "--bogus" takes "--screen" with it as its value; the last word has no partner.
    EXPECT_STREQ(o.shot, "b.png");
    // Shows that an unknown option still uses up its partner. Were "--bogus" skipped alone,
    // "--screen" would pair with "--saves" and "/tmp/s" would be left over.
    EXPECT_STREQ(o.saves, "/tmp/s");
    EXPECT_EQ(o.screen, nullptr);

    const Options p =
        parse({"--variant", "masters", "--players", "hc", "--rolls", "2", "--light", "13 10",
               "--dark", "", "--clicks", "t 0 4", "--demo", "1", "--lesson", "3"});
    EXPECT_STREQ(p.variant, "masters");
    EXPECT_STREQ(p.players, "hc");
    EXPECT_STREQ(p.rolls, "2");
    EXPECT_STREQ(p.light, "13 10");
    EXPECT_STREQ(p.dark, "");
    EXPECT_STREQ(p.clicks, "t 0 4");
    EXPECT_EQ(p.demo, 1);
    EXPECT_EQ(p.lesson, 3);
}

TEST(Options, NumbersAndThePointer) {
    const struct {
        const char* wait;
        const char* anim;
        const char* first;
        int wait_ms, anim_ms, first_side;
    } numbers[] = {
        {"250", "0", "3", 250, 0, 3},
        {"12ms", "40x", "-1", 12, 40, -1},
        {"abc", "", "x", 0, 0, 0},                   // no leading number reads as 0
        {"-500", "-1", "1", 0, -1, 1},               // a negative wait is no wait
        {"99999999999", "7", "0", 2147483647, 7, 0}, // out of range: clamped
    };
    for (const auto& n : numbers) {
        // The three options share one command line but are read independently, so a row can mix a
        // clamped wait with plain values. A wait below 0 becomes 0, while --anim and --first keep
        // their -1.
        const Options o = parse({"--wait", n.wait, "--anim", n.anim, "--first", n.first});
        EXPECT_EQ(o.wait_ms, n.wait_ms) << n.wait;
        EXPECT_EQ(o.anim_ms, n.anim_ms) << n.anim;
        EXPECT_EQ(o.first, n.first_side) << n.first;
    }

    const struct {
        const char* text;
        float x, y;
    } points[] = {
        {"100.5,200", 100.5f, 200},
        {"300", 300, -1},
        {"x,5", -1, -1},
        {"7,y", 7, -1},
    };
    for (const auto& p : points) {
        // The first --mouse must leave no trace: "300" gives y -1, not the 1 from before. Reading
        // also stops at the first bad coordinate, so "x,5" yields -1 for both although 5 is a
        // number.
        const Options o = parse({"--mouse", "1,1", "--mouse", p.text});
        EXPECT_EQ(o.mouse_x, p.x) << p.text;
        EXPECT_EQ(o.mouse_y, p.y) << p.text;
    }
}

TEST(Options, ScreenNames) {
    const struct {
        const char* name;
        // A screen of -1 means the name is not known; names are case-sensitive, so "Rules" is not
        // "rules". The menu is no screen of its own but the play screen with its menu flag set.
        int screen, menu;
    } cases[] = {
        {"title", SCREEN_TITLE, 0},
        {"setup", SCREEN_SETUP, 0},
        {"play", SCREEN_PLAY, 0},
        {"saves", SCREEN_SAVES, 0},
        {"settings", SCREEN_SETTINGS, 0},
        {"rules", SCREEN_RULES, 0},
        {"menu", SCREEN_PLAY, 1},
        {"tutorial", -1, 0},
        {"Rules", -1, 0},
        {"", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int menu = 0;
        EXPECT_EQ(screen_from_name(c.name, &menu), c.screen);
        // For an unknown name the value left in menu is not pinned down here.
        if (c.screen >= 0) {
            EXPECT_EQ(menu, c.menu);
        }

        // "play" starts a game, whose autosave goes to a folder of the test's own.
        TempDir data;
        // A new App for each name, so that neither an open menu nor a started game carries over to
        // the next.
        auto app = std::make_unique<App>();
        std::snprintf(app->data_dir, sizeof(app->data_dir), "%s/", data.str().c_str());
        // Starting on the setup screen makes an ignored name visible: the screen has to be still
        // this one afterwards.
        app->screen = SCREEN_SETUP;
        prepare_from_options(*app, parse({"--screen", c.name}));
        EXPECT_EQ(app->screen, c.screen >= 0 ? c.screen : SCREEN_SETUP);
        EXPECT_EQ(app->play.menu_open, c.menu);
    }
}

TEST_F(Headless, RuleSetAndPlayersOfTheNextGame) {
    // --players starts a game too, whose autosave goes to the fixture's folder.
    app->setup_players[1].computer = 1;
    prepare_from_options(*app, parse({"--variant", "twenty", "--players", "ch"}));
    EXPECT_EQ(app->setup_variant, VARIANT_TWENTY);
    // The first letter is for player 0 and the second for player 1, c for a computer and h for a
    // person. Player 1 began as a computer, so its 0 below shows that the h was applied.
    EXPECT_EQ(app->setup_players[0].computer, 1);
    EXPECT_EQ(app->setup_players[1].computer, 0);

    // An unknown key and a three-letter player text change nothing.
    prepare_from_options(*app, parse({"--variant", "chess", "--players", "hhc"}));
    EXPECT_EQ(app->setup_variant, VARIANT_TWENTY);
    // Still 1 from the call before. Had "hhc" been read by its first two letters, player 0 would
    // be a person now, so the text is rejected as a whole.
    EXPECT_EQ(app->setup_players[0].computer, 1);
    EXPECT_EQ(app->setup_players[1].computer, 0);
}

} // namespace

namespace {

// prepare_from_options on a whole App with a temporary data folder: which runs prepare a
// game, whose players, the position set up, and the autosave it leaves.
class Prepared : public Headless {
  protected:
    void SetUp() override {
        Headless::SetUp();
        app->setup_players[0] = {"Player 1", 0, 1, 0};
        app->setup_players[1] = {"Computer", 1, 1, 0};
        app->setup_variant = VARIANT_ROYAL;
        app->now = 100000;
        // SDL takes a plain function pointer, so the lambda captures nothing and gets the
        // fixture's log through the user data pointer.
        SDL_SetLogOutputFunction(
            [](void* lines, int, SDL_LogPriority, const char* message) {
                static_cast<std::string*>(lines)->append(message).append("\n");
            },
            &log);
    }
    void TearDown() override {
        // Comes first, while the App, its window and SDL are all still there; several runs seat a
        // computer player.
        stop_thinking(*app);
        // The log function is global to SDL and holds a pointer to this fixture's log, which would
        // dangle once the fixture is destroyed.
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        Headless::TearDown();
    }
    std::string autosave() const { return data.str() + "/autosave.json"; }
    std::string log;
};

TEST_F(Prepared, WhichRunsStartAGameAndWhere) {
    // A position, throws, --demo 1 or a valid --players prepares a game; --first alone does not.
    // Given along with one of those, --first also makes it a set-up position, as the two --demo 1
    // rows with and without it show. A --first of 3 counts as dark, just like 1.
    const struct {
        std::vector<std::string> words;
        bool game;      // a game is prepared
        int first;      // side to move; -1: the lot's, named by the start's toast
        int light_13;   // light pieces on 13 afterwards
        int given;      // imposed throws
        bool computers; // both sides are "Computer 1" and "Computer 2" at Hard
        bool set_up;    // the position was set up (seed 1)
    } cases[] = {
        {{"--light", "13 10", "--rolls", "2"}, true, -1, 1, 1, false, true},
        {{"--light", "13", "--first", "3"}, true, SIDE_DARK, 1, 0, false, true},
        {{"--dark", "6", "--first", "0"}, true, SIDE_LIGHT, 0, 0, false, true},
        {{"--rolls", "21x3"}, true, -1, 0, 3, false, true},
        {{"--demo", "1"}, true, -1, 0, 0, true, false},
        {{"--demo", "1", "--first", "0"}, true, SIDE_LIGHT, 0, 0, true, true},
        {{"--demo", "1", "--light", "13"}, true, -1, 1, 0, true, true},
        {{"--players", "hc"}, true, -1, 0, 0, false, false},
        {{"--players", "hc", "--first", "1"}, true, SIDE_DARK, 0, 0, false, true},
        {{"--players", "hhc"}, false, 0, 0, 0, false, false},
        {{"--first", "1"}, false, 0, 0, 0, false, false},
        // The play screen always shows a game: with none prepared, a new one of the setup.
        {{"--demo", "0", "--screen", "play"}, true, -1, 0, 0, false, false},
        {{"--screen", "menu"}, true, -1, 0, 0, false, false},
        {{"--screen", "title"}, false, 0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& w : c.words) name += w + " ";
        SCOPED_TRACE(name);
        // A leftover file would pass for this run's autosave, and the play and menu rows would
        // resume it instead of starting a new game.
        std::filesystem::remove(autosave());
        app->table.game_on = 0;
        app->table.game = Game{};
        // Emptied so that a name found in the toast below comes from this run.
        app->toast_text[0] = '\0';
        prepare_from_options(*app, parse(c.words));
        EXPECT_EQ(app->table.game_on, c.game ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(autosave()), c.game);
        if (!c.game) continue;
        EXPECT_EQ(app->screen, SCREEN_PLAY);
        EXPECT_EQ(app->toast_since, 0u) << "the start's toast is cleared";
        // When the lot decides, the side differs from run to run, so the check is that the toast
        // names the player to move. Clearing toast_since leaves the text readable. The two names
        // in a game must not contain one another, or the wrong side would match.
        if (c.first >= 0)
            EXPECT_EQ(app->table.game.turn, c.first);
        else
            EXPECT_NE(
                std::string(app->toast_text).find(app->table.players[app->table.game.turn].name),
                std::string::npos)
                << "not the side the lot chose: " << app->toast_text;
        // squares[side][n] is the number of that side's pieces on square n of its path, so "13 10"
        // puts 1 on 13.
        EXPECT_EQ(app->table.game.squares[SIDE_LIGHT][13], c.light_13);
        EXPECT_EQ(app->table.game.given_count, c.given);
        EXPECT_EQ(app->table.game.seed == 1, c.set_up);
        for (int side = 0; side < 2; ++side) {
            // Side 1 is a computer in the fixture's setup and in "hc" as well; just the --demo 1
            // rows make side 0 one too.
            EXPECT_EQ(app->table.players[side].computer, c.computers || side == 1 ? 1 : 0);
            if (c.computers) {
                EXPECT_STREQ(app->table.players[side].name, side ? "Computer 2" : "Computer 1");
                EXPECT_EQ(app->table.players[side].level, 2);
            }
        }
        // The autosave is the game on the board, position and all.
        static Game back;
        PlayerSetup players[2];
        ASSERT_TRUE(save_read(autosave().c_str(), back, players, nullptr, nullptr, 0));
        EXPECT_EQ(std::memcmp(back.squares, app->table.game.squares, sizeof back.squares), 0);
        EXPECT_EQ(back.turn, app->table.game.turn);
        // --players and the like change the setup itself, so it is put back for the next row.
        app->setup_players[0] = {"Player 1", 0, 1, 0};
        app->setup_players[1] = {"Computer", 1, 1, 0};
    }
    // The log gathers over all the rows, so this one check covers each of them.
    EXPECT_EQ(log.find("not a possible position"), std::string::npos) << log;
}

TEST_F(Prepared, AnImpossiblePositionIsLoggedAndKeepsWhatWasPlaced) {
    prepare_from_options(*app, parse({"--light", "4 9", "--dark", "9 2", "--first", "0"}));
    EXPECT_NE(log.find("not a possible position"), std::string::npos);
    EXPECT_EQ(app->table.game_on, 1);
    EXPECT_EQ(app->table.game.squares[SIDE_LIGHT][4], 1);
    EXPECT_EQ(app->table.game.squares[SIDE_LIGHT][9], 1);
    // Index 0 counts the pieces still waiting. Light is placed first and takes 9; dark's list "9
    // 2" fails at its first entry, so the 2 is not tried and all seven dark pieces wait. The game
    // starts all the same, with what was placed.
    EXPECT_EQ(app->table.game.squares[SIDE_DARK][0], 7) << "dark stopped at the shared cell";
}

// --screen play (and menu) with nothing prepared shows the unfinished autosave, the file left
// as it was; a new game of the setup only when there is none to resume.
TEST_F(Prepared, ThePlayScreenResumesAnUnfinishedAutosave) {
    static Game unfinished, won;
    StartPosition unfinished_start, won_start;
    ASSERT_TRUE(game_setup(unfinished, VARIANT_TWENTY, "3 9", "2", SIDE_DARK, "13"));
    // Taken before any move: a save stores the moves and replays them from this start.
    start_position_of(unfinished, unfinished_start);
    // Differs from the seed 1 of a set-up position, so finding it after resuming proves it was
    // read from the file. The two throws, 1 and 3, are imposed and do not depend on it.
    unfinished.seed = 0xabc;
    game_throw(unfinished);
    ASSERT_TRUE(game_play(unfinished, 2)); // dark 2 to 3, and light throws
    game_throw(unfinished);
    ASSERT_TRUE(game_setup(won, VARIANT_ROYAL, "15 15 15 15 15 15 13", "", SIDE_LIGHT, "2"));
    start_position_of(won, won_start);
    game_throw(won);
    // Six pieces are already home on 15, and 13 + 2 = 15 brings in the seventh, which wins.
    ASSERT_TRUE(game_play(won, 13));
    ASSERT_EQ(won.winner, SIDE_LIGHT);
    const PlayerSetup kept[2] = {{"Ann", 0, 1, 2}, {"Bel", 1, 3, 1}};
    // Gives an empty text when there is no autosave.
    auto read_text = [&] {
        std::ifstream in(autosave());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const struct {
        const Game* saved; // null: no autosave
        const StartPosition* start;
        const char* screen;
        bool resumed;
    } cases[] = {
        {&unfinished, &unfinished_start, "play", true},
        {&unfinished, &unfinished_start, "menu", true},
        {&won, &won_start, "play", false},
        {nullptr, nullptr, "play", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.saved == &won ? " won" : ""));
        std::filesystem::remove(autosave());
        if (c.saved) {
            ASSERT_TRUE(save_write(autosave().c_str(), *c.saved, kept, "", nullptr, 0, c.start));
        }
        // Read before the run, so that a resume which saves again shows up as a difference.
        const std::string before = read_text();
        app->table.game_on = 0;
        app->table.game = Game{};
        prepare_from_options(*app, parse({"--screen", c.screen}));
        EXPECT_EQ(app->screen, SCREEN_PLAY);
        EXPECT_EQ(app->table.game_on, 1);
        EXPECT_EQ(app->toast_since, 0u);
        if (c.resumed) {
            EXPECT_EQ(read_text(), before) << "the autosave was overwritten";
            EXPECT_EQ(
                std::memcmp(app->table.game.squares, unfinished.squares, sizeof unfinished.squares),
                0);
            // Dark's one move. Light has thrown but not moved, so the pending throw has to come
            // back too.
            EXPECT_EQ(app->table.game.moves_played, 1);
            EXPECT_EQ(app->table.game.roll, unfinished.roll);
            EXPECT_EQ(app->table.game.seed, 0xabcu);
            EXPECT_STREQ(app->table.players[1].name, "Bel");
            // Resuming also sets the setup's rule set, which was Royal before this row.
            EXPECT_EQ(app->setup_variant, VARIANT_TWENTY);
        } else {
            EXPECT_EQ(app->table.game.moves_played, 0) << "a new game";
            EXPECT_EQ(app->table.game.variant, VARIANT_ROYAL);
            EXPECT_STREQ(app->table.players[1].name, "Computer");
        }
        // Undoes what resuming changed; otherwise the later rows would start their new game under
        // the Twenty rules and fail the variant check.
        app->setup_variant = VARIANT_ROYAL;
        app->setup_players[0] = {"Player 1", 0, 1, 0};
        app->setup_players[1] = {"Computer", 1, 1, 0};
    }
}

// --screen review reviews the game prepared, else the autosave, finished or not and with its
// hints; without a file that reads it says so and the screen stays.
TEST_F(Prepared, TheReviewScreenShowsThePreparedGameElseTheAutosave) {
    static Game won;
    ASSERT_TRUE(game_setup(won, VARIANT_ROYAL, "15 15 15 15 15 15 13", "", SIDE_LIGHT, "2"));
    StartPosition start;
    start_position_of(won, start);
    game_throw(won);
    ASSERT_TRUE(game_play(won, 13));
    const PlayerSetup kept[2] = {{"Ann", 0, 1, 2}, {"Bel", 1, 3, 1}};
    // Different counts for the two sides, with light's not 0, so that hints lost on the way to the
    // review are noticed.
    const int hints[2] = {4, 0};
    const struct {
        const char* what;
        std::vector<std::string> words;
        bool autosave;
        int screen, back; // the screen shown, and where the review leads back to
    } cases[] = {
        {"the autosave, won", {"--screen", "review"}, true, SCREEN_REVIEW, SCREEN_TITLE},
        {"no autosave", {"--screen", "review"}, false, SCREEN_TITLE, -1},
        {"a prepared game",
         {"--light", "13", "--first", "0", "--screen", "review"},
         true,
         SCREEN_REVIEW,
         SCREEN_PLAY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(autosave());
        if (c.autosave) {
            ASSERT_TRUE(save_write(autosave().c_str(), won, kept, "", nullptr, 0, &start, hints));
        }
        // Serves two checks: a failed review must leave this screen as it is, and a review of the
        // autosave must lead back to it.
        app->screen = SCREEN_TITLE;
        app->table.game_on = 0;
        app->review = ReviewView{};
        app->toast_text[0] = '\0';
        prepare_from_options(*app, parse(c.words));
        EXPECT_EQ(app->screen, c.screen);
        if (c.screen != SCREEN_REVIEW) {
            // rfind with position 0 tests for a prefix; the reason that follows it is left open.
            EXPECT_EQ(std::string(app->toast_text).rfind("Could not review: ", 0), 0u)
                << app->toast_text;
            continue;
        }
        const ReviewView& r = app->review;
        EXPECT_EQ(r.back_screen, c.back);
        EXPECT_EQ(r.asked, 0) << "the screen asks the coach in its first frame";
        if (c.back == SCREEN_PLAY) {
            EXPECT_EQ(std::memcmp(&r.game, &app->table.game, sizeof r.game), 0);
            // Tells the two games apart: in the won autosave light's last piece has left 13 for
            // 15.
            EXPECT_EQ(r.game.squares[SIDE_LIGHT][13], 1);
        } else {
            EXPECT_EQ(std::memcmp(r.game.move_log, won.move_log, sizeof won.move_log), 0);
            EXPECT_EQ(r.game.winner, SIDE_LIGHT);
            // The start travels with the save. Without it the logged move from 13 would have no
            // piece to move.
            EXPECT_EQ(r.start.set, 1);
            EXPECT_STREQ(r.start.light, start.light);
            EXPECT_STREQ(r.players[1].name, "Bel");
            EXPECT_EQ(r.hints[0], 4);
        }
    }
}

// A prepared game saved, read back as "Continue" reads it, and played on: every later save
// still replays from the prepared position.
TEST_F(Prepared, AGameFromAPositionIsSavedReadBackAndContinued) {
    prepare_from_options(*app, parse({"--light", "13 10", "--dark", "6", "--rolls", "24", "--first",
                                      "0", "--players", "hh"}));
    throw_dice(*app);
    ASSERT_EQ(app->table.game.roll, 2);
    // 13 + 2 = 15 takes the piece home and passes the turn to dark.
    play_move(*app, 13);
    const Game played = app->table.game;
    EXPECT_TRUE(autosave_resumable(*app));

    // Wiped so that what matches below can have come just from the file.
    app->table.game = Game{};
    ASSERT_TRUE(load_game(*app, "autosave.json"));
    EXPECT_EQ(std::memcmp(app->table.game.squares, played.squares, sizeof played.squares), 0);
    EXPECT_EQ(app->table.game.moves_played, 1);
    EXPECT_EQ(app->table.game.turn, SIDE_DARK);

    // Dark's throw comes from the seed now (imposed throws are not saved); any legal move.
    throw_dice(*app);
    int moves[MAX_LEGAL];
    const int count = legal_moves(app->table.game, moves);
    // Dark's throw may allow no move; -1 then passes the turn, which counts as a move played too,
    // so the count is 2 either way.
    play_move(*app, count ? moves[0] : -1);
    ASSERT_EQ(app->table.game.moves_played, 2);
    const Game continued = app->table.game;
    static Game back;
    PlayerSetup players[2];
    char error[128] = "";
    // Succeeds if both moves replay from the prepared position, the second of them made after
    // loading; so loading has to restore the start along with the board.
    ASSERT_TRUE(save_read(autosave().c_str(), back, players, nullptr, error, sizeof error))
        << error;
    EXPECT_EQ(std::memcmp(back.squares, continued.squares, sizeof back.squares), 0);
    EXPECT_EQ(back.moves_played, 2);

    // A new game from the standard start drops the position again.
    start_new_game(*app);
    std::ifstream in(autosave());
    std::stringstream text;
    text << in.rdbuf();
    // Searches the raw text, so no player name or other text in the save may contain this word.
    EXPECT_EQ(text.str().find("position"), std::string::npos);
}

} // namespace
