/*
 * Checks the board geometry of the rule sets: names and sizes, the cells of both paths, the
 * rosettes and the squares the two sides share. Squares are numbered along each side's own path
 * from 1 to path_length, while 0 is the waiting pile and path_length + 1 is home, and neither of
 * these has a cell. Literal tables pin the expected values first. RivalSquareMatchesCells then
 * works out the sharing from path_cell alone and compares it with rival_square and is_safe_square,
 * so the helpers cannot drift away from the geometry.
 */
#include "rules/rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using CellSet = std::set<std::pair<int, int>>; // (row, column)

// The set keeps which cells a path covers but not their order. Pairs are row first here, the
// reverse of the path texts below.
CellSet cells_of(int variant, int side) {
    CellSet cells;
    for (int q = 1; q <= VARIANTS[variant].path_length; ++q) {
        const BoardCell c = path_cell(variant, side, q);
        cells.insert({c.row, c.column});
    }
    return cells;
}

} // namespace

TEST(Variants, TableAndKeys) {
    struct Row {
        const char* key;
        const char* name;
        int pieces, length, columns;
    };
    // Rows stand in the order of the variant numbers, because v indexes both tables.
    const Row rows[] = {{"royal", "The Royal Game", 7, 14, 8},
                        {"masters", "The Long Way Round", 7, 16, 8},
                        {"twenty", "Twenty Squares", 5, 16, 12}};
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        EXPECT_STREQ(VARIANTS[v].key, rows[v].key);
        EXPECT_STREQ(VARIANTS[v].name, rows[v].name);
        EXPECT_EQ(VARIANTS[v].pieces, rows[v].pieces);
        EXPECT_EQ(VARIANTS[v].path_length, rows[v].length);
        EXPECT_EQ(VARIANTS[v].columns, rows[v].columns);
        EXPECT_EQ(variant_from_key(rows[v].key), v);
    }
    // A key must match exactly: other case, a missing letter, or a trailing space or newline all
    // give -1.
    for (const char* bad : {"Royal", "", "royal ", "roya", "MASTERS", "twenty\n"})
        EXPECT_EQ(variant_from_key(bad), -1) << '"' << bad << '"';
    EXPECT_EQ(variant_from_key(nullptr), -1);
}

// Light's cells for squares 1..L as "column,row" pairs; dark's are the same with rows 0 and 2
// swapped, since each side's own row is the other's rival row.
TEST(Variants, PathCellsOfBothSides) {
    // In the masters set light turns off the middle row at 12, crosses it again at 14 and ends in
    // dark's row at 15 and 16. The royal path leaves the middle row for light's own row at 13, and
    // the twenty path runs straight on to column 11.
    const char* light_paths[VARIANT_COUNT] = {
        "3,2 2,2 1,2 0,2 0,1 1,1 2,1 3,1 4,1 5,1 6,1 7,1 7,2 6,2",
        "3,2 2,2 1,2 0,2 0,1 1,1 2,1 3,1 4,1 5,1 6,1 6,2 7,2 7,1 7,0 6,0",
        "3,2 2,2 1,2 0,2 0,1 1,1 2,1 3,1 4,1 5,1 6,1 7,1 8,1 9,1 10,1 11,1",
    };
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        std::string light, dark;
        for (int q = 1; q <= VARIANTS[v].path_length; ++q) {
            const BoardCell l = path_cell(v, SIDE_LIGHT, q);
            const BoardCell d = path_cell(v, SIDE_DARK, q);
            if (q > 1) light += ' ';
            light += std::to_string(l.column);
            light += ',';
            light += std::to_string(l.row);
            EXPECT_EQ(d.column, l.column) << v << " square " << q;
            // Row 2 - r swaps the outer rows and leaves row 1 alone, so both sides meet in the
            // middle row at the same square number.
            EXPECT_EQ(d.row, 2 - l.row) << v << " square " << q;
        }
        EXPECT_EQ(light, light_paths[v]) << VARIANTS[v].key;
        // Waiting pile, home, a negative square and one far beyond the path: none has a cell, and
        // -1 says so.
        for (int q : {0, VARIANTS[v].path_length + 1, -1, 40}) {
            EXPECT_EQ(path_cell(v, SIDE_LIGHT, q).column, -1) << q;
            EXPECT_EQ(path_cell(v, SIDE_DARK, q).row, -1) << q;
        }
    }
}

TEST(Variants, BoardShapeIsTwentyCellsAllOnSomePath) {
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        CellSet shape = cells_of(v, SIDE_LIGHT);
        const CellSet dark = cells_of(v, SIDE_DARK);
        shape.insert(dark.begin(), dark.end());
        CellSet expected;
        // Twenty squares has 4 cells in each outer row and 12 in the middle, 2 * 4 + 12 = 20. The
        // other two sets have outer rows of 8 columns with a gap at 4 and 5, so 2 * 6 + 8 = 20.
        const int outer_columns = v == VARIANT_TWENTY ? 4 : 8;
        for (int row : {0, 2})
            for (int c = 0; c < outer_columns; ++c)
                if (v == VARIANT_TWENTY || c < 4 || c > 5) expected.insert({row, c});
        for (int c = 0; c < VARIANTS[v].columns; ++c) expected.insert({1, c});
        EXPECT_EQ(shape.size(), 20u) << VARIANTS[v].key;
        EXPECT_EQ(shape, expected) << VARIANTS[v].key;
    }
}

TEST(Variants, Rosettes) {
    const std::vector<int> rosettes[VARIANT_COUNT] = {{4, 8, 14}, {4, 8, 12, 16}, {4, 8, 12, 16}};
    // Each set has five rosette cells. In the royal game 4 and 14 are private and give two cells
    // each, while 8 is one shared cell. In the masters set 12 and 16 name the same two cells from
    // opposite sides, so its four squares still make five cells.
    const CellSet rosette_cells[VARIANT_COUNT] = {
        {{0, 0}, {2, 0}, {1, 3}, {0, 6}, {2, 6}},
        {{0, 0}, {2, 0}, {1, 3}, {0, 6}, {2, 6}},
        {{0, 0}, {2, 0}, {1, 3}, {1, 7}, {1, 11}},
    };
    for (int v = 0; v < VARIANT_COUNT; ++v) {
        std::vector<int> found;
        // Runs past both ends of the path, so the waiting pile, home and numbers off the board are
        // shown to be no rosettes.
        for (int q = -2; q <= 20; ++q)
            if (is_rosette(v, q)) found.push_back(q);
        EXPECT_EQ(found, rosettes[v]) << VARIANTS[v].key;
        CellSet cells;
        for (int side = 0; side < 2; ++side)
            for (int q : rosettes[v]) {
                const BoardCell c = path_cell(v, side, q);
                cells.insert({c.row, c.column});
            }
        EXPECT_EQ(cells, rosette_cells[v]) << VARIANTS[v].key;
    }
    // The long way round: light's 12 is dark's 16, both rosettes; the shared 14 is no rosette.
    const BoardCell l12 = path_cell(VARIANT_MASTERS, SIDE_LIGHT, 12);
    const BoardCell d16 = path_cell(VARIANT_MASTERS, SIDE_DARK, 16);
    EXPECT_EQ(l12.row, 2);
    EXPECT_EQ(l12.column, 6);
    EXPECT_EQ(d16.row, 2);
    EXPECT_EQ(d16.column, 6);
    const BoardCell l14 = path_cell(VARIANT_MASTERS, SIDE_LIGHT, 14);
    const BoardCell d14 = path_cell(VARIANT_MASTERS, SIDE_DARK, 14);
    EXPECT_EQ(l14.row, 1);
    EXPECT_EQ(l14.column, 7);
    EXPECT_EQ(d14.row, 1);
    EXPECT_EQ(d14.column, 7);
    EXPECT_FALSE(is_rosette(VARIANT_MASTERS, 14));
}

// A rival value of 0 means that the rival never crosses the cell. In the masters set the squares
// from 12 to 16 pair up so that both numbers add to 28: 12 with 16, 13 with 15, and 14 with
// itself. Elsewhere a shared square has the same number for both sides.
TEST(Variants, RivalSquareValues) {
    struct Case {
        int variant, square, rival;
    };
    const Case cases[] = {
        {VARIANT_ROYAL, 13, 0},    {VARIANT_ROYAL, 14, 0},    {VARIANT_ROYAL, 12, 12},
        {VARIANT_ROYAL, 5, 5},     {VARIANT_ROYAL, 4, 0},     {VARIANT_ROYAL, 0, 0},
        {VARIANT_ROYAL, 15, 0},    {VARIANT_MASTERS, 4, 0},   {VARIANT_MASTERS, 11, 11},
        {VARIANT_MASTERS, 12, 16}, {VARIANT_MASTERS, 13, 15}, {VARIANT_MASTERS, 14, 14},
        {VARIANT_MASTERS, 15, 13}, {VARIANT_MASTERS, 16, 12}, {VARIANT_MASTERS, 17, 0},
        {VARIANT_TWENTY, 16, 16},  {VARIANT_TWENTY, 17, 0},   {VARIANT_TWENTY, 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rival_square(c.variant, c.square), c.rival)
            << VARIANTS[c.variant].key << " " << c.square;
}

// rival_square must agree with the geometry: a square is shared exactly when the rival's path
// crosses its cell, and the rival's number names that very cell.
TEST(Variants, RivalSquareMatchesCells) {
    for (int v = 0; v < VARIANT_COUNT; ++v)
        for (int side = 0; side < 2; ++side)
            for (int q = 1; q <= VARIANTS[v].path_length; ++q) {
                const BoardCell cell = path_cell(v, side, q);
                // Squares on the path start at 1, so 0 is free to mean that no rival square was
                // found, just as rival_square reports it.
                int rival_on_cell = 0;
                // A path visits a cell at most once, so at most one p matches. For light's 13 in
                // the masters set, row 2 and column 7, the match is dark's 15.
                for (int p = 1; p <= VARIANTS[v].path_length; ++p) {
                    const BoardCell other = path_cell(v, 1 - side, p);
                    if (other.row == cell.row && other.column == cell.column) rival_on_cell = p;
                }
                EXPECT_EQ(rival_square(v, q), rival_on_cell) << v << " side " << side << " " << q;
                // A shared cell must be a rosette for both sides or for neither, even where their
                // numbers differ, as with 12 and 16.
                if (rival_on_cell) {
                    EXPECT_EQ(is_rosette(v, q), is_rosette(v, rival_on_cell));
                }
                // Being a rosette is not enough: square 8 of the royal game qualifies because it
                // is shared, while the private 4 and 14 do not.
                EXPECT_EQ(is_safe_square(v, q), rival_on_cell != 0 && is_rosette(v, q));
            }
}

// The helpers are usable at compile time by a search that keeps its own position type.
static_assert(rival_square(VARIANT_MASTERS, 13) == 15);
// A wrong value here stops the build instead of failing a test, and so does a helper that can no
// longer be evaluated at compile time.
static_assert(is_rosette(VARIANT_ROYAL, 14) && !is_rosette(VARIANT_ROYAL, 12));
static_assert(path_cell(VARIANT_ROYAL, SIDE_LIGHT, 13).column == 7);
static_assert(path_cell(VARIANT_ROYAL, SIDE_DARK, 14).column == 6);
