// Writing and reading save files: round trips of played games, the exact written text, and
// what a failed write leaves behind. Every file lives in a private temporary folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fixtures.h"

namespace {

using namespace fixtures;

class SaveFiles : public TempFolder {};

const PlayerSetup PLAYERS[2] = {player("Ann \"the bold\"", 0, 2, 3), player("Computer", 1, 1, 0)};

bool write(const std::string& path, const Game& game, const PlayerSetup players[2],
           char* error = nullptr, size_t error_size = 0) {
    return save_write(path.c_str(), game, players, "2026-12-30 04:50", error, error_size);
}

// A masters game: dark begins, enters on the rosette 4, loses a turn with a 0, light enters
// on 3, and dark has thrown 2 without playing it.
void small_game(Game& game) {
    game_new(game, VARIANT_MASTERS, 0x1f);
    game.turn = 1;
    game.roll = 4;
    ASSERT_TRUE(game_play(game, 0));
    game.roll = 0;
    ASSERT_TRUE(game_play(game, -1));
    game.roll = 3;
    ASSERT_TRUE(game_play(game, 0));
    game.roll = 2;
}

TEST_F(SaveFiles, WritesTheDocumentExactly) {
    Game game;
    small_game(game);
    ASSERT_TRUE(write(path("save.json"), game, PLAYERS));
    const char* expected = "{\n"
                           "\t\"game\":\t\"pellani\",\n"
                           "\t\"version\":\t1,\n"
                           "\t\"saved\":\t\"2026-12-30 04:50\",\n"
                           "\t\"moves_played\":\t3,\n"
                           "\t\"variant\":\t\"masters\",\n"
                           "\t\"players\":\t[{\n"
                           "\t\t\t\"name\":\t\"Ann \\\"the bold\\\"\",\n"
                           "\t\t\t\"computer\":\tfalse,\n"
                           "\t\t\t\"level\":\t\"Hard\",\n"
                           "\t\t\t\"look\":\t3\n"
                           "\t\t}, {\n"
                           "\t\t\t\"name\":\t\"Computer\",\n"
                           "\t\t\t\"computer\":\ttrue,\n"
                           "\t\t\t\"level\":\t\"Medium\",\n"
                           "\t\t\t\"look\":\t0\n"
                           "\t\t}],\n"
                           "\t\"seed\":\t\"1f\",\n"
                           "\t\"first\":\t1,\n"
                           "\t\"moves\":\t[\"4/0\", \"0/-\", \"3/0\"],\n"
                           "\t\"roll\":\t2\n"
                           "}";
    EXPECT_EQ(read_file(path("save.json")), expected);
    EXPECT_EQ(listing(), "save.json ");
}

TEST_F(SaveFiles, ANewGameStoresTheSideToMoveAndNoMoves) {
    Game game;
    game_new(game, VARIANT_ROYAL, 0);
    game.turn = 1;
    ASSERT_TRUE(write(path("new.json"), game, PLAYERS));
    std::string text = read_file(path("new.json"));
    EXPECT_NE(
        text.find("\"seed\":\t\"0\",\n\t\"first\":\t1,\n\t\"moves\":\t[],\n\t\"roll\":\t-1\n"),
        std::string::npos)
        << text;
}

TEST_F(SaveFiles, LevelsOutOfRangeAreStoredAsTheLevelTheyPlayAt) {
    Game game;
    game_new(game, VARIANT_ROYAL, 5);
    PlayerSetup players[2] = {player("a", 1, -1, 0), player("b", 1, 7, 0)};
    ASSERT_TRUE(write(path("levels.json"), game, players));
    PlayerSetup back[2];
    ASSERT_TRUE(save_read(path("levels.json").c_str(), game, back, nullptr, nullptr, 0));
    EXPECT_EQ(back[0].level, 0);
    EXPECT_EQ(back[1].level, LEVEL_PERFECT); // the strongest level there is
}

// Perfect is written by its name and read back, whether or not a table is at hand.
TEST_F(SaveFiles, PerfectIsStoredByName) {
    Game game;
    game_new(game, VARIANT_MASTERS, 5);
    PlayerSetup players[2] = {player("a", 1, LEVEL_PERFECT, 0), player("b", 1, LEVEL_EXPERT, 0)};
    ASSERT_TRUE(write(path("perfect.json"), game, players));
    std::ifstream in(path("perfect.json"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"level\":\t\"Perfect\""), std::string::npos) << text;
    PlayerSetup back[2];
    ASSERT_TRUE(save_read(path("perfect.json").c_str(), game, back, nullptr, nullptr, 0));
    EXPECT_EQ(back[0].level, LEVEL_PERFECT);
    EXPECT_EQ(back[1].level, LEVEL_EXPERT);
}

// Played games of every rule set come back equal, field by field, with their players.
TEST_F(SaveFiles, RoundTripsPlayedGames) {
    const PlayerSetup players[2] = {player("100% \"Ur\" \\ fan %s%n", 1, 3, 1),
                                    player("Zo\xc3\xab \xe2\x98\x80", 0, 0, 2)};
    const struct {
        const char* name;
        int turns;
        Stop stop;
    } kinds[] = {
        {"new", 0, Stop::unfinished},         {"pending first throw", 0, Stop::pending_throw},
        {"unfinished", 40, Stop::unfinished}, {"pending throw", 40, Stop::pending_throw},
        {"long", 150, Stop::pending_throw},   {"finished", 0, Stop::finished},
    };
    int lost_turn_games = 0;
    for (int variant = 0; variant < VARIANT_COUNT; variant++) {
        for (const auto& kind : kinds) {
            for (uint64_t seed : {1ull, 0x9e3779b97f4a7c15ull, 12345ull}) {
                SCOPED_TRACE(std::string(VARIANTS[variant].key) + " " + kind.name + " seed " +
                             std::to_string(seed));
                Game game;
                random_game(game, variant, seed, kind.turns, kind.stop);
                if (kind.stop == Stop::finished) {
                    ASSERT_GE(game.winner, 0);
                }
                lost_turn_games += has_lost_turn(game);

                char error[128] = "";
                ASSERT_TRUE(write(path("round.json"), game, players, error, sizeof error)) << error;
                Game back;
                PlayerSetup back_players[2];
                SaveSummary summary;
                ASSERT_TRUE(save_read(path("round.json").c_str(), back, back_players, &summary,
                                      error, sizeof error))
                    << error;
                expect_same_game(game, back);
                EXPECT_EQ(back.given_count, 0);
                expect_same_player(players[0], back_players[0]);
                expect_same_player(players[1], back_players[1]);
                EXPECT_EQ(summary.moves, game.moves_played);
                EXPECT_EQ(summary.variant, variant);
                EXPECT_STREQ(summary.saved, "2026-12-30 04:50");
            }
        }
    }
    EXPECT_GT(lost_turn_games, 10) << "the games should include lost turns";
    EXPECT_EQ(listing(), "round.json ");
}

// Later throws of a loaded game come from its seed: the game goes on as it would have.
TEST_F(SaveFiles, ALoadedGameThrowsAsTheOriginalWould) {
    Game game;
    random_game(game, VARIANT_ROYAL, 77, 25, Stop::unfinished);
    ASSERT_TRUE(write(path("a.json"), game, PLAYERS));
    Game back;
    PlayerSetup players[2];
    ASSERT_TRUE(save_read(path("a.json").c_str(), back, players, nullptr, nullptr, 0));
    game_throw(game);
    game_throw(back);
    EXPECT_EQ(game.roll, back.roll);
}

TEST_F(SaveFiles, WritingAgainReplacesTheFile) {
    Game first, second;
    random_game(first, VARIANT_TWENTY, 3, 60, Stop::unfinished);
    random_game(second, VARIANT_ROYAL, 4, 5, Stop::unfinished);
    ASSERT_TRUE(write(path("autosave.json"), first, PLAYERS));
    ASSERT_TRUE(write(path("autosave.json"), second, PLAYERS));
    Game back;
    PlayerSetup players[2];
    ASSERT_TRUE(save_read(path("autosave.json").c_str(), back, players, nullptr, nullptr, 0));
    expect_same_game(second, back);
    EXPECT_EQ(listing(), "autosave.json ");
}

TEST_F(SaveFiles, AFolderThatDoesNotExistFailsAndLeavesNothing) {
    Game game;
    small_game(game);
    char error[128] = "";
    EXPECT_FALSE(write(path("missing/autosave.json"), game, PLAYERS, error, sizeof error));
    EXPECT_STREQ(error, CANNOT_WRITE);
    EXPECT_EQ(listing(), "");
    char small[4] = "xyz";
    EXPECT_FALSE(write(path("missing/autosave.json"), game, PLAYERS, small, sizeof small));
    EXPECT_STREQ(small, "can");
    EXPECT_FALSE(write(path("missing/autosave.json"), game, PLAYERS, nullptr, 0));
}

// The rename cannot put a file where a folder stands: the temporary file goes, the folder
// and what it holds stay.
TEST_F(SaveFiles, AFailedReplacementRemovesTheTemporaryFile) {
    Game game;
    small_game(game);
    ASSERT_EQ(mkdir(path("autosave.json").c_str(), 0700), 0);
    write_file(path("autosave.json/keep"), "kept");
    char error[128] = "";
    EXPECT_FALSE(write(path("autosave.json"), game, PLAYERS, error, sizeof error));
    EXPECT_STREQ(error, CANNOT_WRITE);
    EXPECT_EQ(listing(), "autosave.json ");
    EXPECT_EQ(read_file(path("autosave.json/keep")), "kept");
}

// A disk that fills up while the temporary file is written (here a file size limit, in a
// child process of its own): the earlier save survives whole and nothing else is left.
TEST_F(SaveFiles, AFailedWriteKeepsTheEarlierFile) {
    Game earlier, game;
    random_game(earlier, VARIANT_ROYAL, 8, 30, Stop::unfinished);
    random_game(game, VARIANT_ROYAL, 9, 30, Stop::unfinished);
    ASSERT_TRUE(write(path("autosave.json"), earlier, PLAYERS));
    std::string before = read_file(path("autosave.json"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        const rlimit limit = {100, 100};
        char error[128] = "";
        const bool failed = setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                            !write(path("autosave.json"), game, PLAYERS, error, sizeof error) &&
                            std::string(error) == CANNOT_WRITE;
        _exit(failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write should fail";
    EXPECT_EQ(read_file(path("autosave.json")), before);
    EXPECT_EQ(listing(), "autosave.json ");
    Game back;
    PlayerSetup players[2];
    ASSERT_TRUE(save_read(path("autosave.json").c_str(), back, players, nullptr, nullptr, 0));
    expect_same_game(earlier, back);
}

// Whatever already stands beside the target under a temporary-looking name (another
// writer's file, an empty folder, one that holds files) is never written into, renamed or
// removed, and does not block the save.
TEST_F(SaveFiles, NamesBesideTheTargetAreLeftAlone) {
    Game game;
    small_game(game);
    write_file(path("save.json"), "earlier");
    write_file(path("save.json.tmp"), "another writer's");
    ASSERT_EQ(mkdir(path("save.json.tmp.d").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(path("save.json.0.tmp").c_str(), 0700), 0);
    write_file(path("save.json.0.tmp/keep"), "kept");
    char error[128] = "";
    EXPECT_TRUE(write(path("save.json"), game, PLAYERS, error, sizeof error)) << error;
    EXPECT_EQ(listing(), "save.json save.json.0.tmp save.json.tmp save.json.tmp.d ");
    EXPECT_EQ(read_file(path("save.json.tmp")), "another writer's");
    EXPECT_EQ(read_file(path("save.json.0.tmp/keep")), "kept");
    Game back;
    PlayerSetup players[2];
    ASSERT_TRUE(save_read(path("save.json").c_str(), back, players, nullptr, nullptr, 0));
    expect_same_game(game, back);
}

// The text of write `index` of writer `writer`: its own length per writer, and a line that
// names it, so a reader can tell a whole text from a mixed or cut one.
std::string shared_text(int writer, int index) {
    const size_t lengths[] = {40, 3000, 17000, 70000};
    std::string text =
        "writer " + std::to_string(writer) + " write " + std::to_string(index) + "\n";
    text.append(lengths[writer], char('a' + writer));
    return text + "\nend " + std::to_string(index) + "\n";
}

// True when text is one whole text of some writer (or empty: no file yet).
bool whole_shared_text(const std::string& text) {
    int writer = -1, index = -1;
    if (text.empty()) return true;
    if (sscanf(text.c_str(), "writer %d write %d", &writer, &index) != 2) return false;
    return writer >= 0 && writer < 4 && text == shared_text(writer, index);
}

// Copies of the game running at once, each saving one file again and again, as two windows
// on one data folder do. Every write succeeds; the writer reads a whole text right after its
// own; the parent, reading all the while, never sees a mixed or cut file; at the end the file
// is one writer's last text and no temporary file is left.
TEST_F(SaveFiles, RunningCopiesWritingOneFileNeverMixTheirTexts) {
    constexpr int WRITERS = 4, WRITES = 300;
    const std::string target = path("shared.json");
    pid_t children[WRITERS];
    for (int w = 0; w < WRITERS; w++) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            int failed = 0, mixed = 0;
            for (int i = 0; i < WRITES; i++) {
                const std::string text = shared_text(w, i);
                if (!file_write_whole(target.c_str(), text.data(), text.size()))
                    failed++;
                else if (!whole_shared_text(read_file(target)))
                    mixed++;
            }
            std::printf("writer %d: %d of %d writes failed, %d read back mixed\n", w, failed,
                        WRITES, mixed);
            std::fflush(stdout);
            _exit(failed || mixed ? 1 : 0);
        }
    }
    int running = WRITERS, reads = 0, bad_reads = 0;
    std::string bad;
    bool writers_ok = true;
    while (running > 0) {
        const std::string text = read_file(target);
        reads++;
        if (!whole_shared_text(text)) {
            if (bad_reads++ == 0) bad = text.substr(0, 60);
        }
        int status = 0;
        pid_t done;
        while ((done = waitpid(-1, &status, WNOHANG)) > 0) {
            running--;
            writers_ok = writers_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (done < 0) break;
    }
    EXPECT_TRUE(writers_ok) << "a writer failed or read back a mixed file";
    EXPECT_EQ(bad_reads, 0) << "of " << reads << " reads; the first began: " << bad;
    const std::string last = read_file(target);
    bool is_a_last = false;
    for (int w = 0; w < WRITERS; w++) is_a_last = is_a_last || last == shared_text(w, WRITES - 1);
    EXPECT_TRUE(is_a_last) << last.substr(0, 60);
    EXPECT_EQ(listing(), "shared.json ");
}

TEST_F(SaveFiles, FilesThatAreNoSaves) {
    Game game;
    small_game(game);
    ASSERT_TRUE(write(path("good.json"), game, PLAYERS));
    std::string good = read_file(path("good.json"));
    write_file(path("empty.json"), "");
    write_file(path("big.json"), good + std::string((1u << 20) + 1 - good.size(), ' '));
    write_file(path("limit.json"), good + std::string((1u << 20) - good.size(), ' '));
    ASSERT_EQ(mkdir(path("folder.json").c_str(), 0700), 0);

    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"absent.json", NOT_A_SAVE}, {"empty.json", NOT_A_SAVE}, {"big.json", NOT_A_SAVE},
        {"folder.json", NOT_A_SAVE}, {"limit.json", nullptr},    {"good.json", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game back;
        memset(&back, 0x11, sizeof back);
        Game before;
        memcpy(&before, &back, sizeof back);
        PlayerSetup players[2] = {};
        char error[128] = "";
        bool ok = save_read(path(c.name).c_str(), back, players, nullptr, error, sizeof error);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_STREQ(error, c.error);
            EXPECT_EQ(0, memcmp(&back, &before, sizeof back));
        } else {
            EXPECT_TRUE(ok) << error;
            expect_same_game(game, back);
        }
    }
}

// Moves alone replay from the standard start, so a game set up from position text written
// without its start is refused when read, leaving the caller's game alone.
TEST_F(SaveFiles, AGameSetUpFromTextIsWrittenButNotReadBack) {
    Game game;
    ASSERT_TRUE(game_setup(game, VARIANT_ROYAL, "13 10", "9", 0, "2"));
    game_throw(game);
    ASSERT_TRUE(game_play(game, 13));
    ASSERT_TRUE(write(path("setup.json"), game, PLAYERS));
    Game current;
    small_game(current);
    Game before = current;
    PlayerSetup players[2] = {};
    char error[128] = "";
    EXPECT_FALSE(
        save_read(path("setup.json").c_str(), current, players, nullptr, error, sizeof error));
    EXPECT_STREQ(error, BAD_MOVE);
    expect_same_game(before, current);
}

// With its start, the same game comes back whole, throws and captures included, and the
// summary hands the start on for the next save; the key appears only for such games.
TEST_F(SaveFiles, AGameSetUpFromTextReadsBackFromItsStart) {
    const struct {
        int variant;
        const char *light, *dark;
        int turn;
        const char* throws;
    } cases[] = {
        {VARIANT_ROYAL, "13 10", "9", 0, "2"},
        {VARIANT_MASTERS, "17 17 11 5", "", 1, "31"},
        {VARIANT_TWENTY, "", "16 17 2", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.light);
        Game game;
        ASSERT_TRUE(game_setup(game, c.variant, c.light, c.dark, c.turn, c.throws));
        StartPosition start;
        start_position_of(game, start);
        ASSERT_EQ(start.set, 1);
        Rng rng;
        rng_seed(rng, 5);
        for (int i = 0; i < 40 && game.winner < 0; i++) {
            game_throw(game);
            int moves[MAX_LEGAL];
            const int n = legal_moves(game, moves);
            ASSERT_TRUE(game_play(game, n ? moves[rng_below(rng, uint32_t(n))] : -1));
        }
        char error[128] = "";
        ASSERT_TRUE(
            save_write(path("set.json").c_str(), game, PLAYERS, "now", error, sizeof error, &start))
            << error;
        const std::string text = read_file(path("set.json"));
        EXPECT_NE(text.find("\"position\""), std::string::npos);

        Game back;
        PlayerSetup players[2];
        SaveSummary summary;
        ASSERT_TRUE(
            save_read(path("set.json").c_str(), back, players, &summary, error, sizeof error))
            << error << "\n"
            << text;
        expect_same_game(game, back);
        EXPECT_EQ(summary.start.set, 1);
        EXPECT_STREQ(summary.start.light, start.light);
        EXPECT_STREQ(summary.start.dark, start.dark);
        EXPECT_EQ(summary.start.turn, c.turn);
    }

    // A start where every piece waits is the standard one: no key, read as before.
    Game plain;
    game_new(plain, VARIANT_ROYAL, 9);
    StartPosition start;
    start_position_of(plain, start);
    EXPECT_EQ(start.set, 0);
    ASSERT_TRUE(save_write(path("plain.json").c_str(), plain, PLAYERS, "now", nullptr, 0, &start));
    EXPECT_EQ(read_file(path("plain.json")).find("position"), std::string::npos);
}

// Another JSON reader accepts the file and finds the documented keys, in order, with their
// types. Skipped where no python3 is installed.
TEST_F(SaveFiles, AnotherJsonReaderAgrees) {
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    Game game;
    random_game(game, VARIANT_MASTERS, 21, 80, Stop::pending_throw);
    // Dark's name was typed byte by byte up to its 24 bytes and ends in half a letter.
    const PlayerSetup players[2] = {player("Zo\xc3\xab \"Z\"", 0, 2, 1),
                                    player("aaaaaaaaaaaaaaaaaaaaaaa\xc3", 1, 3, 2)};
    ASSERT_TRUE(write(path("save.json"), game, players));
    write_file(path("check.py"), R"(import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
assert list(d) == ["game", "version", "saved", "moves_played", "variant", "players", "seed",
                   "first", "moves", "roll"], list(d)
assert d["game"] == "pellani" and d["version"] == 1 and isinstance(d["saved"], str)
assert isinstance(d["moves_played"], int) and d["moves_played"] == len(d["moves"])
assert d["variant"] == "masters" and len(d["players"]) == 2
for p in d["players"]:
    assert list(p) == ["name", "computer", "level", "look"], list(p)
    assert isinstance(p["name"], str) and isinstance(p["computer"], bool)
    assert p["level"] in ("Easy", "Medium", "Hard", "Expert", "Perfect") and p["look"] in range(4)
assert d["players"][0]["name"] == "Zo\u00eb \"Z\""
assert d["players"][1]["name"] == "a" * 23, d["players"][1]["name"]
int(d["seed"], 16)
assert d["seed"] == d["seed"].lower() and not d["seed"].startswith("0")
assert d["first"] in (0, 1) and d["roll"] in range(-1, 5)
assert all(isinstance(m, str) and "/" in m for m in d["moves"])
)");
    std::string command = "python3 -m json.tool '" + path("save.json") +
                          "' >/dev/null && python3 '" + path("check.py") + "' '" +
                          path("save.json") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
