// Saving when the disk fails: the data folder vanishing mid-game, a folder standing where the
// file goes, a full file system. The autosave logs "autosave: %s" and play goes on; a named
// save says "Could not save: %s"; an earlier good file under the target name is never lost.

#include "harness/screen_harness.h"

#include "saves/saves.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {

std::vector<std::string> g_log;

void keep_log(void*, int, SDL_LogPriority, const char* message) {
    g_log.emplace_back(message);
}

class SaveFaults : public ScreenHarness {
  protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        SDL_GetLogOutputFunction(&old_log, &old_log_data);
        SDL_SetLogOutputFunction(keep_log, nullptr);
        g_log.clear();
        app().setup_players[0] = {"Ann", 0, 1, 0};
        app().setup_players[1] = {"Bel", 0, 1, 0};
    }
    void TearDown() override {
        SDL_SetLogOutputFunction(old_log, old_log_data);
        ScreenHarness::TearDown();
    }

    // A throw and, when one is legal, the first legal move: each writes the autosave.
    void play_a_turn() {
        throw_dice(app());
        int moves[MAX_LEGAL];
        const int n = legal_moves(app().table.game, moves);
        play_move(app(), n ? moves[0] : -1);
        // The slide and the turn's waits run out: the turn is read from the clock.
        app().now += 5000;
        frame();
    }
    bool logged(const char* line) const {
        for (const std::string& l : g_log)
            if (l == line) return true;
        return false;
    }
    // The autosave reads back as a game of this many moves.
    void expect_autosave_of(int moves) {
        static Game read;
        PlayerSetup players[2];
        char error[128] = "";
        char path[PATH_BYTES + 32];
        data_file(app(), "autosave.json", path, sizeof path);
        ASSERT_TRUE(save_read(path, read, players, nullptr, error, sizeof error)) << error;
        EXPECT_EQ(read.moves_played, moves);
    }
    // save_named's file name for this second (the compact stamp).
    static std::string named_file() {
        char stamp[STAMP_BYTES];
        time_stamp(stamp, 1);
        return std::string("save-") + stamp + ".json";
    }

    SDL_LogOutputFunction old_log = nullptr;
    void* old_log_data = nullptr;
};

TEST_F(SaveFaults, TheDataFolderVanishingMidGameIsLoggedAndPlayGoesOn) {
    start_new_game(app());
    play_a_turn();
    const int before = app().table.game.moves_played;
    std::filesystem::remove_all(data.path);

    play_a_turn();
    EXPECT_TRUE(logged("autosave: cannot write the save file"));
    EXPECT_GT(app().table.game.moves_played, before) << "the game stopped with the autosave";
    EXPECT_EQ(app().screen, SCREEN_PLAY);

    EXPECT_FALSE(save_named(app()));
    EXPECT_STREQ(app().toast_text, "Could not save: cannot write the save file");

    // Back again, the next autosave holds the game as it stands.
    std::filesystem::create_directories(data.path);
    play_a_turn();
    expect_autosave_of(app().table.game.moves_played);
}

TEST_F(SaveFaults, AFolderWhereTheFileGoesIsLeftAsItIs) {
    start_new_game(app());
    std::filesystem::remove(data.file("autosave.json"));
    std::filesystem::create_directories(data.path / "autosave.json" / "kept");
    play_a_turn();
    EXPECT_TRUE(logged("autosave: cannot write the save file"));
    EXPECT_TRUE(std::filesystem::is_directory(data.path / "autosave.json" / "kept"));
    EXPECT_GT(app().table.game.moves_played, 0);

    // The named save's file is named after the second: block it, retrying when the clock
    // moves on between the folder and the save.
    std::string name;
    bool saved = true;
    for (int tries = 0; tries < 5; ++tries) {
        name = named_file();
        std::filesystem::create_directories(data.path / name / "kept");
        saved = save_named(app());
        if (named_file() == name) break;
    }
    EXPECT_FALSE(saved);
    EXPECT_STREQ(app().toast_text, "Could not save: cannot write the save file");
    EXPECT_TRUE(std::filesystem::is_directory(data.path / name / "kept"));
    for (const auto& entry : std::filesystem::directory_iterator(data.path))
        EXPECT_EQ(entry.path().extension(), ".json") << "left behind: " << entry.path();
}

#if defined(__linux__)
// A small file system of its own, filled to the last byte. Mounting needs root; elsewhere
// the test is skipped and says why.
TEST_F(SaveFaults, AFullDiskKeepsTheEarlierFiles) {
    const std::filesystem::path disk = data.path / "disk";
    std::filesystem::create_directories(disk);
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk.string()};
    std::snprintf(app().data_dir, sizeof app().data_dir, "%s/", disk.c_str());

    start_new_game(app());
    play_a_turn();
    ASSERT_TRUE(save_named(app()));
    const std::string named = named_file();
    const int before = app().table.game.moves_played;

    // Fill the disk: big blocks, then single bytes until nothing more goes in.
    {
        FILE* filler = std::fopen((disk / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::clearerr(filler);
        while (std::fputc('x', filler) != EOF && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }

    play_a_turn();
    EXPECT_TRUE(logged("autosave: cannot write the save file"));
    EXPECT_GT(app().table.game.moves_played, before);
    expect_autosave_of(before);

    // The named save of this second (if the clock has not moved on) is the earlier game.
    if (named_file() == named) {
        EXPECT_FALSE(save_named(app()));
        EXPECT_STREQ(app().toast_text, "Could not save: cannot write the save file");
        static Game read;
        PlayerSetup players[2];
        ASSERT_TRUE(save_read((disk / named).c_str(), read, players, nullptr, nullptr, 0));
        EXPECT_EQ(read.moves_played, before);
    }
    for (const auto& entry : std::filesystem::directory_iterator(disk))
        EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
}
#endif

} // namespace
