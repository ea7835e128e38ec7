// Settings: the reader against a table of file texts, the writer's exact lines, the round
// trip through a real file in a temporary data folder, and the files that cannot be used.

#include "core/settings.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "harness/temp_dir.h"

// Readable failures: gtest prints a Settings through this.
void PrintTo(const Settings& s, std::ostream* out) {
    *out << "{sound " << s.sound << ", volume " << s.volume << ", undo " << s.undo << ", hints "
         << s.hints << ", ai_delay " << s.ai_delay << ", fullscreen " << s.fullscreen
         << ", auto_throw " << s.auto_throw << ", ai_threads " << s.ai_threads << ", win_chance "
         << s.win_chance << ", tutor " << s.tutor << "}";
}

namespace {

// Starts from the defaults and changes the one field picked by a member pointer, so
// `with(&Settings::volume, 0)` expects silence and eleven untouched settings. The value is stored
// without a range check.
Settings with(int Settings::*field, int value) {
    Settings s = SETTINGS_DEFAULTS;
    s.*field = value;
    return s;
}

// Each case parses one text into fresh defaults and compares the whole struct, so a line that
// disturbs a neighbouring setting fails too.
TEST(SettingsParse, FileTextsAndTheSettingsTheyGive) {
    const Settings defaults = SETTINGS_DEFAULTS;
    // Positional, in the order of the written lines: sound, volume, undo, hints, ai_delay,
    // fullscreen, auto_throw, ai_threads, win_chance, tutor, motion, language. A field inserted in
    // the middle of Settings shifts these lists silently. The ninth and tenth values stay 0, the
    // defaults, because the matching text has no line for them.
    Settings all_changed = {0, 3, 0, 0, 6, 1, 1, 0, 0, 0, 1, 3};
    struct Case {
        const char* name;
        // A std::string rather than a plain pointer, because the cases about long words build
        // their text at run time.
        std::string text;
        Settings expected;
    };
    // The table keeps two kinds of bad input apart. An unknown key or a number out of range costs
    // only its own pair: "volume 99999999999999999999" is dropped and the "undo 0" after it still
    // counts. A word with no number after it stops the reading, and what was read before stays: in
    // "volume 4x", 4 is taken, then "x" is followed by "undo" instead of a number, so undo keeps
    // its default.
    const Case cases[] = {
        {"empty", "", defaults},
        {"volume 0 is silence", "volume 0\n", with(&Settings::volume, 0)},
        {"volume 11 is ignored", "volume 11\n", defaults},
        {"volume -1 is ignored", "volume -1\n", defaults},
        {"ai_delay 7 is ignored", "ai_delay 7\n", defaults},
        {"ai_delay 6 is the longest", "ai_delay 6\n", with(&Settings::ai_delay, 6)},
        {"ai_threads 0 is every core", "ai_threads 0\n", with(&Settings::ai_threads, 0)},
        {"ai_threads 64 is the most", "ai_threads 64\n", with(&Settings::ai_threads, 64)},
        {"ai_threads 65 is ignored", "ai_threads 65\n", defaults},
        {"ai_threads -1 is ignored", "ai_threads -1\n", defaults},
        {"motion 1 is reduced", "motion 1\n", with(&Settings::motion, 1)},
        {"motion 2 is ignored", "motion 2\n", defaults},
        {"an older file, without motion, keeps it full", "tutor 1\n", with(&Settings::tutor, 1)},
        {"keys are case-sensitive", "Sound 0\n", defaults},
        {"unknown key skipped, reading goes on", "colour 3\nundo 0\n", with(&Settings::undo, 0)},
        {"a word without a number ends the reading", "sound 0\nhints\nvolume 3\n",
         with(&Settings::sound, 0)},
        {"later lines win", "volume 3\nvolume 5\n", with(&Settings::volume, 5)},
        {"pairs need no line ends", "volume 3 volume 9", with(&Settings::volume, 9)},
        {"a number may follow on the next line", "volume\n4\n", with(&Settings::volume, 4)},
        {"a sign is part of the number", "volume +5\n", with(&Settings::volume, 5)},
        {"Windows line ends", "volume 5\r\nundo 0\r\n",
         [] {
             // Both lines must take effect: the carriage return counts as white space after the 5
             // and does not end the reading as a trailing letter would.
             Settings s = SETTINGS_DEFAULTS;
             s.volume = 5;
             s.undo = 0;
             return s;
         }()},
        {"trailing letters end the reading", "volume 4x\nundo 0\n", with(&Settings::volume, 4)},
        {"a huge number is out of range", "volume 99999999999999999999\nundo 0\n",
         with(&Settings::undo, 0)},
        {"a word of more than 63 letters ends the reading", std::string(70, 'a') + " 1\nundo 0\n",
         defaults},
        {"a 63-letter word is read whole", std::string(63, 'a') + " 1\nundo 0\n",
         with(&Settings::undo, 0)},
        {"every key",
         "sound 0\nvolume 3\nundo 0\nhints 0\nai_delay 6\nfullscreen 1\nauto_throw 1\n"
         "ai_threads 0\nmotion 1\nlanguage 3\n",
         all_changed},
        {"out of range for a flag", "fullscreen 2\nauto_throw 1\n", with(&Settings::auto_throw, 1)},
        {"win_chance 1 shows the bar", "win_chance 1\n", with(&Settings::win_chance, 1)},
        {"win_chance 2 is ignored", "win_chance 2\n", defaults},
        {"tutor 1 holds mistakes", "tutor 1\n", with(&Settings::tutor, 1)},
        {"tutor 2 holds blunders", "tutor 2\n", with(&Settings::tutor, 2)},
        {"tutor 3 is ignored", "tutor 3\n", defaults},
        {"language 6 is the last, Portuguese", "language 6\n", with(&Settings::language, 6)},
        {"language 7 is ignored", "language 7\n", defaults},
        {"an older file, without language, follows the system", "motion 1\n",
         with(&Settings::motion, 1)},
        {"an older file of eight keys reads, the coach's two at their defaults",
         "sound 0\nvolume 3\nundo 1\nhints 1\nai_delay 2\nfullscreen 0\nauto_throw 0\n"
         "ai_threads 2\n",
         [] {
             // Only sound and volume are set here because the other six values in the text, such
             // as ai_delay 2 and ai_threads 2, equal the defaults.
             Settings s = SETTINGS_DEFAULTS;
             s.sound = 0;
             s.volume = 3;
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since the parser writes only the fields it finds and would
        // otherwise carry values over from the case before.
        Settings s = SETTINGS_DEFAULTS;
        settings_parse(s, c.text.c_str());
        EXPECT_EQ(s, c.expected);
    }
}

TEST(SettingsParse, KeepsWhatTheFileDoesNotMention) {
    // Most fields differ from the defaults on purpose: a parser that first reset the struct would
    // turn ai_threads 7 back into 2 and fail here.
    Settings s = {0, 2, 0, 0, 5, 1, 1, 7, 0, 0, 1, 0};
    settings_parse(s, "volume 9\n");
    EXPECT_EQ(s, (Settings{0, 9, 0, 0, 5, 1, 1, 7, 0, 0, 1, 0}));
}

TEST(SettingsFormat, TwelveLinesInTheFileOrder) {
    // Must hold all twelve lines and the terminator, or the comparison with the full text below
    // fails.
    char text[256];
    int length = settings_format(SETTINGS_DEFAULTS, text, sizeof text);
    const std::string expected = "sound 1\nvolume 7\nundo 1\nhints 1\nai_delay 2\nfullscreen 0\n"
                                 "auto_throw 0\nai_threads 2\nwin_chance 0\ntutor 0\nmotion 0\n"
                                 "language 0\n";
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(length, int(expected.size()));

    // A short buffer is cut but stays terminated; the length says what was needed.
    char small[10];
    EXPECT_EQ(settings_format(SETTINGS_DEFAULTS, small, sizeof small), int(expected.size()));
    // Ten bytes leave room for nine characters and the terminator: the eight of "sound 1\n" and
    // the "v" of volume.
    EXPECT_EQ(std::string(small), expected.substr(0, 9));
}

// Log lines of the run, so that failures can be seen to be told.
std::vector<std::string> g_log;
void capture_log(void*, int, SDL_LogPriority, const char* message) {
    // The string made here is a copy, so g_log does not depend on SDL's message buffer once the
    // callback has returned.
    g_log.push_back(message);
}

// The module's file functions, on a temporary data folder of the one App.
class SettingsFile : public ::testing::Test {
  protected:
    TempDir temp;
    std::string folder;
    void SetUp() override {
        // Has to come before the data folder is set: an empty path would make it "/", the root of
        // the file system. A fatal failure here also keeps the test body from running.
        ASSERT_FALSE(temp.path.empty());
        folder = temp.str();
        // The closing slash is part of the value, because the file name is joined straight onto
        // it.
        SDL_snprintf(g_app.data_dir, sizeof g_app.data_dir, "%s/", folder.c_str());
        g_settings = SETTINGS_DEFAULTS;
    }
    void TearDown() override {
        // g_app and g_settings are globals that outlive the fixture, so later tests in the same
        // process must not find this test's folder or values in them.
        g_app.data_dir[0] = 0;
        g_settings = SETTINGS_DEFAULTS;
    }
    // Built from `folder`, not from g_app.data_dir, so it stays the same when a test points the
    // program at another folder.
    std::string path() const { return folder + "/settings.txt"; }
    // settings_write, and the lines it logged.
    std::vector<std::string> write_logged() {
        g_log.clear();
        SDL_SetLogOutputFunction(capture_log, nullptr);
        settings_write(g_app);
        // Puts SDL's default output back, not whichever function was set before, so log lines
        // after this call no longer reach g_log.
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        return g_log;
    }
    // Names in the data folder, sorted, so that a stray temporary file shows.
    std::string folder_names() const {
        std::vector<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            all.push_back(e.path().filename().string());
        // A directory iterator gives names in no fixed order. Each name is followed by a space, so
        // a lone settings file reads "settings.txt " and an empty folder "".
        std::sort(all.begin(), all.end());
        std::string names;
        for (const auto& n : all) names += n + " ";
        return names;
    }
    std::string file_text() const {
        // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an
        // empty string, not an error.
        std::ifstream in(path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SettingsFile, WriteThenReadGivesTheSameSettings) {
    // Every field but hints differs from its default, and volume 10, ai_threads 64, tutor 2 and
    // language 6 are the largest values accepted.
    const Settings changed = {0, 10, 0, 1, 0, 1, 1, 64, 1, 2, 1, 6};
    g_settings = changed;
    settings_write(g_app);
    EXPECT_EQ(file_text(), "sound 0\nvolume 10\nundo 0\nhints 1\nai_delay 0\nfullscreen 1\n"
                           "auto_throw 1\nai_threads 64\nwin_chance 1\ntutor 2\nmotion 1\n"
                           "language 6\n");
    // Clears the memory copy, so the changed values can come back only from the file.
    g_settings = SETTINGS_DEFAULTS;
    settings_read(g_app);
    EXPECT_EQ(g_settings, changed);

    // Writing replaces the whole file.
    g_settings = SETTINGS_DEFAULTS;
    settings_write(g_app);
    // Loads the old values again, so that the defaults expected below must come from the second
    // write.
    g_settings = changed;
    settings_read(g_app);
    EXPECT_EQ(g_settings, SETTINGS_DEFAULTS);
}

TEST_F(SettingsFile, MissingOrUnwritableFilesChangeNothing) {
    g_settings = {0, 4, 0, 0, 3, 0, 1, 1, 0, 0, 1, 0};
    const Settings before = g_settings;
    settings_read(g_app); // no file yet
    EXPECT_EQ(g_settings, before);

    // A data folder that does not exist: the write is skipped with one line in the log.
    SDL_snprintf(g_app.data_dir, sizeof g_app.data_dir, "%s/missing/", folder.c_str());
    // The missing folder is not created on the way: the check at the end finds no file there.
    const auto log = write_logged();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(folder + "/missing/settings.txt: No such file"), std::string::npos)
        << log[0];
    settings_read(g_app);
    EXPECT_EQ(g_settings, before);
    SDL_snprintf(g_app.data_dir, sizeof g_app.data_dir, "%s/", folder.c_str());
    EXPECT_FALSE(std::ifstream(folder + "/missing/settings.txt").good());
}

TEST_F(SettingsFile, AFailedWriteKeepsTheEarlierFileAndSaysSo) {
    const std::string earlier = "volume 3\nundo 0\n";
    // Static so that the lambdas can use it without a capture; a lambda with a capture would not
    // convert to the plain function pointers in the table. It carries the old limit from block to
    // unblock.
    static rlimit had{};
    const struct {
        const char* name;
        const char* reason; // in the log line
        void (*block)(const std::string& target);
        void (*unblock)(const std::string& target);
        const char* left; // the folder's names afterwards: no temporary file among them
    } cases[] = {
        // A disk that fills up mid-write, as a file size limit on this process.
        {"the disk is full", "File too large",
         [](const std::string&) {
             // The default action of this signal ends the process, which would take the whole test
             // program down.
             signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
             getrlimit(RLIMIT_FSIZE, &had);
             // Eight bytes hold just the first line, "sound 0\n", so the full text cannot fit.
             // Only the soft limit is lowered; with the hard one unchanged, the process may raise
             // it again afterwards.
             const rlimit small = {8, had.rlim_max};
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [](const std::string&) {
             setrlimit(RLIMIT_FSIZE, &had);
             signal(SIGXFSZ, SIG_DFL);
         },
         "settings.txt "},
        {"the file's name holds a folder with files", "Is a directory",
         [](const std::string& t) {
             // The earlier file gives way to a folder of the same name. The file inside keeps that
             // folder from being removed as an empty one, and shows afterwards that it was left
             // alone.
             std::filesystem::remove(t);
             std::filesystem::create_directory(t);
             std::ofstream(t + "/keep") << "x";
         },
         [](const std::string& t) { std::filesystem::remove_all(t); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path(), std::ios::binary) << earlier;
        c.block(path());
        g_settings = {0, 9, 1, 0, 4, 1, 1, 3, 0, 0, 1, 0};
        const auto log = write_logged();
        // Looked at before unblock, which in the second case deletes the folder. What has to
        // survive is the old text where a regular file stands, otherwise the file inside the
        // folder.
        const bool kept = std::filesystem::is_regular_file(path())
                              ? file_text() == earlier
                              : std::filesystem::exists(path() + "/keep");
        // Runs before the assertions: the size limit holds for the whole process, and an ASSERT
        // that returned early would leave it in force.
        c.unblock(path());
        EXPECT_TRUE(kept);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind("cannot write " + path() + ": ", 0), 0u) << log[0];
        EXPECT_NE(log[0].find(c.reason), std::string::npos) << log[0];
        EXPECT_EQ(folder_names(), c.left);
    }

    // With nothing in the way the same write goes through, and leaves no temporary file.
    EXPECT_TRUE(write_logged().empty());
    // The 9 is still in g_settings from the last case, whose clean-up removed the target, so this
    // write creates the file anew.
    EXPECT_NE(file_text().find("volume 9\n"), std::string::npos);
    EXPECT_EQ(folder_names(), "settings.txt ");
}

TEST_F(SettingsFile, FullScreenKeyFlipsAppliesAndWrites) {
    // Also guards the order of tests: a window left in g_app by another test would be switched for
    // real.
    ASSERT_EQ(g_app.window, nullptr); // no window: only the setting and the file change
    settings_toggle_fullscreen(g_app);
    EXPECT_EQ(g_settings.fullscreen, 1);
    EXPECT_NE(file_text().find("fullscreen 1\n"), std::string::npos);
    settings_toggle_fullscreen(g_app);
    EXPECT_EQ(g_settings.fullscreen, 0);
    EXPECT_NE(file_text().find("fullscreen 0\n"), std::string::npos);
}

TEST(SettingsApply, FullScreenOnlyForAShownWindow) {
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("settings", 640, 360, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // Only lent to g_app; this test still owns the window and destroys it.
    g_app.window = window;
    g_settings = SETTINGS_DEFAULTS;
    g_settings.fullscreen = 1;
    settings_apply(g_app);
    // Window changes may be carried out later by the system, so the flags are read only after
    // waiting for pending ones.
    SDL_SyncWindow(window);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);

    // Shown, the same settings do cover the screen, and 0 brings the window back.
    SDL_ShowWindow(window);
    settings_apply(g_app);
    SDL_SyncWindow(window);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    g_settings.fullscreen = 0;
    settings_apply(g_app);
    SDL_SyncWindow(window);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    // Cleared before the window is destroyed, so that g_app does not keep a dangling pointer for
    // later tests.
    g_app.window = nullptr;
    g_settings = SETTINGS_DEFAULTS;
    SDL_DestroyWindow(window);
    SDL_Quit();
}

} // namespace
