// The artwork store: piece, die, board and table pictures, kept for the run.
// A picture that is missing leaves its slot empty; the drawing paints a stand-in for it.
//
// Decoding the pictures is most of start-up, so it runs on a few threads of its own: the
// files are read into surfaces side by side (those the title screen shows first), and each
// becomes a texture on the drawing thread when it is first asked for, waiting only for its
// own file. load_*_art make every texture of their set before they return.
#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "core/paths.h"
#include "draw/layers.h"
#include "rules/rules.h"

namespace {
constexpr const char* DIE_NAMES[4] = {"die_down_1", "die_down_2", "die_up_1", "die_up_2"};

// Slots, in the order the files are decoded: what the first frame shows comes first, the
// largest of it first, so the threads finish together. Logs of missing files follow the
// order of making (pieces look by look, light before dark, dice; boards, then the table).
constexpr int PIECE_SLOT = 0;                              // [side][look]: 2 * look + side
constexpr int DIE_SLOT = PIECE_SLOT + 2 * LOOK_COUNT;      // 4 dice
constexpr int BOARD_SLOT = DIE_SLOT + 4;                   // [variant]: 2 * v, small 2 * v + 1
constexpr int TABLE_SLOT = BOARD_SLOT + 2 * VARIANT_COUNT; // the table
constexpr int SLOTS = TABLE_SLOT + 1;
constexpr int DECODE_ORDER[SLOTS] = {BOARD_SLOT,     TABLE_SLOT,     PIECE_SLOT,     PIECE_SLOT + 1,
                                     DIE_SLOT,       DIE_SLOT + 1,   DIE_SLOT + 2,   DIE_SLOT + 3,
                                     BOARD_SLOT + 2, BOARD_SLOT + 4, PIECE_SLOT + 2, PIECE_SLOT + 3,
                                     PIECE_SLOT + 4, PIECE_SLOT + 5, PIECE_SLOT + 6, PIECE_SLOT + 7,
                                     BOARD_SLOT + 1, BOARD_SLOT + 3, BOARD_SLOT + 5};
constexpr int MAX_THREADS = 6;
#ifdef __EMSCRIPTEN__
constexpr const char* TABLE_EXTENSION = ".jpg"; // the page's opaque table: a tenth of the PNG
#else
constexpr const char* TABLE_EXTENSION = ".png";
#endif

enum class Stage { EMPTY, QUEUED, DECODING, DECODED };

struct Picture {
    char path[FILE_PATH_BYTES];
    Stage stage;          // guarded by the store's lock
    SDL_Surface* surface; // decoded, not yet a texture; null when the file failed
    char error[256];      // why it failed
    SDL_Texture* texture;
    bool made; // texture (or its absence) settled
};

struct Artwork {
    Picture pictures[SLOTS];
    SDL_Renderer* renderer; // where textures are made on first use
    SDL_Mutex* lock;
    SDL_Condition* decoded;
    SDL_Thread* threads[MAX_THREADS];
    int thread_count;
};

Artwork art;

bool valid_variant(int variant) {
    return variant >= 0 && variant < VARIANT_COUNT;
}

void ensure_lock() {
    if (!art.lock) art.lock = SDL_CreateMutex();
    if (!art.decoded) art.decoded = SDL_CreateCondition();
}

// Made once in the format textures take as they are, so making the texture is a copy.
SDL_Surface* decode(const char* path, char* error, size_t error_size) {
    SDL_Surface* surface = IMG_Load(path);
    if (!surface) {
        SDL_snprintf(error, error_size, "%s", SDL_GetError());
        return nullptr;
    }
    const bool alpha = SDL_ISPIXELFORMAT_ALPHA(surface->format);
    const SDL_PixelFormat want = alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888;
    if (surface->format == want) return surface;
    SDL_Surface* converted = SDL_ConvertSurface(surface, want);
    if (!converted) return surface; // the texture converts it then
    SDL_DestroySurface(surface);
    return converted;
}

// Takes the next queued slot, or -1; called with the lock held.
int take_queued() {
    for (int slot : DECODE_ORDER) {
        if (art.pictures[slot].stage == Stage::QUEUED) {
            art.pictures[slot].stage = Stage::DECODING;
            return slot;
        }
    }
    return -1;
}

void decode_slot(int slot) {
    Picture& p = art.pictures[slot];
    char error[sizeof p.error] = "";
    SDL_Surface* surface = decode(p.path, error, sizeof error);
    SDL_LockMutex(art.lock);
    p.surface = surface;
    SDL_strlcpy(p.error, error, sizeof p.error);
    p.stage = Stage::DECODED;
    SDL_BroadcastCondition(art.decoded);
    SDL_UnlockMutex(art.lock);
}

int decode_worker(void*) {
    for (;;) {
        SDL_LockMutex(art.lock);
        const int slot = take_queued();
        SDL_UnlockMutex(art.lock);
        if (slot < 0) return 0;
        decode_slot(slot);
    }
}

void join_threads() {
    for (int i = 0; i < art.thread_count; i++) SDL_WaitThread(art.threads[i], nullptr);
    art.thread_count = 0;
}

// Queues the slots [first, last) from asset_root and starts threads for them; a slot whose
// texture exists is replaced.
void queue(const char* asset_root, int first, int last) {
    ensure_lock();
    join_threads(); // earlier threads have nothing left once their slots are settled
    SDL_LockMutex(art.lock);
    for (int slot = first; slot < last; slot++) {
        Picture& p = art.pictures[slot];
        if (p.texture) SDL_DestroyTexture(p.texture);
        if (p.surface) SDL_DestroySurface(p.surface);
        char name[64];
        const char* folder = "boards";
        const char* extension = ".png";
        if (slot < DIE_SLOT) {
            const int side = (slot - PIECE_SLOT) % 2, look = (slot - PIECE_SLOT) / 2;
            SDL_snprintf(name, sizeof name, "%s_%d", PIECE_SETS[side].file_stem, look + 1);
            folder = "pieces";
        } else if (slot < BOARD_SLOT) {
            SDL_snprintf(name, sizeof name, "%s", DIE_NAMES[slot - DIE_SLOT]);
            folder = "pieces";
        } else if (slot < TABLE_SLOT) {
            const int v = (slot - BOARD_SLOT) / 2;
            SDL_snprintf(name, sizeof name, (slot - BOARD_SLOT) % 2 ? "%s_small" : "%s",
                         VARIANTS[v].key);
        } else {
            SDL_snprintf(name, sizeof name, "table");
            extension = TABLE_EXTENSION;
        }
        p = Picture{};
        if (path_format(p.path, sizeof p.path, "%s/assets/%s/%s%s", asset_root, folder, name,
                        extension)) {
            p.stage = Stage::QUEUED;
        } else {
            // Settled as a file that failed, under its short name for the log; never opened.
            SDL_snprintf(p.path, sizeof p.path, "%s/%s%s", folder, name, extension);
            SDL_snprintf(p.error, sizeof p.error, "its path is longer than %d bytes",
                         int(sizeof p.path) - 1);
            p.stage = Stage::DECODED;
        }
    }
    SDL_UnlockMutex(art.lock);
    const int wanted = std::clamp(SDL_GetNumLogicalCPUCores(), 1, MAX_THREADS);
    for (int i = 0; i < std::min(wanted, last - first); i++) {
        SDL_Thread* t = SDL_CreateThread(decode_worker, "pellani-art", nullptr);
        if (!t) break; // the drawing thread decodes what no thread took
        art.threads[art.thread_count++] = t;
    }
}

// The slot's texture, decoding and making it on first use; null when the file is missing.
SDL_Texture* settle(int slot) {
    Picture& p = art.pictures[slot];
    if (p.made) return p.texture;
    if (!art.lock) return nullptr; // nothing was ever loaded
    SDL_LockMutex(art.lock);
    if (p.stage == Stage::EMPTY) { // not loaded
        SDL_UnlockMutex(art.lock);
        p.made = true;
        return nullptr;
    }
    if (p.stage == Stage::QUEUED) {
        p.stage = Stage::DECODING;
        SDL_UnlockMutex(art.lock);
        decode_slot(slot);
        SDL_LockMutex(art.lock);
    }
    while (p.stage != Stage::DECODED) SDL_WaitCondition(art.decoded, art.lock);
    SDL_Surface* surface = p.surface;
    p.surface = nullptr;
    SDL_UnlockMutex(art.lock);
    p.made = true;
    if (!surface) {
        SDL_Log("cannot load %s: %s (drawing a stand-in)", p.path, p.error);
        return nullptr;
    }
    p.texture = art.renderer ? SDL_CreateTextureFromSurface(art.renderer, surface) : nullptr;
    SDL_DestroySurface(surface);
    if (!p.texture) {
        SDL_Log("cannot load %s: %s (drawing a stand-in)", p.path, SDL_GetError());
        return nullptr;
    }
    // A copy kept for an earlier texture at this address must not stand for this one.
    layers_forget_picture(p.texture);
    SDL_SetTextureScaleMode(p.texture, SDL_SCALEMODE_LINEAR);
    // The table covers the whole canvas first thing in a frame: a copy, not a blend.
    if (slot == TABLE_SLOT) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
    return p.texture;
}

void settle_all(int first, int last) {
    for (int slot = first; slot < last; slot++) settle(slot);
}

void free_slots(int first, int last) {
    layers_forget();
    // Threads may still decode these slots (or others): wait until none of these is taken,
    // then drop them, all under the lock the threads read the slots with.
    if (art.lock) SDL_LockMutex(art.lock);
    for (int slot = first; slot < last; slot++)
        if (art.pictures[slot].stage == Stage::QUEUED) art.pictures[slot].stage = Stage::EMPTY;
    for (int slot = first; slot < last; slot++)
        while (art.pictures[slot].stage == Stage::DECODING)
            SDL_WaitCondition(art.decoded, art.lock);
    for (int slot = first; slot < last; slot++) {
        Picture& p = art.pictures[slot];
        if (p.texture) SDL_DestroyTexture(p.texture);
        if (p.surface) SDL_DestroySurface(p.surface);
        p = Picture{};
    }
    if (art.lock) SDL_UnlockMutex(art.lock);
}

} // namespace

int clamp_look(int look) {
    return look >= 0 && look < LOOK_COUNT ? look : 0;
}

SDL_Texture* load_image(SDL_Renderer* renderer, const char* asset_root, const char* subfolder,
                        const char* name) {
    char path[FILE_PATH_BYTES];
    if (!path_format(path, sizeof path, "%s/assets/%s/%s.png", asset_root, subfolder, name)) {
        SDL_Log("cannot load %s/%s.png: its path is longer than %d bytes (drawing a stand-in)",
                subfolder, name, int(sizeof path) - 1);
        return nullptr;
    }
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

void art_begin(const char* asset_root) {
    free_slots(0, SLOTS);
    queue(asset_root, 0, SLOTS);
}

void art_attach(SDL_Renderer* renderer) {
    art.renderer = renderer;
}

void load_piece_art(SDL_Renderer* renderer, const char* asset_root) {
    free_slots(PIECE_SLOT, BOARD_SLOT);
    art.renderer = renderer;
    queue(asset_root, PIECE_SLOT, BOARD_SLOT);
    settle_all(PIECE_SLOT, BOARD_SLOT);
}

void load_board_art(SDL_Renderer* renderer, const char* asset_root) {
    free_slots(BOARD_SLOT, SLOTS);
    art.renderer = renderer;
    queue(asset_root, BOARD_SLOT, SLOTS);
    settle_all(BOARD_SLOT, SLOTS);
}

void free_piece_art() {
    free_slots(PIECE_SLOT, BOARD_SLOT);
}

void free_board_art() {
    free_slots(BOARD_SLOT, SLOTS);
    join_threads(); // nothing is left for them once every slot is free
}

int die_slot(bool up, int image) {
    return (up ? 2 : 0) + (image & 1);
}

SDL_Texture* piece_texture(int side, int look) {
    if (side < 0 || side > 1) return nullptr;
    return settle(PIECE_SLOT + 2 * clamp_look(look) + side);
}

SDL_Texture* die_texture(bool up, int image) {
    return settle(DIE_SLOT + die_slot(up, image));
}

SDL_Texture* board_texture(int variant) {
    return valid_variant(variant) ? settle(BOARD_SLOT + 2 * variant) : nullptr;
}

SDL_Texture* small_board_texture(int variant) {
    return valid_variant(variant) ? settle(BOARD_SLOT + 2 * variant + 1) : nullptr;
}

SDL_Texture* table_texture() {
    return settle(TABLE_SLOT);
}
