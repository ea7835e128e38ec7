#pragma once
// Kept copies of what is costly to draw. The software renderer spends milliseconds on every
// large translucent shape and tens of them on a scaled copy of a large picture, each frame;
// drawn from a texture of exactly the pixels it covers, the same thing costs a plain blend.
// A copy is made on first use, at the window's output size (a resized window makes new
// ones), and kept in a small least-recently-used store; drawing into any other target draws
// directly. Copies are textures of the renderer: layers_forget before it is destroyed.

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;

using LayerPainter = void (*)(SDL_Renderer* renderer, const void* context, float x,
                              float y); // paints with the layer's corner at (x, y)

void draw_picture(SDL_Renderer* renderer, SDL_Texture* picture,
                  const SDL_FRect& dst); // as SDL_RenderTexture; through a copy when the
                                         // picture is larger than its place
void draw_layer(SDL_Renderer* renderer, const void* what, uint64_t kind, const SDL_FRect& area,
                LayerPainter paint,
                const void* context); // what `paint` draws in `area`, painted once per
                                      // (what, kind, size); they must name one painting
void draw_opaque_layer(SDL_Renderer* renderer, const void* what, uint64_t kind,
                       const SDL_FRect& area, LayerPainter paint,
                       const void* context);  // the same for a painting that covers every
                                              // pixel of its area: copied, not blended
void layers_forget();                         // frees every copy
void layers_forget_picture(const void* what); // frees the copies kept for `what`
int layers_kept();                            // copies in the store, for tests
