#pragma once
// Text in two faces: a body face below text scale 2.5 and a display face from 2.5 up.
// Every distinct (text, face, pixel size) is rendered once into a texture and kept in a
// cache of 1024 entries (least recently drawn goes first); texts are rendered at the
// output resolution and drawn at 1/os, so they stay sharp at any window size. Without the
// font engine or the body font everything falls back to SDL's 8x8 debug font.
// Letters the display face lacks come from the body face; letters neither has, from a
// system font that fontconfig names on the first text needing one (where the build has
// fontconfig; without it, the font of such letters packed beside the faces, as in the
// browser). What no font has is drawn as the face's box, and logged once a letter.
//
// Text scale: one unit is 8 canvas units of debug font (a glyph per character), 11 px of
// body, 10 px of display. A formatted text longer than 511 bytes is cut there, or before
// the character that would be split.
// Vertically, y is the top of a line box 8*scale high; the text is centred on y + 4*scale.
// Main thread only. Outside text (names, file text) goes in as the argument of "%s".
// The cache holds textures of one renderer: call text_shutdown before destroying it.

#include <SDL3/SDL_rect.h>

#include <cstdint>

#include "core/utf8.h"
#include "draw/shapes.h"

struct SDL_Renderer;

enum FontFace : int { FONT_BODY = 0, FONT_DISPLAY = 1 };

// Start-up and shutdown
bool text_init(const char* asset_root); // engine and body font; false: the debug font for the run
void text_shutdown();                   // frees the cache and fonts, stops the engine

// Drawing and layout
void draw_text(SDL_Renderer* renderer, float x, float y, float scale, Rgba colour,
               const char* format, ...) __attribute__((format(printf, 6, 7))); // left edge at x
void draw_text_centred(SDL_Renderer* renderer, float cx, float y, float scale, Rgba colour,
                       const char* format, ...)
    __attribute__((format(printf, 6, 7)));                            // centred on cx
float measure_text(const char* text, float scale);                    // width in canvas units
const char* fit_text(const char* text, float scale, float max_width); // text, a "..." copy, or ""
float fit_scale(const char* text, float scale, float max_width); // scale, or the smaller one at
                                                                 // which text fits (a heading)
float text_line_height(float scale);                             // 13 * scale, the line advance

// Sizing rules, exposed for layout code and tests
float text_output_scale(SDL_Renderer* renderer); // output height / 1080, at least 0.5; 1 if unknown
FontFace text_face(float scale);                 // display from 2.5 up, else body
int text_pixel_size(float scale, float out_scale); // scale * (10 or 11) * os + 0.5, truncated
int text_font_slot(int pixel_size);                // slot c of the font table; opened at 2c px

// Where texts must stay: the innermost place a caller declared (a control's face, a row, a
// panel), or the window where none is. Places nest 8 deep (deeper ones are counted, not kept).
void text_bounds_push(SDL_FRect bounds); // the texts drawn until the pop stay within bounds
void text_bounds_pop();                  // back to the place declared before

// Inspection, for tests only
struct TextPlaced {
    char text[64];    // the text drawn, cut to whole characters
    SDL_FRect ink;    // its drawn pixels' box in canvas units, within the clip rectangle
    SDL_FRect bounds; // the innermost place declared around it, or the canvas
    bool declared;    // bounds came from a push, not the canvas
};
void text_record(bool on);                // on: each text drawn from now is kept (the cache is
                                          // emptied, so every ink is measured); off: none
int text_placed_count();                  // texts kept since text_record or text_placed_clear
const TextPlaced& text_placed(int index); // one of them, in drawing order
void text_placed_clear();                 // forgets them; recording goes on
int text_bounds_depth();                  // pushes not yet popped: 0 between frames
bool text_fonts_available();              // true between a good text_init and text_shutdown
bool text_cached(const char* text, float scale); // the text has a cache entry at the current size
std::uint64_t text_render_count();               // texts rendered into textures since start-up
const char* text_system_font(); // its file once a text needed it; "" before, or without one
