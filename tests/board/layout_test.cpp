// Where squares and tray slots fall on the canvas, for the play layout of every rule set.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "board/board.h"
#include "rules/rules.h"

namespace {
constexpr BoardLayout play_layout(int variant) {
    return {30, 540, 1500, variant};
}

struct SquareCase {
    int variant, side, square;
    float x, y;
};

TEST(Layout, SquaresOfThePlayBoard) {
    const SquareCase cases[] = {
        {VARIANT_ROYAL, SIDE_LIGHT, 1, 696, 708}, // row 2, column 3
        {VARIANT_ROYAL, SIDE_DARK, 1, 696, 372},  // row 0, column 3
        {VARIANT_ROYAL, SIDE_LIGHT, 5, 192, 540}, // the shared row starts at the left
        {VARIANT_ROYAL, SIDE_DARK, 5, 192, 540},
        {VARIANT_ROYAL, SIDE_LIGHT, 13, 1368, 708},   // back into the own row at column 7
        {VARIANT_ROYAL, SIDE_LIGHT, 14, 1200, 708},   // the rosette at column 6
        {VARIANT_ROYAL, SIDE_LIGHT, 4, 192, 708},     // column 0
        {VARIANT_MASTERS, SIDE_LIGHT, 14, 1368, 540}, // round the far end
        {VARIANT_MASTERS, SIDE_LIGHT, 16, 1200, 372}, // leaves from the rival's corner
        {VARIANT_MASTERS, SIDE_DARK, 12, 1200, 372},
        {VARIANT_TWENTY, SIDE_LIGHT, 16, 1423.5f, 540}, // row 1, column 11
        {VARIANT_TWENTY, SIDE_LIGHT, 5, 136.5f, 540},
        {VARIANT_TWENTY, SIDE_DARK, 1, 487.5f, 423},
        {VARIANT_TWENTY, SIDE_LIGHT, 4, 136.5f, 657},
    };
    for (const SquareCase& c : cases) {
        const BoardLayout layout = play_layout(c.variant);
        const BoardPoint p = square_point(&layout, c.side, c.square);
        SCOPED_TRACE(testing::Message()
                     << VARIANTS[c.variant].key << " side " << c.side << " square " << c.square);
        EXPECT_NEAR(p.x, c.x, 0.01f);
        EXPECT_NEAR(p.y, c.y, 0.01f);
    }
}

TEST(Layout, CellAndPieceSizes) {
    const BoardLayout royal = play_layout(VARIANT_ROYAL), twenty = play_layout(VARIANT_TWENTY);
    EXPECT_NEAR(cell_size(&royal), 168, 0.001f);
    EXPECT_NEAR(cell_size(&twenty), 117, 0.001f);
    EXPECT_NEAR(piece_size(&royal), 134.4f, 0.001f);
    const BoardLayout title = {50, 560, 1280, VARIANT_MASTERS};
    EXPECT_NEAR(cell_size(&title), 143.36f, 0.001f);
}

// Every rule set's paths cover exactly its 20 cells, each on its own point of a grid of
// whole cells centred on the layout: the artwork and the hit test both rely on it.
TEST(Layout, PathsCoverTwentyDistinctGridPoints) {
    for (int v = 0; v < VARIANT_COUNT; v++) {
        SCOPED_TRACE(VARIANTS[v].key);
        const BoardLayout layout = {100, 500, 1200, v};
        const float c = cell_size(&layout);
        const float left = layout.x + layout.width / 2 - float(VARIANTS[v].columns) * c / 2;
        std::set<std::pair<long, long>> points;
        for (int side = 0; side < 2; side++) {
            for (int s = 1; s <= VARIANTS[v].path_length; s++) {
                const BoardPoint p = square_point(&layout, side, s);
                const float column = (p.x - left) / c - 0.5f;
                const float row = (p.y - layout.y) / c + 1;
                EXPECT_NEAR(column, std::lround(column), 1e-3f)
                    << "side " << side << " square " << s;
                EXPECT_NEAR(row, std::lround(row), 1e-3f) << "side " << side << " square " << s;
                EXPECT_GE(std::lround(column), 0);
                EXPECT_LT(std::lround(column), VARIANTS[v].columns);
                EXPECT_GE(std::lround(row), 0);
                EXPECT_LE(std::lround(row), 2);
                points.insert({std::lround(column), std::lround(row)});
            }
        }
        EXPECT_EQ(points.size(), 20u);
    }
}

TEST(Layout, ShiftedAndScaledLayoutsMoveEverySquare) {
    const BoardLayout a = {30, 540, 1500, VARIANT_ROYAL};
    const BoardLayout b = {50, 560, 750, VARIANT_ROYAL};
    const BoardPoint pa = square_point(&a, SIDE_LIGHT, 13), pb = square_point(&b, SIDE_LIGHT, 13);
    // Half the width halves the offsets from the centre; the centre itself moves with x and y.
    EXPECT_NEAR(pb.x - (50 + 375), (pa.x - (30 + 750)) / 2, 0.01f);
    EXPECT_NEAR(pb.y - 560, (pa.y - 540) / 2, 0.01f);
}

TEST(Layout, TrayAndPiecePoints) {
    const BoardLayout royal = play_layout(VARIANT_ROYAL);
    struct Case {
        int side, square, slot;
        float x, y;
    } const cases[] = {
        {SIDE_DARK, 0, 2, 675, 140},    // waiting slot 2 of dark
        {SIDE_LIGHT, 15, 0, 1065, 978}, // home slot 0 of light
        {SIDE_LIGHT, -1, 1, 605, 978},  // below 0 still counts as waiting
        {SIDE_DARK, 17, 3, 1275, 140},  // beyond home still counts as home
        {SIDE_LIGHT, 1, 5, 696, 708},   // on the path the slot does not matter
    };
    for (const Case& c : cases) {
        const BoardPoint p = piece_point(&royal, c.side, c.square, c.slot);
        SCOPED_TRACE(testing::Message() << "side " << c.side << " square " << c.square);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
    const BoardPoint waiting = tray_point(SIDE_LIGHT, false, 6);
    EXPECT_FLOAT_EQ(waiting.x, 955);
    EXPECT_FLOAT_EQ(waiting.y, 978);
    const BoardPoint home = tray_point(SIDE_DARK, true, 0);
    EXPECT_FLOAT_EQ(home.x, 1065);
    EXPECT_FLOAT_EQ(home.y, 140);
}

TEST(PieceSets, LooksAndDieSlots) {
    EXPECT_STREQ(PIECE_SETS[SIDE_LIGHT].look_names[2], "Ivory");
    EXPECT_EQ(PIECE_SETS[SIDE_DARK].look_colours[2], 0xFF283ACEu);
    EXPECT_EQ(clamp_look(3), 3);
    EXPECT_EQ(clamp_look(4), 0);
    EXPECT_EQ(clamp_look(-1), 0);
    // Only the low bit of the image number counts.
    const struct {
        bool up;
        int image, slot;
    } dice[] = {{false, 0, 0}, {false, 1, 1}, {true, 0, 2}, {true, 1, 3},
                {true, 6, 2},  {false, 7, 1}, {true, -1, 3}};
    for (const auto& d : dice) EXPECT_EQ(die_slot(d.up, d.image), d.slot) << d.up << " " << d.image;
}
} // namespace
