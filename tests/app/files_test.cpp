// Paths in the data folder, time stamps and the choice of the asset folder.

#include "app/app.h"
#include "headless.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;
void capture_log(void*, int, SDL_LogPriority, const char* message) {
    g_log.push_back(message);
}

// A path that does not fit is never handed on cut: cut, it names another file, here one
// in the folder above. It is refused, empty, with a line in the log.
TEST(DataFile, JoinsTheFolderAndTheNameOrRefusesWhatDoesNotFit) {
    auto app = std::make_unique<App>();
    const struct {
        const char* data_dir;
        const char* name;
        int size;
        const char* out; // null: refused
    } cases[] = {
        {"", "settings.txt", 64, "settings.txt"}, // no data folder: a bare name
        {"/tmp/pellani data/", "save-Evening.json", 64, "/tmp/pellani data/save-Evening.json"},
        {"/tmp/d/", "autosave.json", 21, "/tmp/d/autosave.json"}, // just fits
        {"/tmp/d/", "autosave.json", 20, nullptr},
        {"/tmp/pellani data/", "autosave.json", 10, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data_dir) + c.name + " in " + std::to_string(c.size));
        std::snprintf(app->data_dir, sizeof(app->data_dir), "%s", c.data_dir);
        char out[64];
        std::memset(out, 'x', sizeof(out));
        g_log.clear();
        SDL_SetLogOutputFunction(capture_log, nullptr);
        const bool fit = data_file(*app, c.name, out, c.size);
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        EXPECT_EQ(fit, c.out != nullptr);
        EXPECT_STREQ(out, c.out ? c.out : "");
        ASSERT_EQ(g_log.size(), c.out ? 0u : 1u);
        if (!c.out) {
            EXPECT_NE(g_log[0].find(std::string(c.name) + " in the data folder"), std::string::npos)
                << g_log[0];
            EXPECT_NE(g_log[0].find(std::to_string(c.size - 1) + " bytes"), std::string::npos)
                << g_log[0];
        }
    }
}

bool digits_at(const std::string& s, std::initializer_list<int> positions) {
    for (int i : positions)
        if (!std::isdigit(static_cast<unsigned char>(s[size_t(i)]))) return false;
    return true;
}

TEST(TimeStamp, CompactAndReadableForms) {
    char compact[32], readable[32];
    time_stamp(compact, 1);
    time_stamp(readable, 0);
    const std::string c = compact, r = readable;
    ASSERT_EQ(c.size(), 15u) << c; // YYYYMMDD-hhmmss
    EXPECT_TRUE(digits_at(c, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})) << c;
    EXPECT_EQ(c[8], '-');
    ASSERT_EQ(r.size(), 16u) << r; // YYYY-MM-DD hh:mm
    EXPECT_TRUE(digits_at(r, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15})) << r;
    EXPECT_EQ(r[4], '-');
    EXPECT_EQ(r[7], '-');
    EXPECT_EQ(r[10], ' ');
    EXPECT_EQ(r[13], ':');
    EXPECT_GE(std::stoi(c.substr(0, 4)), 2024);
    const int month = std::stoi(c.substr(4, 2)), day = std::stoi(c.substr(6, 2));
    EXPECT_TRUE(month >= 1 && month <= 12) << c;
    EXPECT_TRUE(day >= 1 && day <= 31) << c;
    // Both read the same clock: the readable one is the compact one without seconds
    // (unless the minute turned between the two calls).
    const std::string same = c.substr(0, 4) + "-" + c.substr(4, 2) + "-" + c.substr(6, 2) + " " +
                             c.substr(9, 2) + ":" + c.substr(11, 2);
    if (c.substr(13, 2) != "59") {
        EXPECT_EQ(r, same);
    }
}

TEST(AssetRoot, BesideTheProgramOrTheBuiltInFallback) {
    TempDir with_assets, without_assets;
    std::filesystem::create_directories(with_assets.path / "assets" / "fonts");
    std::ofstream(with_assets.path / "assets" / "fonts" / "Nunito-Bold.ttf") << "font";
    std::filesystem::create_directories(without_assets.path / "assets" / "sfx");

    char out[PATH_BYTES];
    const std::string base = with_assets.str() + "/"; // base paths end in a separator
    choose_asset_root(base.c_str(), "/fallback", out, sizeof(out));
    EXPECT_EQ(std::string(out), with_assets.str());

    const std::string bare = without_assets.str() + "/";
    choose_asset_root(bare.c_str(), "/fallback", out, sizeof(out));
    EXPECT_STREQ(out, "/fallback");

    choose_asset_root(nullptr, "/fallback", out, sizeof(out));
    EXPECT_STREQ(out, "/fallback");
    choose_asset_root("", "/fallback", out, sizeof(out));
    EXPECT_STREQ(out, "/fallback");

    // The installed program's fallback counts from its own folder, wherever it was installed.
    choose_asset_root(bare.c_str(), "../share/pellani", out, sizeof(out));
    EXPECT_EQ(std::string(out), without_assets.str() + "/../share/pellani");
    choose_asset_root(base.c_str(), "../share/pellani", out, sizeof(out));
    EXPECT_EQ(std::string(out), with_assets.str()); // assets beside the program still win
}

// A program folder too long for the asset root is refused, never cut: cut, it would name
// another folder. An absolute fallback does not depend on it.
TEST(AssetRoot, AFolderThatDoesNotFitIsRefused) {
    // "/" + n letters + tail, built by appending (an operator+ chain trips a false warning).
    auto folder = [](size_t n, char letter, const char* tail) {
        return std::string("/").append(n, letter).append(tail);
    };
    const std::string fits = folder(PATH_BYTES - 2, 'f', "/"); // 899 bytes as the root
    const std::string too_long = folder(PATH_BYTES - 1, 'f', "/");
    const struct {
        std::string base;
        const char* fallback;
        bool ok;
        std::string out;
    } cases[] = {
        {fits, "/fallback", true, "/fallback"},
        {too_long, "/fallback", true, "/fallback"},
        {fits, "../share/pellani", false, ""},
        {folder(PATH_BYTES - 19, 'p', "/"), "../share/pellani", true, // just fits
         folder(PATH_BYTES - 19, 'p', "/../share/pellani")},
        {too_long, "../share/pellani", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.base.size()) + " bytes, " + c.fallback);
        char out[PATH_BYTES];
        std::memset(out, 'x', sizeof(out));
        EXPECT_EQ(choose_asset_root(c.base.c_str(), c.fallback, out, sizeof(out)), c.ok);
        EXPECT_EQ(std::string(out), c.out);
    }
    const std::string long_fallback = folder(PATH_BYTES - 1, 'f', "");
    char out[PATH_BYTES];
    EXPECT_FALSE(choose_asset_root(nullptr, long_fallback.c_str(), out, sizeof(out)));
    EXPECT_STREQ(out, "");
}

// --saves: a folder that is not there yet is made, parents and all; an empty value is no
// value. The per-user folder is looked for under a temporary home.
TEST(DataDir, SavesFolderIsMadeAndAnEmptyOneIsNone) {
    TempDir home;
    SDL_Environment* env = SDL_GetEnvironment();
    const char* had = SDL_GetEnvironmentVariable(env, "XDG_DATA_HOME");
    const std::string saved = had ? had : "";
    ASSERT_TRUE(SDL_SetEnvironmentVariable(env, "XDG_DATA_HOME", home.str().c_str(), true));
    std::ofstream(home.path / "plain-file") << "x";
    const std::string pref = home.str() + "/Pellani/Pellani/";

    const struct {
        std::string saves; // "-" for no --saves at all
        std::string data_dir;
        bool logged;
    } cases[] = {
        {home.str() + "/deep/er/saves", home.str() + "/deep/er/saves/", false},
        {home.str() + "/deep/er/saves", home.str() + "/deep/er/saves/", false}, // there now
        {"", pref, false},
        {"-", pref, false},
        {home.str() + "/plain-file/saves", home.str() + "/plain-file/saves/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saves);
        auto app = std::make_unique<App>();
        g_log.clear();
        SDL_SetLogOutputFunction(capture_log, nullptr);
        choose_data_dir(*app, c.saves == "-" ? nullptr : c.saves.c_str());
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        EXPECT_EQ(std::string(app->data_dir), c.data_dir);
        EXPECT_TRUE(std::filesystem::is_directory(c.data_dir) != c.logged);
        EXPECT_EQ(g_log.size(), c.logged ? 1u : 0u);
        if (c.logged && !g_log.empty()) {
            EXPECT_EQ(g_log[0].rfind("cannot create " + c.saves + ": ", 0), 0u) << g_log[0];
        }
    }
    if (had)
        SDL_SetEnvironmentVariable(env, "XDG_DATA_HOME", saved.c_str(), true);
    else
        SDL_UnsetEnvironmentVariable(env, "XDG_DATA_HOME");
}

// A --saves folder too long to keep with its separator is refused before anything is made,
// the per-user folder included; one that just fits is used whole.
TEST(DataDir, ASavesFolderThatDoesNotFitIsRefusedAndNothingIsMade) {
    TempDir home;
    SDL_Environment* env = SDL_GetEnvironment();
    const char* had = SDL_GetEnvironmentVariable(env, "XDG_DATA_HOME");
    const std::string saved = had ? had : "";
    ASSERT_TRUE(SDL_SetEnvironmentVariable(env, "XDG_DATA_HOME", home.file("data").c_str(), true));

    const size_t longest = PATH_BYTES - 2; // and its separator and terminator
    const std::string too_long = home.long_path(longest + 1);
    auto app = std::make_unique<App>();
    EXPECT_FALSE(choose_data_dir(*app, too_long.c_str()));
    EXPECT_TRUE(std::filesystem::is_empty(home.path));

    const std::string fits = home.long_path(longest);
    ASSERT_EQ(fits.size(), longest);
    EXPECT_TRUE(choose_data_dir(*app, fits.c_str()));
    EXPECT_EQ(std::string(app->data_dir), fits + "/");
    EXPECT_TRUE(std::filesystem::is_directory(fits));
    EXPECT_FALSE(std::filesystem::exists(home.file("data")));

    if (had)
        SDL_SetEnvironmentVariable(env, "XDG_DATA_HOME", saved.c_str(), true);
    else
        SDL_UnsetEnvironmentVariable(env, "XDG_DATA_HOME");
}

} // namespace
