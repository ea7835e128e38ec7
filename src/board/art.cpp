// The artwork store: piece, die, board and table pictures, loaded once and kept for the run.
// A picture that is missing leaves its slot empty; the drawing paints a stand-in for it.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "draw/layers.h"
#include "rules/rules.h"

namespace {
constexpr const char* DIE_NAMES[4] = {"die_down_1", "die_down_2", "die_up_1", "die_up_2"};

struct Artwork {
    SDL_Texture* pieces[2][LOOK_COUNT];
    SDL_Texture* dice[4];
    SDL_Texture* boards[VARIANT_COUNT];
    SDL_Texture* small_boards[VARIANT_COUNT];
    SDL_Texture* table;
};

Artwork art;

void destroy(SDL_Texture*& texture) {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
}

bool valid_variant(int variant) {
    return variant >= 0 && variant < VARIANT_COUNT;
}

} // namespace

int clamp_look(int look) {
    return look >= 0 && look < LOOK_COUNT ? look : 0;
}

SDL_Texture* load_image(SDL_Renderer* renderer, const char* asset_root, const char* subfolder,
                        const char* name) {
    char path[1100];
    SDL_snprintf(path, sizeof path, "%s/assets/%s/%s.png", asset_root, subfolder, name);
    SDL_Surface* surface = IMG_Load(path);
    if (!surface) {
        SDL_Log("cannot load %s: %s (drawing a stand-in)", path, SDL_GetError());
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_DestroySurface(surface);
    if (!texture) {
        SDL_Log("cannot load %s: %s (drawing a stand-in)", path, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
    return texture;
}

void load_piece_art(SDL_Renderer* renderer, const char* asset_root) {
    char name[64];
    for (int look = 0; look < LOOK_COUNT; look++) {
        for (int side = 0; side < 2; side++) {
            SDL_snprintf(name, sizeof name, "%s_%d", PIECE_SETS[side].file_stem, look + 1);
            destroy(art.pieces[side][look]);
            art.pieces[side][look] = load_image(renderer, asset_root, "pieces", name);
        }
    }
    for (int slot = 0; slot < 4; slot++) {
        destroy(art.dice[slot]);
        art.dice[slot] = load_image(renderer, asset_root, "pieces", DIE_NAMES[slot]);
    }
}

void load_board_art(SDL_Renderer* renderer, const char* asset_root) {
    char name[64];
    for (int v = 0; v < VARIANT_COUNT; v++) {
        destroy(art.boards[v]);
        art.boards[v] = load_image(renderer, asset_root, "boards", VARIANTS[v].key);
        SDL_snprintf(name, sizeof name, "%s_small", VARIANTS[v].key);
        destroy(art.small_boards[v]);
        art.small_boards[v] = load_image(renderer, asset_root, "boards", name);
    }
    destroy(art.table);
    art.table = load_image(renderer, asset_root, "boards", "table");
    // The table covers the whole canvas first thing in a frame: a copy, not a blend.
    if (art.table) SDL_SetTextureBlendMode(art.table, SDL_BLENDMODE_NONE);
}

void free_piece_art() {
    layers_forget();
    for (auto& side : art.pieces)
        for (SDL_Texture*& t : side) destroy(t);
    for (SDL_Texture*& t : art.dice) destroy(t);
}

void free_board_art() {
    layers_forget();
    for (SDL_Texture*& t : art.boards) destroy(t);
    for (SDL_Texture*& t : art.small_boards) destroy(t);
    destroy(art.table);
}

int die_slot(bool up, int image) {
    return (up ? 2 : 0) + (image & 1);
}

SDL_Texture* piece_texture(int side, int look) {
    if (side < 0 || side > 1) return nullptr;
    return art.pieces[side][clamp_look(look)];
}

SDL_Texture* die_texture(bool up, int image) {
    return art.dice[die_slot(up, image)];
}

SDL_Texture* board_texture(int variant) {
    return valid_variant(variant) ? art.boards[variant] : nullptr;
}

SDL_Texture* small_board_texture(int variant) {
    return valid_variant(variant) ? art.small_boards[variant] : nullptr;
}

SDL_Texture* table_texture() {
    return art.table;
}
