// The built artwork against the board layout and the rules: every picture is read back from
// the assets folder the build made and judged by its colours alone, the way a player's eye
// would, without knowing how it was drawn. Cells must sit where square_point puts them,
// the board's gaps must be plain body, rosettes must carry a coloured flower, and each kind of
// square must look like its own kind and unlike the others.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "rules/rules.h"

namespace {

struct Pixel {
    double r, g, b, a;
};

// A PNG from the built assets, as RGBA32; empty when the art was not built.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;

    bool load(const char* folder, const char* name) {
        const char* root = std::getenv("PELLANI_TEST_ASSETS");
        if (!root || !*root) return false;
        std::string path = std::string(root) + "/assets/" + folder + "/" + name + ".png";
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw) return false;
        SDL_Surface* s = SDL_ConvertSurface(raw, SDL_PIXELFORMAT_RGBA32);
        SDL_DestroySurface(raw);
        if (!s) return false;
        w = s->w;
        h = s->h;
        rgba.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; y++)
            memcpy(&rgba[size_t(y) * w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                   size_t(w) * 4);
        SDL_DestroySurface(s);
        return true;
    }
    Pixel at(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        return {double(p[0]), double(p[1]), double(p[2]), double(p[3])};
    }
};

double luma(Pixel p) {
    return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
}
double chroma(Pixel p) {
    return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
}
bool reddish(Pixel p) {
    return p.r > p.g + 60 && p.r > p.b + 60;
}
bool bluish(Pixel p) {
    return p.b > p.r + 50 && p.b > p.g + 30;
}

// Mean over a box centred on (cx, cy) with half-size `half`.
Pixel mean_box(const Picture& pic, double cx, double cy, double half) {
    Pixel sum{0, 0, 0, 0};
    int n = 0;
    for (int y = int(cy - half); y <= int(cy + half); y++)
        for (int x = int(cx - half); x <= int(cx + half); x++) {
            Pixel p = pic.at(x, y);
            sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
            n++;
        }
    return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

// Share of the pixels within radius r of (cx, cy) that pass a test.
template <class Test>
double share_in_disc(const Picture& pic, double cx, double cy, double r, Test test) {
    int hit = 0, n = 0;
    for (int y = int(cy - r); y <= int(cy + r); y++)
        for (int x = int(cx - r); x <= int(cx + r); x++) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
            n++;
            if (test(pic.at(x, y))) hit++;
        }
    return n ? double(hit) / n : 0;
}

enum Kind { PRIVATE, SHARED, ROSETTE, KINDS };
const char* const KIND_NAMES[KINDS] = {"private", "shared", "rosette"};

struct Cell {
    int column, row;
    Kind kind;
    BoardPoint centre;
};

// The board's squares as the rules and the layout give them, in picture pixels: the picture
// drawn at its own width with its centre line halfway down.
std::vector<Cell> board_cells(int variant, const Picture& pic) {
    const BoardLayout layout{0, pic.h / 2.0f, float(pic.w), variant};
    std::vector<Cell> cells;
    for (int side = 0; side < 2; side++)
        for (int s = 1; s <= VARIANTS[variant].path_length; s++) {
            BoardCell bc = path_cell(variant, side, s);
            Kind kind = is_rosette(variant, s)         ? ROSETTE
                        : rival_square(variant, s) > 0 ? SHARED
                                                       : PRIVATE;
            bool seen = false;
            for (const Cell& c : cells) seen = seen || (c.column == bc.column && c.row == bc.row);
            if (!seen) cells.push_back({bc.column, bc.row, kind, square_point(&layout, side, s)});
        }
    return cells;
}

// Where the tile under a cell really lies: from points near its corners (light whatever
// the motif) walk outwards along lines clear of any motif until the dark bed between tiles.
BoardPoint tile_centre(const Picture& pic, BoardPoint c, float cell) {
    auto shell = [&](float x, float y) { return luma(pic.at(int(x), int(y))) > 70; };
    const float y = c.y + 0.38f * cell, x = c.x + 0.38f * cell, limit = 0.7f * cell;
    float left = c.x - 0.42f * cell, right = c.x + 0.42f * cell;
    float top = c.y - 0.42f * cell, bottom = c.y + 0.42f * cell;
    while (left > c.x - limit && shell(left - 1, y)) left--;
    while (right < c.x + limit && shell(right + 1, y)) right++;
    while (top > c.y - limit && shell(x, top - 1)) top--;
    while (bottom < c.y + limit && shell(x, bottom + 1)) bottom++;
    return {(left + right + 1) / 2.0f, (top + bottom + 1) / 2.0f};
}

// An 8 by 8 thumbnail of a cell, for comparing squares with each other.
std::vector<double> thumbnail(const Picture& pic, BoardPoint c, float cell) {
    std::vector<double> t;
    const float step = 0.92f * cell / 8;
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 8; i++) {
            Pixel p = mean_box(pic, c.x - 0.46f * cell + (i + 0.5f) * step,
                               c.y - 0.46f * cell + (j + 0.5f) * step, step / 2);
            t.insert(t.end(), {p.r, p.g, p.b});
        }
    return t;
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); i++) sum += std::fabs(a[i] - b[i]);
    return sum / a.size();
}

struct BoardCase {
    int variant;
    const char* name;
    int min_width, max_width;
};

const BoardCase BOARD_CASES[] = {
    {VARIANT_ROYAL, "royal", 3000, 8000},          {VARIANT_MASTERS, "masters", 3000, 8000},
    {VARIANT_TWENTY, "twenty", 3000, 8000},        {VARIANT_ROYAL, "royal_small", 600, 1000},
    {VARIANT_MASTERS, "masters_small", 600, 1000}, {VARIANT_TWENTY, "twenty_small", 600, 1000},
};

void PrintTo(const BoardCase& c, std::ostream* os) {
    *os << c.name;
}

class BoardArt : public testing::TestWithParam<BoardCase> {};

TEST_P(BoardArt, CellsGapsAndRosettesWhereTheLayoutPutsThem) {
    const BoardCase& bc = GetParam();
    Picture pic;
    if (!pic.load("boards", bc.name)) GTEST_SKIP() << "artwork not built";
    EXPECT_GE(pic.w, bc.min_width);
    EXPECT_LE(pic.w, bc.max_width);
    const BoardLayout layout{0, pic.h / 2.0f, float(pic.w), bc.variant};
    const float cell = cell_size(&layout);
    const int columns = VARIANTS[bc.variant].columns;
    // The whole grid and a margin of body fit inside the picture.
    EXPECT_GT(pic.h, 3 * cell);

    std::vector<Cell> cells = board_cells(bc.variant, pic);
    ASSERT_EQ(cells.size(), 20u);
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << bc.name << " column " << c.column << " row " << c.row
                                        << " (" << KIND_NAMES[c.kind] << ")");
        // A tile, centred on the layout's point to within a couple of pixels.
        BoardPoint t = tile_centre(pic, c.centre, cell);
        const float slack = 0.015f * cell + 1.5f;
        EXPECT_NEAR(t.x, c.centre.x, slack);
        EXPECT_NEAR(t.y, c.centre.y, slack);
        // Its corners are light shell whatever the motif.
        for (int dx = -1; dx <= 1; dx += 2)
            for (int dy = -1; dy <= 1; dy += 2)
                EXPECT_GT(luma(mean_box(pic, c.centre.x + dx * 0.38f * cell,
                                        c.centre.y + dy * 0.38f * cell, 0.03f * cell)),
                          150);
        // A rosette's heart is a coloured flower, red and blue; a plain square's is not.
        double coloured = share_in_disc(pic, c.centre.x, c.centre.y, 0.12 * cell,
                                        [](Pixel p) { return chroma(p) > 80; });
        if (c.kind == ROSETTE) {
            EXPECT_GT(coloured, 0.5);
            EXPECT_GT(share_in_disc(pic, c.centre.x, c.centre.y, 0.4 * cell, reddish), 0.08);
            EXPECT_GT(share_in_disc(pic, c.centre.x, c.centre.y, 0.4 * cell, bluish), 0.15);
        } else {
            EXPECT_LT(coloured, 0.25);
        }
    }

    // Every other place of the three rows is a gap of dark, warm body, not a square.
    int gaps = 0;
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < columns; col++) {
            bool used = false;
            for (const Cell& c : cells) used = used || (c.column == col && c.row == row);
            if (used) continue;
            gaps++;
            SCOPED_TRACE(testing::Message() << bc.name << " gap column " << col << " row " << row);
            float x = pic.w / 2.0f + (col + 0.5f - columns / 2.0f) * cell;
            float y = pic.h / 2.0f + (row - 1) * cell;
            Pixel body = mean_box(pic, x, y, 0.3f * cell);
            EXPECT_LT(luma(body), 100);
            EXPECT_GE(body.r, body.b);
            EXPECT_EQ(body.a, 255);
            EXPECT_LT(share_in_disc(pic, x, y, 0.3 * cell, [](Pixel p) { return luma(p) > 150; }),
                      0.02);
        }
    EXPECT_EQ(gaps, 3 * columns - 20);

    // Squares of one kind look alike, and each kind looks unlike the others.
    std::vector<std::vector<double>> thumbs;
    for (const Cell& c : cells) thumbs.push_back(thumbnail(pic, c.centre, cell));
    double within = 0, between = 1e9;
    for (size_t i = 0; i < cells.size(); i++)
        for (size_t j = i + 1; j < cells.size(); j++) {
            double d = distance(thumbs[i], thumbs[j]);
            if (cells[i].kind == cells[j].kind)
                within = std::max(within, d);
            else
                between = std::min(between, d);
        }
    EXPECT_GT(between, 2 * within) << "within a kind " << within << ", between kinds " << between;
    EXPECT_GT(between, 8);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardArt, testing::ValuesIn(BOARD_CASES),
                         [](const testing::TestParamInfo<BoardCase>& info) {
                             return std::string(info.param.name);
                         });

// Mean brightness of the opaque part of a picture, and whether its corners are see-through.
struct Token {
    double brightness = 0;
    bool clear_corners = false;
    bool solid_centre = false;
};

Token judge_token(const Picture& pic) {
    Token t;
    double sum = 0, weight = 0;
    for (int y = 0; y < pic.h; y += 2)
        for (int x = 0; x < pic.w; x += 2) {
            Pixel p = pic.at(x, y);
            sum += luma(p) * p.a;
            weight += p.a;
        }
    t.brightness = weight > 0 ? sum / weight : 0;
    t.clear_corners = pic.at(0, 0).a == 0 && pic.at(pic.w - 1, 0).a == 0 &&
                      pic.at(0, pic.h - 1).a == 0 && pic.at(pic.w - 1, pic.h - 1).a == 0;
    t.solid_centre = pic.at(pic.w / 2, pic.h / 2).a == 255;
    return t;
}

TEST(PieceArt, RoundTokensAndTheSidesPartByBrightness) {
    double darkest_light = 1e9, brightest_dark = -1;
    for (int side = 0; side < 2; side++)
        for (int look = 0; look < LOOK_COUNT; look++) {
            char name[32];
            snprintf(name, sizeof name, "%s_%d", PIECE_SETS[side].file_stem, look + 1);
            Picture pic;
            if (!pic.load("pieces", name)) GTEST_SKIP() << "artwork not built";
            SCOPED_TRACE(name);
            EXPECT_EQ(pic.w, pic.h);
            EXPECT_GE(pic.w, 256);
            Token t = judge_token(pic);
            EXPECT_TRUE(t.clear_corners);
            EXPECT_TRUE(t.solid_centre);
            // Just outside the disc is clear, just inside it is solid.
            EXPECT_EQ(pic.at(int(pic.w * 0.12), int(pic.h * 0.12)).a, 0);
            EXPECT_EQ(pic.at(pic.w / 2, int(pic.h * 0.03)).a, 255);
            if (side == 0) darkest_light = std::min(darkest_light, t.brightness);
            if (side == 1) brightest_dark = std::max(brightest_dark, t.brightness);
        }
    // Told apart at a glance by brightness alone, in every pairing of looks.
    EXPECT_GT(darkest_light - brightest_dark, 40)
        << "darkest light " << darkest_light << ", brightest dark " << brightest_dark;
}

// The colour most of a token's face shows: the mean of the fullest cell of a coarse
// histogram of its opaque pixels.
Pixel face_colour(const Picture& pic) {
    constexpr int LEVELS = 8, STEP = 256 / LEVELS;
    std::vector<Pixel> sums(LEVELS * LEVELS * LEVELS, Pixel{0, 0, 0, 0});
    for (int y = 0; y < pic.h; y += 2)
        for (int x = 0; x < pic.w; x += 2) {
            Pixel p = pic.at(x, y);
            if (p.a < 255) continue;
            Pixel& s =
                sums[(int(p.r) / STEP * LEVELS + int(p.g) / STEP) * LEVELS + int(p.b) / STEP];
            s.r += p.r, s.g += p.g, s.b += p.b, s.a += 1;
        }
    const Pixel& top =
        *std::max_element(sums.begin(), sums.end(), [](Pixel a, Pixel b) { return a.a < b.a; });
    return {top.r / top.a, top.g / top.a, top.b / top.a, 255};
}

// Each picture shows its own look's colour: of all eight looks' colours, its face is nearest
// to its own, so the pictures and the colours the setup screen and stand-ins use agree.
TEST(PieceArt, EachLookInItsOwnColour) {
    for (int side = 0; side < 2; side++)
        for (int look = 0; look < LOOK_COUNT; look++) {
            char name[32];
            snprintf(name, sizeof name, "%s_%d", PIECE_SETS[side].file_stem, look + 1);
            Picture pic;
            if (!pic.load("pieces", name)) GTEST_SKIP() << "artwork not built";
            const Pixel face = face_colour(pic);
            int nearest_side = -1, nearest_look = -1;
            double best = 1e9;
            for (int s = 0; s < 2; s++)
                for (int l = 0; l < LOOK_COUNT; l++) {
                    const Rgba c = PIECE_SETS[s].look_colours[l];
                    const double d = std::hypot(face.r - rgba_red(c), face.g - rgba_green(c),
                                                face.b - rgba_blue(c));
                    if (d < best) best = d, nearest_side = s, nearest_look = l;
                }
            EXPECT_EQ(nearest_side, side) << name;
            EXPECT_EQ(nearest_look, look)
                << name << ": face " << face.r << " " << face.g << " " << face.b;
        }
}

TEST(DieArt, OnlyTheMarkedDiceShowAWhiteTip) {
    const char* names[4] = {"die_down_1", "die_down_2", "die_up_1", "die_up_2"};
    std::vector<double> whites;
    for (int i = 0; i < 4; i++) {
        Picture pic;
        if (!pic.load("pieces", names[i])) GTEST_SKIP() << "artwork not built";
        SCOPED_TRACE(names[i]);
        EXPECT_GE(pic.w, 96);
        EXPECT_TRUE(judge_token(pic).clear_corners);
        int white = 0, opaque = 0;
        for (int y = 0; y < pic.h; y++)
            for (int x = 0; x < pic.w; x++) {
                Pixel p = pic.at(x, y);
                if (p.a < 255) continue;
                opaque++;
                if (luma(p) > 215 && chroma(p) < 40) white++;
            }
        ASSERT_GT(opaque, pic.w * pic.h / 5);
        whites.push_back(double(white) / opaque);
    }
    EXPECT_LT(whites[0], 0.002);
    EXPECT_LT(whites[1], 0.002);
    EXPECT_GT(whites[2], 0.02);
    EXPECT_GT(whites[3], 0.02);
}

TEST(DieArt, TheTwoDrawingsDiffer) {
    for (const char* face : {"down", "up"}) {
        Picture a, b;
        std::string one = std::string("die_") + face + "_1",
                    two = std::string("die_") + face + "_2";
        if (!a.load("pieces", one.c_str()) || !b.load("pieces", two.c_str()))
            GTEST_SKIP() << "artwork not built";
        ASSERT_EQ(a.w, b.w);
        ASSERT_EQ(a.h, b.h);
        int differ = 0;
        for (int y = 0; y < a.h; y += 2)
            for (int x = 0; x < a.w; x += 2) {
                Pixel p = a.at(x, y), q = b.at(x, y);
                if (std::fabs(p.a - q.a) > 128 || std::fabs(luma(p) - luma(q)) > 30) differ++;
            }
        EXPECT_GT(differ, a.w * a.h / 4 / 20) << face;
    }
}

TEST(TableArt, QuietDeepBlueAroundTheBackgroundColour) {
    Picture pic;
    if (!pic.load("boards", "table")) GTEST_SKIP() << "artwork not built";
    EXPECT_GE(pic.w, 1920);
    EXPECT_GE(pic.h, 1080);
    // The middle, where panels stand, keeps close to 0x161622 and varies little.
    double sum[3] = {0, 0, 0}, sum_sq = 0, n = 0;
    for (int y = pic.h / 4; y < pic.h * 3 / 4; y += 3)
        for (int x = pic.w / 4; x < pic.w * 3 / 4; x += 3) {
            Pixel p = pic.at(x, y);
            sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
            sum_sq += luma(p) * luma(p);
            n++;
        }
    const double mean[3] = {sum[0] / n, sum[1] / n, sum[2] / n};
    EXPECT_NEAR(mean[0], 0x16, 10);
    EXPECT_NEAR(mean[1], 0x16, 10);
    EXPECT_NEAR(mean[2], 0x22, 12);
    const double m = 0.2126 * mean[0] + 0.7152 * mean[1] + 0.0722 * mean[2];
    EXPECT_LT(std::sqrt(sum_sq / n - m * m), 6) << "busy behind the panels";
    // A soft vignette: the corners are darker than the middle.
    EXPECT_LT(luma(mean_box(pic, 20, 20, 15)), m);
    EXPECT_LT(luma(mean_box(pic, pic.w - 21, pic.h - 21, 15)), m);
    EXPECT_EQ(pic.at(pic.w / 2, pic.h / 2).a, 255);
}

TEST(IconArt, SquareAndOpaqueInTheMiddle) {
    Picture pic;
    if (!pic.load("icons", "pellani")) GTEST_SKIP() << "artwork not built";
    EXPECT_EQ(pic.w, pic.h);
    EXPECT_GE(pic.w, 64);
    EXPECT_EQ(pic.at(pic.w / 2, pic.h / 2).a, 255);
}

} // namespace
