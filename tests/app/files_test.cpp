// Paths in the data folder, time stamps and the choice of the asset folder.

#include "app/app.h"
#include "headless.h"

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(DataFile, JoinsTheFolderAndTheName) {
    auto app = std::make_unique<App>();
    char out[64];
    data_file(*app, "settings.txt", out, sizeof(out));
    EXPECT_STREQ(out, "settings.txt"); // no data folder: a bare name

    std::snprintf(app->data_dir, sizeof(app->data_dir), "/tmp/pellani data/");
    data_file(*app, "save-Evening.json", out, sizeof(out));
    EXPECT_STREQ(out, "/tmp/pellani data/save-Evening.json");

    char small[10];
    data_file(*app, "autosave.json", small, sizeof(small));
    EXPECT_STREQ(small, "/tmp/pell"); // cut, and still terminated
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

std::vector<std::string> g_log;
void capture_log(void*, int, SDL_LogPriority, const char* message) {
    g_log.push_back(message);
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

} // namespace
