// The real program in a screenshot run: a hidden window, a PNG of the final frame, exit
// codes. Every run gets its own data folder and a private home, so no player's files or
// folders are touched.

#include "program.h"

#include <algorithm>
#include <vector>

namespace {

TEST(ScreenshotRun, WritesTheWholeCanvasAsPng) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "saves");
    for (const char* screen : {"title", "settings"}) {
        SCOPED_TRACE(screen);
        const std::string png = dir.str() + "/" + screen + ".png";
        const RunResult run = run_pellani(dir, std::string("--shot '") + png + "' --screen " +
                                                   screen + " --saves '" + dir.str() + "/saves'");
        ASSERT_EQ(run.exit_code, 0) << run.log;

        SDL_Surface* picture = IMG_Load(png.c_str());
        ASSERT_NE(picture, nullptr) << SDL_GetError();
        EXPECT_EQ(picture->w, 1920);
        EXPECT_EQ(picture->h, 1080);
        // The table fills the canvas to its edges: no black letterbox bars. Without the
        // table picture it is the plain table colour.
        const bool table_picture =
            std::filesystem::exists(std::string(PELLANI_ASSETS) + "/boards/table.png");
        for (const auto& [x, y] : {std::pair{0, 0}, {1919, 0}, {0, 1079}, {1919, 1079}}) {
            const uint32_t p = pixel(picture, x, y);
            if (table_picture)
                EXPECT_NE(p & 0xFFFFFF, 0u) << x << "," << y;
            else
                EXPECT_EQ(p, 0xFF221616u) << x << "," << y;
        }
        SDL_DestroySurface(picture);
    }
    // Nothing changed a setting, so the run wrote no settings file.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "saves" / "settings.txt"));
}

TEST(ScreenshotRun, UnwritablePathFailsWithALogLine) {
    TempDir dir;
    const std::string png = dir.str() + "/no/such/folder/out.png";
    const RunResult run =
        run_pellani(dir, "--shot '" + png + "' --screen rules --saves '" + dir.str() + "'");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.log.find("cannot write " + png + ": "), std::string::npos) << run.log;
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(StartUp, SdlOrWindowThatCannotStartExitsWithOne) {
    const struct {
        const char* drivers;
        const char* logged;
    } cases[] = {
        {"SDL_VIDEODRIVER=no-such-video", "SDL_Init: "},
        {"SDL_RENDER_DRIVER=no-such-renderer", "cannot open the window: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drivers);
        TempDir dir;
        const std::string png = dir.str() + "/out.png";
        // A screenshot run, so that a window which did open could never wait for a person.
        const RunResult run =
            run_pellani(dir, "--shot '" + png + "' --saves '" + dir.str() + "'", c.drivers);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

// Every file and folder under root, as paths from it, sorted.
std::vector<std::string> everything_under(const std::filesystem::path& root) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        names.push_back(std::filesystem::relative(e.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A --saves folder too long to keep with its separator: cut, its files would land in the
// folder above under joined names. The run is refused with one line naming the limit,
// before anything is made or written, though this run would autosave its position. One
// byte shorter, the run goes ahead and writes only inside that folder.
TEST(StartUp, ASavesFolderThatDoesNotFitIsRefusedWithNothingWritten) {
    const size_t longest = PATH_BYTES - 2;
    const std::string position = " --light 13 --dark 9 --first 0 --rolls 2";
    {
        TempDir dir;
        const std::string saves = dir.long_path(longest + 1), png = dir.file("out.png");
        const RunResult run =
            run_pellani(dir, "--shot '" + png + "' --saves '" + saves + "'" + position);
        EXPECT_EQ(run.exit_code, 2) << run.log;
        EXPECT_EQ(run.log, "pellani: the --saves folder must be at most " +
                               std::to_string(longest) + " bytes long\n");
        EXPECT_EQ(everything_under(dir.path), std::vector<std::string>{"log.txt"});
    }
    {
        TempDir dir;
        const std::string saves = dir.long_path(longest), png = dir.file("out.png");
        const RunResult run =
            run_pellani(dir, "--shot '" + png + "' --saves '" + saves + "'" + position);
        EXPECT_EQ(run.exit_code, 0) << run.log;
        EXPECT_TRUE(std::filesystem::is_directory(saves));
        const std::string inside = std::filesystem::relative(saves, dir.path).string();
        for (const std::string& name : everything_under(dir.path)) {
            const bool allowed = name == "log.txt" || name == "out.png" || name == inside ||
                                 inside.rfind(name + "/", 0) == 0 || // a folder on the way
                                 name.rfind(inside + "/", 0) == 0;   // inside it
            EXPECT_TRUE(allowed) << name;
        }
    }
}

} // namespace
