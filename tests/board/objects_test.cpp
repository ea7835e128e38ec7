// The artwork store read from a small fixture folder, and pieces, dice and boards drawn from
// pictures and from their stand-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "board/board.h"
#include "board/canvas.h"
#include "harness/temp_dir.h"
#include "rules/rules.h"

namespace fs = std::filesystem;

namespace {
constexpr Rgba TABLE = 0xFF221616;

std::vector<std::string> log_lines;

void keep_line(void*, int, SDL_LogPriority, const char* message) {
    log_lines.emplace_back(message);
}

// Writes a w x h PNG of one colour (0xAABBGGRR) at root/assets/folder/name.png.
void write_png(const fs::path& root, const char* folder, const char* name, int w, int h,
               Rgba colour) {
    const fs::path dir = root / "assets" / folder;
    fs::create_directories(dir);
    SDL_Surface* s = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillSurfaceRect(s, nullptr,
                        SDL_MapSurfaceRGBA(s, rgba_red(colour), rgba_green(colour),
                                           rgba_blue(colour), rgba_alpha(colour)));
    ASSERT_TRUE(IMG_SavePNG(s, (dir / (std::string(name) + ".png")).string().c_str()));
    SDL_DestroySurface(s);
}

class Objects : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        canvas = new TestCanvas;
        ASSERT_TRUE(canvas->open()) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        canvas->close();
        delete canvas;
        SDL_Quit();
    }
    void SetUp() override {
        app = std::make_unique<App>();
        std::memset(app.get(), 0, sizeof(App));
        app->renderer = canvas->renderer;
        // A folder of its own: other build folders may run this same test at the same time.
        root = fs::temp_directory_path() /
               ("pellani-objects-" + std::to_string(std::random_device{}()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "assets");
        free_piece_art();
        free_board_art();
        canvas->clear(TABLE);
    }
    void TearDown() override {
        free_piece_art();
        free_board_art();
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        fs::remove_all(root);
    }
    void capture_log() {
        log_lines.clear();
        SDL_SetLogOutputFunction(keep_line, nullptr);
    }
    Rgba at(float x, float y) {
        canvas->read();
        return canvas->at(x, y);
    }

    static TestCanvas* canvas;
    std::unique_ptr<App> app;
    fs::path root;
};
TestCanvas* Objects::canvas = nullptr;

TEST_F(Objects, EveryMissingPictureCostsOneLineAndAStandIn) {
    write_png(root, "pieces", "light_1", 64, 64, 0xFF00FF00);
    capture_log();
    load_piece_art(canvas->renderer, root.string().c_str());
    load_board_art(canvas->renderer, root.string().c_str());
    // Eleven pieces and dice, six boards and the table are missing.
    ASSERT_EQ(log_lines.size(), 18u);
    const std::string first = log_lines[0];
    EXPECT_EQ(first.rfind("cannot load ", 0), 0u) << first;
    EXPECT_NE(first.find("/assets/pieces/dark_1.png: "), std::string::npos) << first;
    EXPECT_NE(first.find(" (drawing a stand-in)"), std::string::npos) << first;
    // In loading order: look by look, light before dark, then the dice; boards, then table.
    const char* order[] = {"dark_1",       "light_2",     "dark_2",        "light_3",
                           "dark_3",       "light_4",     "dark_4",        "die_down_1",
                           "die_down_2",   "die_up_1",    "die_up_2",      "boards/royal.png",
                           "royal_small",  "masters.png", "masters_small", "twenty.png",
                           "twenty_small", "table"};
    for (size_t i = 0; i < log_lines.size(); i++)
        EXPECT_NE(log_lines[i].find(order[i]), std::string::npos) << log_lines[i];

    EXPECT_NE(piece_texture(SIDE_LIGHT, 0), nullptr);
    EXPECT_EQ(piece_texture(SIDE_LIGHT, 4), piece_texture(SIDE_LIGHT, 0)); // bad looks: look 0
    EXPECT_EQ(piece_texture(SIDE_LIGHT, -2), piece_texture(SIDE_LIGHT, 0));
    EXPECT_EQ(piece_texture(SIDE_LIGHT, 1), nullptr);
    EXPECT_EQ(piece_texture(SIDE_DARK, 0), nullptr);
    SDL_ScaleMode mode = SDL_SCALEMODE_NEAREST;
    ASSERT_TRUE(SDL_GetTextureScaleMode(piece_texture(SIDE_LIGHT, 0), &mode));
    EXPECT_EQ(mode, SDL_SCALEMODE_LINEAR);

    // The picture for light's Shell look, the painted piece for every other look.
    draw_piece(canvas->renderer, SIDE_LIGHT, 0, 200, 200, 100, 0, 255);
    draw_piece(canvas->renderer, SIDE_LIGHT, 7, 400, 200, 100, 0, 255);
    draw_piece(canvas->renderer, SIDE_LIGHT, 1, 600, 200, 100, 0, 255);
    draw_piece(canvas->renderer, SIDE_DARK, 0, 800, 200, 100, 0, 255);
    canvas->read();
    EXPECT_TRUE(near_colour(canvas->at(200, 200), 0xFF00FF00));
    EXPECT_TRUE(near_colour(canvas->at(400, 200), 0xFF00FF00));
    EXPECT_TRUE(near_colour(canvas->at(600, 200), PIECE_SETS[SIDE_LIGHT].look_colours[1]));
    EXPECT_TRUE(near_colour(canvas->at(800, 200), PIECE_SETS[SIDE_DARK].look_colours[0]));

    // Freeing twice, or freeing empty slots, is harmless.
    free_piece_art();
    free_piece_art();
    EXPECT_EQ(piece_texture(SIDE_LIGHT, 0), nullptr);
}

// A picture path too long for its buffer is not opened cut: here the cut one names a real
// picture, which must not stand in for the piece. Queued or loaded alone, the file fails
// (the stand-in is drawn) with a line naming the limit.
TEST_F(Objects, APicturePathThatDoesNotFitIsNotOpenedCut) {
    TempDir dir;
    const std::string kept = "/assets/pieces/light_1.pn"; // of ".../light_1.png"
    const size_t path_bytes = 1099;                       // the longest picture path kept
    const std::string long_root = dir.long_path(path_bytes - kept.size());
    write_png(long_root, "pieces", "light_1", 64, 64, 0xFF00FF00);
    fs::rename(long_root + kept + "g", long_root + kept);
    ASSERT_EQ((long_root + kept).size(), path_bytes);

    capture_log();
    load_piece_art(canvas->renderer, long_root.c_str());
    EXPECT_EQ(piece_texture(SIDE_LIGHT, 0), nullptr);
    EXPECT_EQ(load_image(canvas->renderer, long_root.c_str(), "pieces", "light_1"), nullptr);
    int too_long = 0;
    for (const std::string& line : log_lines)
        too_long += line.find("pieces/light_1.png: its path is longer than 1099 bytes") !=
                    std::string::npos;
    EXPECT_EQ(too_long, 2);
}

// As the game starts: every file decoded on threads of the store's own, each picture made
// when first asked for, a missing one logged once then; begun again from another folder while
// the first is still decoding, the second's pictures are the ones drawn, through kept copies.
TEST_F(Objects, PicturesBegunAtStartUpAreMadeWhenFirstAskedFor) {
    const fs::path second = root / "second";
    write_png(root, "boards", "royal", 2000, 1000, 0xFF0000FF); // larger than drawn: a copy
    write_png(second, "boards", "royal", 2000, 1000, 0xFFFF0000);
    write_png(second, "boards", "table", 32, 18, 0xFF00FF00);
    write_png(second, "pieces", "dark_2", 64, 64, 0xFF00FF00);
    capture_log();
    art_begin(root.string().c_str());
    art_begin(second.string().c_str());
    art_attach(canvas->renderer);
    EXPECT_TRUE(log_lines.empty()); // nothing made yet

    ASSERT_NE(board_texture(VARIANT_ROYAL), nullptr);
    ASSERT_NE(table_texture(), nullptr);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    ASSERT_TRUE(SDL_GetTextureBlendMode(table_texture(), &blend));
    EXPECT_EQ(blend, SDL_BLENDMODE_NONE);
    EXPECT_NE(piece_texture(SIDE_DARK, 1), nullptr);
    EXPECT_EQ(board_texture(VARIANT_MASTERS), nullptr);
    EXPECT_EQ(board_texture(VARIANT_MASTERS), nullptr);
    ASSERT_EQ(log_lines.size(), 1u);
    EXPECT_NE(log_lines[0].find("second/assets/boards/masters.png"), std::string::npos);

    const BoardLayout play = {30, 540, 1500, VARIANT_ROYAL};
    for (int frame = 0; frame < 2; frame++) { // made, then drawn from the kept copy
        canvas->clear(TABLE);
        draw_board(app->renderer, &play);
        canvas->read();
        EXPECT_TRUE(near_colour(canvas->at(700, 540), 0xFFFF0000)) << frame;
    }
}

TEST_F(Objects, BoardPicturesKeepTheirAspectOnTheCentreLine) {
    write_png(root, "boards", "royal", 200, 100, 0xFF0000FF); // twice as wide as high
    write_png(root, "boards", "twenty_small", 400, 100, 0xFFFF0000);
    write_png(root, "boards", "table", 32, 18, 0xFF00FF00);
    capture_log();
    load_board_art(canvas->renderer, root.string().c_str());
    EXPECT_EQ(log_lines.size(), 4u); // masters, masters_small, royal_small, twenty

    draw_background(app->renderer);
    EXPECT_TRUE(near_colour(at(5, 5), 0xFF00FF00));
    EXPECT_TRUE(near_colour(at(1915, 1075), 0xFF00FF00));

    // 1500 wide and 750 high, its top at 540 - 375 = 165.
    canvas->clear(TABLE);
    const BoardLayout play = {30, 540, 1500, VARIANT_ROYAL};
    draw_board(app->renderer, &play);
    canvas->read();
    EXPECT_TRUE(near_colour(canvas->at(31, 166), 0xFF0000FF));
    EXPECT_TRUE(near_colour(canvas->at(1528, 913), 0xFF0000FF));
    EXPECT_FALSE(near_colour(canvas->at(500, 163), 0xFF0000FF));
    EXPECT_FALSE(near_colour(canvas->at(500, 916), 0xFF0000FF));
    // The shadow falls 8 right and 12 down: darker than the table there, untouched far off.
    EXPECT_LT(rgba_blue(canvas->at(1534, 920)), rgba_blue(TABLE));
    EXPECT_TRUE(near_colour(canvas->at(20, 150), TABLE, 0));

    // Without its picture masters is painted 0.39 of the width high.
    canvas->clear(TABLE);
    const BoardLayout masters = {30, 540, 1500, VARIANT_MASTERS};
    draw_board(app->renderer, &masters);
    canvas->read();
    const float half = 0.39f * 1500 / 2;
    EXPECT_TRUE(near_colour(canvas->at(800, 540 - half + 2), 0xFF1E2C46));
    EXPECT_FALSE(near_colour(canvas->at(800, 540 - half - 3), 0xFF1E2C46));

    // Previews: the small picture from its top-left corner, or the stand-in of that height.
    canvas->clear(TABLE);
    draw_board_preview(app->renderer, VARIANT_TWENTY, 100, 100, 380); // 4:1, 95 high
    draw_board_preview(app->renderer, VARIANT_ROYAL, 600, 100, 380);  // stand-in, 148.2 high
    canvas->read();
    EXPECT_TRUE(near_colour(canvas->at(101, 101), 0xFFFF0000));
    EXPECT_TRUE(near_colour(canvas->at(478, 194), 0xFFFF0000));
    EXPECT_TRUE(near_colour(canvas->at(300, 197), TABLE, 0));
    EXPECT_TRUE(near_colour(canvas->at(790, 102), 0xFF1E2C46));
    EXPECT_TRUE(near_colour(canvas->at(790, 246), 0xFF1E2C46));
    EXPECT_TRUE(near_colour(canvas->at(790, 250), TABLE, 0));
    const BoardLayout small = {600, 100 + 0.39f * 380 / 2, 380, VARIANT_ROYAL};
    const BoardPoint rosette = square_point(&small, SIDE_LIGHT, 4);
    EXPECT_TRUE(near_colour(canvas->at(rosette.x, rosette.y), 0xFF2832B4));
}

TEST_F(Objects, PieceShadowRimAndLift) {
    // A piece at alpha 130 over white: shadow discs of alpha 26 each, rim of alpha 71.
    canvas->clear(0xFFFFFFFF);
    draw_piece(canvas->renderer, SIDE_DARK, 0, 300, 300, 100, 0, 130);
    canvas->read();
    // Outside the piece and its rim but inside the smallest shadow disc (three layers).
    const int three = 255 * (255 - 26) / 255 * (255 - 26) / 255 * (255 - 26) / 255;
    const Rgba shadow3 = canvas->at(300 + 5 + 47, 300 + 5);
    EXPECT_NEAR(rgba_red(shadow3), three, 4) << std::hex << shadow3;
    // One shadow layer only, between radii 0.50 and 0.52 from the shadow's centre.
    const Rgba shadow1 = canvas->at(300 + 5 + 51, 300 + 5);
    EXPECT_NEAR(rgba_red(shadow1), 255 * (255 - 26) / 255, 4);

    // Lift 40 at size 100: 110 across, 20 higher; the shadow moves 25 right and down.
    canvas->clear(TABLE);
    draw_piece(canvas->renderer, SIDE_LIGHT, 2, 600, 600, 100, 40, 255);
    canvas->read();
    const Rgba face = PIECE_SETS[SIDE_LIGHT].look_colours[2];
    EXPECT_TRUE(near_colour(canvas->at(600, 580), face));
    EXPECT_TRUE(near_colour(canvas->at(600, 580 - 49), face));       // 0.46 * 110 = 50.6
    EXPECT_FALSE(near_colour(canvas->at(600, 580 - 53), face));      // the dark edge
    EXPECT_TRUE(near_colour(canvas->at(600, 580 - 58), TABLE, 0));   // beyond the rim, 56.65
    EXPECT_LT(rgba_red(canvas->at(625 + 45, 625)), rgba_red(TABLE)); // shadow at 25, 25
    EXPECT_TRUE(near_colour(canvas->at(625 + 45, 575), TABLE, 0));
}

TEST_F(Objects, StandInDiceShowTheTipOnlyWhenUp) {
    canvas->clear(TABLE);
    draw_die(canvas->renderer, false, 0, 300, 300, 100, 30);
    draw_die(canvas->renderer, true, 1, 500, 300, 100, 30);
    canvas->read();
    EXPECT_TRUE(near_colour(canvas->at(300, 300), 0xFFACD0E0));
    EXPECT_TRUE(near_colour(canvas->at(500, 300), 0xFF963C28));
    EXPECT_TRUE(near_colour(canvas->at(500 + 20, 300), 0xFFACD0E0)); // the dot is 14 wide
    canvas->save("dice-stand-ins.png");
}

TEST_F(Objects, DiePicturesPickedByTipAndLowBitAndRotated) {
    write_png(root, "pieces", "die_down_1", 100, 50, 0xFF0000FF);
    write_png(root, "pieces", "die_up_2", 100, 100, 0xFF00FF00);
    capture_log();
    load_piece_art(canvas->renderer, root.string().c_str());
    canvas->clear(TABLE);
    draw_die(canvas->renderer, false, 2, 300, 300, 100, 0); // even: the first drawing
    draw_die(canvas->renderer, true, 3, 600, 300, 100, 45); // odd: the second
    draw_die(canvas->renderer, true, 0, 900, 300, 100, 0);  // up 1 is missing: stand-in
    canvas->read();
    EXPECT_TRUE(near_colour(canvas->at(300, 300), 0xFF0000FF));
    EXPECT_TRUE(near_colour(canvas->at(300, 277), 0xFF0000FF)); // 50 high: 275 to 325
    EXPECT_FALSE(near_colour(canvas->at(300, 272), 0xFF0000FF));
    // Turned by 45 degrees a 100 square reaches 70 from its centre along the axes.
    EXPECT_TRUE(near_colour(canvas->at(600, 300 - 65), 0xFF00FF00));
    EXPECT_FALSE(near_colour(canvas->at(600 - 48, 300 - 48), 0xFF00FF00));
    EXPECT_TRUE(near_colour(canvas->at(900, 300), 0xFF963C28));
}
} // namespace

namespace {
// Every look at the board's and the rows' sizes, the dice, and the small boards, with the
// built artwork and with the stand-ins, saved for a person to look at.
TEST_F(Objects, GalleryOfPiecesDiceAndPreviews) {
    const std::string built = test_asset_root();
    for (int pass = 0; pass < 2; pass++) {
        const bool artwork = pass == 1;
        if (artwork && built.empty()) GTEST_SKIP() << "no built artwork (PELLANI_TEST_ASSETS)";
        if (artwork) {
            load_piece_art(canvas->renderer, built.c_str());
            load_board_art(canvas->renderer, built.c_str());
        }
        canvas->clear(TABLE);
        draw_background(app->renderer);
        for (int side = 0; side < 2; side++) {
            for (int look = 0; look < LOOK_COUNT; look++) {
                const float x = 120 + 200 * float(look + 4 * side);
                draw_piece(canvas->renderer, side, look, x, 140, 134.4f, 0, 255);
                draw_piece(canvas->renderer, side, look, x, 290, 64, 0, 255);
                draw_piece(canvas->renderer, side, look, x, 420, 100, 40, 255);   // lifted
                draw_piece(canvas->renderer, side, look, x, 560, 134.4f, 0, 130); // ghost
            }
        }
        for (int i = 0; i < 4; i++) {
            draw_die(canvas->renderer, i >= 2, i & 1, 160 + 150 * float(i), 720, 110, 0);
            draw_die(canvas->renderer, i >= 2, i & 1, 160 + 150 * float(i), 880, 110, 25);
        }
        for (int v = 0; v < VARIANT_COUNT; v++) {
            draw_board_preview(app->renderer, v, 780 + 380 * float(v), 660, 360);
            draw_board_preview(app->renderer, v, 780 + 380 * float(v), 900, 92);
        }
        canvas->read();
        canvas->save(artwork ? "gallery-art.png" : "gallery-stand-ins.png");
        // Every piece was drawn, whichever way.
        for (int i = 0; i < 8; i++)
            EXPECT_FALSE(near_colour(canvas->at(120 + 200 * float(i), 140), TABLE, 10)) << i;
        free_piece_art();
        free_board_art();
    }
}
} // namespace
