// The store of kept copies: pictures at their drawn size and painted layers.

#include "draw/layers.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float CANVAS_WIDTH = 1920, CANVAS_HEIGHT = 1080;
constexpr int MAX_SIDE = 4096; // larger copies are not made

// Pictures drawn every frame at one size, and layers painted from large shapes, are made
// once into a texture of exactly the pixels they cover: the software renderer spends tens of
// milliseconds a frame on a scaled copy of a large picture or on a large translucent shape.
struct CachedLayer {
    const void* what; // the picture, or what the painter draws
    uint64_t kind;    // 0 a picture; others the caller's
    int phase;        // where the painting lies within the first pixel, in eighths
    int w, h;         // output pixels
    SDL_Texture* copy;
    uint64_t used;
};
constexpr int CACHED_LAYERS = 48;
constexpr int LARGE_LAYER_PIXELS = 256 * 1024;
CachedLayer layers[CACHED_LAYERS];
uint64_t layer_clock = 0;

void forget_all() {
    for (CachedLayer& c : layers) {
        if (c.copy) SDL_DestroyTexture(c.copy);
        c = CachedLayer{};
    }
}

// The layer being painted, if any, and its scale: what it holds may come from copies too.
SDL_Texture* painting = nullptr;
float painting_scale = 0;

// Canvas units to output pixels: the letterbox scale, the scale of the layer being painted,
// or 0 when drawing into another target, where nothing is kept.
float output_scale(SDL_Renderer* renderer) {
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    if (target) return target == painting ? painting_scale : 0;
    int w = 0, h = 0;
    if (!SDL_GetCurrentRenderOutputSize(renderer, &w, &h)) return 0;
    return std::min(float(w) / CANVAS_WIDTH, float(h) / CANVAS_HEIGHT);
}

// Colour painted over a transparent target is left multiplied by its coverage; dividing it
// out again lets the layer be drawn with ordinary blending, the renderer's quick path.
void unpremultiply(SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        Uint8* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = Uint8(std::min(255u, (p[c] * 255u + a / 2) / a));
        }
    }
}

bool opaque(const SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x)
            if (p[4 * x + 3] != 255) return false;
    }
    return true;
}

// How a layer's colours come out of its painting.
enum class Painting {
    picture, // one picture copied whole: its own colours and alpha
    shapes,  // anything over transparency: colours left multiplied by coverage
    opaque,  // covers every pixel: nothing to see through, nothing to correct
};

// Paints into a new transparent w x h texture with canvas units scaled by s; painted shapes
// are read back and made straight.
SDL_Texture* paint_layer(SDL_Renderer* renderer, int w, int h, float s, LayerPainter paint,
                         const void* context, Painting painting_kind) {
    const bool straight = painting_kind != Painting::shapes;
    const bool solid_painting = painting_kind == Painting::opaque;
    // An opaque layer is painted in the window's own pixel format, so it is later copied row
    // by row rather than converted.
    SDL_Texture* target = SDL_CreateTexture(
        renderer, solid_painting ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_ARGB8888,
        SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return nullptr;
    // A layer may be painted while another is (a copy inside a copy): come back to it after.
    SDL_Texture* outer = SDL_GetRenderTarget(renderer);
    SDL_Texture* outer_painting = painting;
    const float outer_scale = painting_scale;
    if (!SDL_SetRenderTarget(renderer, target)) {
        SDL_DestroyTexture(target);
        return nullptr;
    }
    painting = target;
    painting_scale = s;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    SDL_SetRenderScale(renderer, s, s);
    paint(renderer, context, 0, 0);
    SDL_Texture* layer = target;
    bool solid = solid_painting;
    if (!straight) {
        layer = nullptr;
        SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
        SDL_Surface* pixels = read ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_ARGB8888) : nullptr;
        if (pixels) {
            unpremultiply(pixels);
            solid = opaque(pixels);
            // Without an alpha channel an opaque copy matches the window's own pixels and
            // is copied row by row, not converted.
            SDL_Surface* plain =
                solid ? SDL_ConvertSurface(pixels, SDL_PIXELFORMAT_XRGB8888) : nullptr;
            layer = SDL_CreateTextureFromSurface(renderer, plain ? plain : pixels);
            SDL_DestroySurface(plain);
        }
        SDL_DestroySurface(pixels);
        SDL_DestroySurface(read);
    }
    SDL_SetRenderTarget(renderer, outer);
    if (outer) SDL_SetRenderScale(renderer, outer_scale, outer_scale);
    painting = outer_painting;
    painting_scale = outer_scale;
    if (layer != target) SDL_DestroyTexture(target);
    if (!layer) return nullptr;
    // A layer with no see-through pixel is copied, not blended: several times quicker.
    SDL_SetTextureBlendMode(layer, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(layer, SDL_SCALEMODE_LINEAR);
    return layer;
}

void paint_picture(SDL_Renderer* renderer, const void* context, float, float) {
    SDL_Texture* picture = static_cast<SDL_Texture*>(const_cast<void*>(context));
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 alpha = 255;
    SDL_GetTextureBlendMode(picture, &mode);
    SDL_GetTextureAlphaMod(picture, &alpha);
    SDL_SetTextureAlphaMod(picture, 255);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE); // its own alpha, not blended
    float w = 0, h = 0;
    SDL_GetRenderScale(renderer, &w, &h);
    int pw = 0, ph = 0;
    SDL_GetCurrentRenderOutputSize(renderer, &pw, &ph);
    const SDL_FRect all = {0, 0, float(pw) / w, float(ph) / h};
    SDL_RenderTexture(renderer, picture, nullptr, &all);
    SDL_SetTextureBlendMode(picture, mode);
    SDL_SetTextureAlphaMod(picture, alpha);
}

// A painter and where, within the copy's first pixel, its corner lies.
struct LayerPlace {
    LayerPainter paint;
    const void* context;
    float x, y;
};

void paint_placed(SDL_Renderer* renderer, const void* context, float, float) {
    const LayerPlace& place = *static_cast<const LayerPlace*>(context);
    place.paint(renderer, place.context, place.x, place.y);
}

// The cached layer for (what, kind) at w x h pixels, painted now when there is none.
SDL_Texture* cached_layer(SDL_Renderer* renderer, const void* what, uint64_t kind, int phase, int w,
                          int h, float s, LayerPainter paint, const void* context,
                          Painting painting_kind) {
    bool victim_large = false;
    // The least recently used goes first, a small one before a large: a large copy costs
    // a frame's worth of time to paint again.
    CachedLayer* victim = nullptr;
    for (CachedLayer& c : layers) {
        if (c.copy && c.what == what && c.kind == kind && c.phase == phase && c.w == w &&
            c.h == h) {
            c.used = ++layer_clock;
            return c.copy;
        }
        const bool large = c.w * c.h >= LARGE_LAYER_PIXELS;
        if (!victim || (!large && victim_large) ||
            (large == victim_large && c.used < victim->used)) {
            victim = &c;
            victim_large = large;
        }
    }
    if (victim->copy) SDL_DestroyTexture(victim->copy);
    // Held while painting, so a copy made inside this one takes another slot.
    *victim = CachedLayer{nullptr, 0, 0, 0, 0, nullptr, ++layer_clock};
    SDL_Texture* copy = paint_layer(renderer, w, h, s, paint, context, painting_kind);
    *victim = CachedLayer{what, kind, phase, w, h, copy, ++layer_clock};
    return victim->copy;
}

// Draws a cached w x h pixel texture at a canvas point, at exactly its own pixel size.
void draw_exact(SDL_Renderer* renderer, SDL_Texture* copy, float x, float y, int w, int h,
                float s) {
    const SDL_FRect exact = {(std::floor(x * s) + 0.25f) / s, (std::floor(y * s) + 0.25f) / s,
                             (float(w) + 0.25f) / s, (float(h) + 0.25f) / s};
    SDL_RenderTexture(renderer, copy, nullptr, &exact);
}
} // namespace

void draw_picture(SDL_Renderer* renderer, SDL_Texture* picture, const SDL_FRect& dst) {
    const float s = output_scale(renderer);
    float tw = 0, th = 0;
    SDL_GetTextureSize(picture, &tw, &th);
    const int w = int(dst.w * s + 0.5f), h = int(dst.h * s + 0.5f);
    // A picture no larger than its place is drawn as it is: a copy would gain nothing.
    SDL_Texture* copy = nullptr;
    if (s > 0 && w > 0 && h > 0 && w <= MAX_SIDE && h <= MAX_SIDE && float(w) < tw)
        copy = cached_layer(renderer, picture, 0, 0, w, h, s, paint_picture, picture,
                            Painting::picture);
    if (!copy) {
        SDL_RenderTexture(renderer, picture, nullptr, &dst);
        return;
    }
    Uint8 alpha = 255;
    SDL_GetTextureAlphaMod(picture, &alpha);
    SDL_SetTextureAlphaMod(copy, alpha);
    draw_exact(renderer, copy, dst.x, dst.y, w, h, s);
}

namespace {
void draw_layer_as(SDL_Renderer* renderer, const void* what, uint64_t kind, const SDL_FRect& area,
                   LayerPainter paint, const void* context, Painting painting_kind) {
    const float s = output_scale(renderer);
    SDL_Texture* copy = nullptr;
    // The copy stands on whole pixels; the painting keeps its place within the first one,
    // rounded to eighths: a copy serves every place that rounds alike, and its painting
    // stands on the rounded place, clear of the float noise that would tip a picture's
    // edge over a pixel boundary.
    const long ex8 = s > 0 ? std::lround(area.x * s * 8) : 0,
               ey8 = s > 0 ? std::lround(area.y * s * 8) : 0;
    const float px = float(ex8 >> 3), py = float(ey8 >> 3); // floor, also below zero
    const int ex = int(ex8 & 7), ey = int(ey8 & 7);
    const int w = s > 0 ? int(std::ceil((area.x + area.w) * s) - px) : 0;
    const int h = s > 0 ? int(std::ceil((area.y + area.h) * s) - py) : 0;
    const int phase = ex * 8 + ey;
    if (s > 0 && w > 0 && h > 0 && w <= MAX_SIDE && h <= MAX_SIDE) {
        LayerPlace place = {paint, context, float(ex) / (8 * s), float(ey) / (8 * s)};
        copy =
            cached_layer(renderer, what, kind, phase, w, h, s, paint_placed, &place, painting_kind);
    }
    if (!copy) {
        paint(renderer, context, area.x, area.y); // in place
        return;
    }
    draw_exact(renderer, copy, px / s, py / s, w, h, s);
}

} // namespace

void draw_layer(SDL_Renderer* renderer, const void* what, uint64_t kind, const SDL_FRect& area,
                LayerPainter paint, const void* context) {
    draw_layer_as(renderer, what, kind, area, paint, context, Painting::shapes);
}

void draw_opaque_layer(SDL_Renderer* renderer, const void* what, uint64_t kind,
                       const SDL_FRect& area, LayerPainter paint, const void* context) {
    draw_layer_as(renderer, what, kind, area, paint, context, Painting::opaque);
}

void layers_forget() {
    forget_all();
}

void layers_forget_picture(const void* what) {
    for (CachedLayer& c : layers) {
        if (c.what != what) continue;
        if (c.copy) SDL_DestroyTexture(c.copy);
        c = CachedLayer{};
    }
}

int layers_kept() {
    int n = 0;
    for (const CachedLayer& c : layers) n += c.copy != nullptr;
    return n;
}
