// Boards, pieces, dice and routes: each from its picture when loaded, else painted from shapes.
#include <SDL3/SDL.h>

#include <algorithm>

#include "board/board.h"
#include "draw/layers.h"
#include "rules/rules.h"

namespace {
constexpr Rgba PIECE_RIM = 0x0C121E;  // under the picture, alpha from the piece's
constexpr Rgba PIECE_EDGE = 0x0A0E14; // the stand-in's outer disc
constexpr Rgba DIE_SHADOW = 0x46000000;
constexpr Rgba DIE_BODY = 0xFFACD0E0;     // the stand-in die
constexpr Rgba DIE_TIP = 0xFF963C28;      // its marked tip
constexpr Rgba BOARD_SHADOW = 0x26000000; // each of six stacked rounded rectangles
constexpr Rgba ROUTE_OUTLINE = 0xBE060C14;
constexpr Rgba ROUTE_LINE = 0xEB96FF82;
constexpr float SUBSTITUTE_HEIGHT = 0.39f; // the painted board's height, of its width

Rgba with_alpha(Rgba colour, int alpha) {
    return rgba_with_alpha(colour, uint8_t(std::clamp(alpha, 0, 255)));
}

// A disc drawn as it is: pieces and dice in motion change size and place every frame, and
// kept copies of each would only crowd out the ones that last.
void disc_now(SDL_Renderer* renderer, float cx, float cy, float rx, float ry, Rgba colour) {
    Mesh m;
    ellipse_mesh(m, cx, cy, rx, ry, colour);
    draw_mesh(renderer, m);
}

// Height of a picture drawn `width` wide, or the stand-in's when its size is unknown.
float drawn_height(SDL_Texture* texture, float width) {
    float tw = 0, th = 0;
    if (texture && SDL_GetTextureSize(texture, &tw, &th) && tw > 0) return width * th / tw;
    return SUBSTITUTE_HEIGHT * width;
}

void route_pass(SDL_Renderer* r, const BoardLayout* layout, int side, int first, int last, float t,
                Rgba colour) {
    for (int i = first; i < last; i++) {
        const BoardPoint a = square_point(layout, side, i);
        const BoardPoint b = square_point(layout, side, i + 1);
        draw_thick_line(r, a.x, a.y, b.x, b.y, t, colour);
        fill_ellipse(r, b.x, b.y, 1.5f * t, 1.5f * t, colour);
        if (i == 1) fill_ellipse(r, a.x, a.y, 1.5f * t, 1.5f * t, colour);
    }
}
} // namespace

namespace {
// A resting piece is drawn from a kept copy of its shadow, rim and picture: the shadow's
// large discs cost more than the picture itself. The copy spans its shadow, which lies
// 0.05 of the size down and right of the piece and reaches 0.52 from its own centre.
constexpr float PIECE_REACH_BACK = 0.53f, PIECE_REACH = 1.12f;
const char PIECE_LAYER = 0;

struct PieceLook {
    int side, look;
    float size;
};

void draw_piece_now(SDL_Renderer* renderer, int side, int look, float cx, float cy, float size,
                    float lift, int alpha);

void paint_piece(SDL_Renderer* renderer, const void* context, float x, float y) {
    const PieceLook& piece = *static_cast<const PieceLook*>(context);
    const float back = PIECE_REACH_BACK * piece.size;
    draw_piece_now(renderer, piece.side, piece.look, x + back, y + back, piece.size, 0, 255);
}
} // namespace

void draw_piece(SDL_Renderer* renderer, int side, int look, float cx, float cy, float size,
                float lift, int alpha) {
    if (lift == 0 && alpha >= 255 && size > 0) {
        side = side == SIDE_DARK ? 1 : 0;
        look = clamp_look(look);
        const PieceLook piece = {side, look, size};
        const float back = PIECE_REACH_BACK * size, span = PIECE_REACH * size;
        const uint64_t kind =
            uint64_t(side * LOOK_COUNT + look) << 1 | (piece_texture(side, look) ? 1u : 0u);
        draw_layer(renderer, &PIECE_LAYER, kind, SDL_FRect{cx - back, cy - back, span, span},
                   paint_piece, &piece);
        return;
    }
    draw_piece_now(renderer, side, look, cx, cy, size, lift, alpha);
}

namespace {
void draw_piece_now(SDL_Renderer* renderer, int side, int look, float cx, float cy, float size,
                    float lift, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    const Rgba shadow = with_alpha(0, int(0.2f * float(alpha)));
    const float sx = cx + 0.05f * size + lift / 2, sy = cy + 0.05f * size + lift / 2;
    for (float radius : {0.48f, 0.50f, 0.52f})
        disc_now(renderer, sx, sy, radius * size, radius * size, shadow);

    const float d = size * (1 + lift / 400);
    const float py = cy - lift / 2;
    const float rim = 0.515f * d;
    disc_now(renderer, cx, py, rim, rim, with_alpha(PIECE_RIM, int(0.55f * float(alpha))));

    side = side == SIDE_DARK ? 1 : 0;
    look = clamp_look(look);
    if (SDL_Texture* picture = piece_texture(side, look)) {
        SDL_SetTextureAlphaMod(picture, uint8_t(alpha));
        draw_picture(renderer, picture, SDL_FRect{cx - d / 2, py - d / 2, d, d});
        return;
    }
    disc_now(renderer, cx, py, d / 2, d / 2, with_alpha(PIECE_EDGE, alpha));
    const float face = 0.46f * d;
    disc_now(renderer, cx, py, face, face, with_alpha(PIECE_SETS[side].look_colours[look], alpha));
}
} // namespace

namespace {
// A die is drawn from a kept copy of its shadow and turned picture: turning a picture costs
// the software renderer more than drawing it. Copies cover the die turned any way.
const char DIE_LAYER = 0;
constexpr float DIE_REACH = 0.8f; // the copy's half-width, of the die's size

struct DieLook {
    bool up;
    int image;
    float size, angle;
};

void draw_die_now(SDL_Renderer* renderer, bool up, int image, float cx, float cy, float size,
                  float angle) {
    disc_now(renderer, cx + 0.05f * size, cy + 0.07f * size, 0.4f * size, 0.36f * size, DIE_SHADOW);
    if (SDL_Texture* picture = die_texture(up, image)) {
        const float h = drawn_height(picture, size);
        const SDL_FRect dst = {cx - size / 2, cy - h / 2, size, h};
        SDL_RenderTextureRotated(renderer, picture, nullptr, &dst, double(angle), nullptr,
                                 SDL_FLIP_NONE);
        return;
    }
    disc_now(renderer, cx, cy, 0.42f * size, 0.42f * size, DIE_BODY);
    if (up) disc_now(renderer, cx, cy, 0.14f * size, 0.14f * size, DIE_TIP);
}

void paint_die(SDL_Renderer* renderer, const void* context, float x, float y) {
    const DieLook& die = *static_cast<const DieLook*>(context);
    const float reach = DIE_REACH * die.size;
    draw_die_now(renderer, die.up, die.image, x + reach, y + reach, die.size, die.angle);
}
} // namespace

void draw_die(SDL_Renderer* renderer, bool up, int image, float cx, float cy, float size,
              float angle) {
    if (size <= 0) return;
    // Whole degrees name a copy; a tumbling die turns through many and is drawn as it is.
    if (angle != float(int(angle))) {
        draw_die_now(renderer, up, image, cx, cy, size, angle);
        return;
    }
    const DieLook die = {up, image & 1, size, angle};
    const float reach = DIE_REACH * size;
    const uint64_t kind = uint64_t(int64_t(angle) + 100000) << 8 | uint64_t(up) << 2 |
                          uint64_t(image & 1) << 1 | (die_texture(up, image) ? 1u : 0u);
    draw_layer(renderer, &DIE_LAYER, kind, SDL_FRect{cx - reach, cy - reach, 2 * reach, 2 * reach},
               paint_die, &die);
}

namespace {
constexpr int SHADOW_LAYERS = 6;
constexpr float SHADOW_STEP = 4, SHADOW_DX = 8, SHADOW_DY = 12, SHADOW_REACH = 24;
constexpr int LAYER_SHADOW = 1, LAYER_SUBSTITUTE = 2; // kinds of cached layers

struct BoardSize {
    float w, h;
};

// The board's drop shadow, painted from the shadow area's corner. Its rectangles are painted
// straight into the shadow's own copy: copies of each, used once, would cost a read-back
// apiece and the first frame would wait for six.
void paint_board_shadow(SDL_Renderer* renderer, const void* context, float x, float y) {
    const BoardSize& size = *static_cast<const BoardSize*>(context);
    Mesh m;
    for (int n = SHADOW_LAYERS; n >= 1; n--) {
        const float d = SHADOW_STEP * float(n);
        round_rect_mesh(m, x + SHADOW_REACH - d, y + SHADOW_REACH - d, size.w + 2 * d,
                        size.h + 2 * d, d + 20, BOARD_SHADOW);
        draw_mesh(renderer, m);
    }
}

void paint_substitute(SDL_Renderer* renderer, const void* context, float x, float y) {
    BoardLayout at = *static_cast<const BoardLayout*>(context);
    at.x += x;
    at.y += y;
    draw_board_substitute(renderer, &at);
}
} // namespace

void draw_board(SDL_Renderer* renderer, const BoardLayout* layout) {
    SDL_Texture* picture = board_texture(layout->variant);
    const float w = layout->width;
    const float h = drawn_height(picture, w);
    const float top = layout->y - h / 2;
    // Six large translucent shapes cost the software renderer more than all else on the
    // screen: they are painted once and kept.
    const BoardSize size = {w, h};
    const SDL_FRect shadow = {layout->x - SHADOW_REACH + SHADOW_DX, top - SHADOW_REACH + SHADOW_DY,
                              w + 2 * SHADOW_REACH, h + 2 * SHADOW_REACH};
    draw_layer(renderer, &BOARD_SHADOW, LAYER_SHADOW, shadow, paint_board_shadow, &size);
    if (picture) {
        draw_picture(renderer, picture, {layout->x, top, w, h});
    } else {
        const BoardLayout local = {0, h / 2, w, layout->variant};
        draw_layer(renderer, &VARIANTS[layout->variant], LAYER_SUBSTITUTE, {layout->x, top, w, h},
                   paint_substitute, &local);
    }
}

void draw_board_preview(SDL_Renderer* renderer, int variant, float x, float y, float width) {
    SDL_Texture* picture = small_board_texture(variant);
    const float h = drawn_height(picture, width);
    if (picture) {
        draw_picture(renderer, picture, {x, y, width, h});
        return;
    }
    const BoardLayout layout = {x, y + h / 2, width, variant};
    draw_board_substitute(renderer, &layout);
}

void draw_route(SDL_Renderer* renderer, const BoardLayout* layout, int side, int from, int to) {
    const int v = layout->variant >= 0 && layout->variant < VARIANT_COUNT ? layout->variant : 0;
    const int first = std::max(from, 1);
    const int last = std::min(to, VARIANTS[v].path_length);
    if (first >= last) return;
    const float w = layout->width;
    route_pass(renderer, layout, side, first, last, 0.0075f * w, ROUTE_OUTLINE);
    route_pass(renderer, layout, side, first, last, 0.004f * w, ROUTE_LINE);
}
