// The real program in a screenshot run: a hidden window, a PNG of the final frame, exit
// codes. Every run gets its own data folder and a private home, so no player's files or
// folders are touched.

#include "program.h"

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

} // namespace
