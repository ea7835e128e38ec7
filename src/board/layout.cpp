// Where squares and tray slots lie on the canvas, the painted stand-in board, and the table.
#include <SDL3/SDL.h>

#include "board/board.h"
#include "draw/layers.h"
#include "rules/rules.h"

namespace {
constexpr Rgba TABLE_COLOUR = 0xFF221616;
constexpr float SUBSTITUTE_HEIGHT = 0.39f; // of the width, whatever the rule set
constexpr Rgba SUBSTITUTE_BODY = 0xFF1E2C46;
constexpr Rgba SUBSTITUTE_TILE = 0xFFB4D4E2;
constexpr Rgba SUBSTITUTE_ROSETTE = 0xFF2832B4;

// An out-of-range variant falls back to rule set 0, which keeps the CELL_FACTOR and VARIANTS
// lookups within bounds.
int layout_variant(const BoardLayout* layout) {
    const int v = layout->variant;
    return v >= 0 && v < VARIANT_COUNT ? v : 0;
}
} // namespace

float cell_size(const BoardLayout* layout) {
    return layout->width * CELL_FACTOR[layout_variant(layout)];
}

float piece_size(const BoardLayout* layout) {
    return 0.8f * cell_size(layout);
}

BoardPoint square_point(const BoardLayout* layout, int side, int square) {
    const int v = layout_variant(layout);
    const BoardCell cell = path_cell(v, side, square);
    const float c = cell_size(layout);
    const float columns = float(VARIANTS[v].columns);
    // Columns spread evenly about the board's middle: with 8 columns, column 0 is centred 3.5
    // cells left of it. Row 1 lies on layout->y.
    return {layout->x + layout->width / 2 + (float(cell.column) + 0.5f - columns / 2) * c,
            layout->y + float(cell.row - 1) * c};
}

BoardPoint tray_point(int side, bool home, int slot) {
    const float x0 = home ? TRAY_HOME_X : TRAY_WAITING_X;
    // Slots run rightwards: waiting slot 2 is centred at 535 + 2 * 70 = 675.
    return {x0 + TRAY_STEP * float(slot), TRAY_Y[side == SIDE_DARK ? 1 : 0]};
}

BoardPoint piece_point(const BoardLayout* layout, int side, int square, int slot) {
    const int length = VARIANTS[layout_variant(layout)].path_length;
    if (square >= 1 && square <= length) return square_point(layout, side, square);
    // Off the path, a square past its end means home, and 0 or less means waiting; slot matters
    // only here.
    return tray_point(side, square > 0, slot);
}

void draw_board_substitute(SDL_Renderer* renderer, const BoardLayout* layout) {
    const int v = layout_variant(layout);
    const float w = layout->width;
    const float c = cell_size(layout);
    fill_round_rect(renderer, layout->x, layout->y - SUBSTITUTE_HEIGHT * w / 2, w,
                    SUBSTITUTE_HEIGHT * w, 0.01f * w, SUBSTITUTE_BODY);
    // Walking both paths covers each side's own squares; a cell on both is painted twice in the
    // same place. Tiles 0.94 of a cell wide leave a thin gap of body colour between neighbours.
    for (int side = 0; side < 2; side++) {
        for (int s = 1; s <= VARIANTS[v].path_length; s++) {
            const BoardPoint p = square_point(layout, side, s);
            fill_round_rect(renderer, p.x - 0.47f * c, p.y - 0.47f * c, 0.94f * c, 0.94f * c,
                            0.05f * c, SUBSTITUTE_TILE);
            if (is_rosette(v, s))
                fill_ellipse(renderer, p.x, p.y, 0.3f * c, 0.3f * c, SUBSTITUTE_ROSETTE);
        }
    }
}

void draw_background(SDL_Renderer* renderer) {
    SDL_Texture* table = table_texture();
    if (table) {
        draw_picture(renderer, table, {0, 0, 1920, 1080});
        return;
    }
    // Without the picture a flat colour still covers the whole canvas, so nothing of the previous
    // frame shows through.
    fill_rect(renderer, 0, 0, 1920, 1080, TABLE_COLOUR);
}
