#pragma once
// Shapes, colours and the pointer test of the drawing toolkit.
//
// Every shape is one renderer call with a fixed vertex and index count, whatever its
// size: the builders below fill a Mesh on the caller's stack (nothing is allocated and
// nothing survives a call), and the draw functions send that mesh in one geometry call.
// Tests inspect the builders; screens call the draw functions. No shape changes the
// renderer's blend mode, which start-up sets to alpha blending.

#include <SDL3/SDL.h>

#include <cstdint>

struct Input;

constexpr float PI = 3.14159265358979f; // for the shapes and the motions drawn with them

// ---- Colours: packed 0xAABBGGRR (red in the low byte) ----
using Rgba = uint32_t;

constexpr Rgba COLOUR_TEXT = 0xFFDEF0F6;         // main text, button labels
constexpr Rgba COLOUR_TEXT_DIM = 0xFFC8B2B2;     // secondary text
constexpr Rgba COLOUR_HIGHLIGHT = 0xFF50BEF6;    // chosen or active things, selection ring
constexpr Rgba COLOUR_FRAME = 0xFF5C7078;        // outlines, panel borders
constexpr Rgba COLOUR_BUTTON = 0xFF8A422C;       // button face, chosen tile
constexpr Rgba COLOUR_BUTTON_HOVER = 0xFFB85E42; // button face under the pointer
constexpr Rgba COLOUR_BUTTON_DOWN = 0xFF6E3422;  // button face pressed, the pointer on it
constexpr Rgba COLOUR_TILE = 0xFA3E2320;         // tiles and inner boxes
constexpr Rgba COLOUR_PANEL = 0xE82C1816;        // panel fill
constexpr Rgba COLOUR_FOCUS = COLOUR_TEXT;       // the keyboard focus ring: apart from the
                                                 // gold of what is chosen and the hover

constexpr uint8_t rgba_red(Rgba c) {
    return uint8_t(c & 0xFF);
}
constexpr uint8_t rgba_green(Rgba c) {
    return uint8_t((c >> 8) & 0xFF);
}
constexpr uint8_t rgba_blue(Rgba c) {
    return uint8_t((c >> 16) & 0xFF);
}
constexpr uint8_t rgba_alpha(Rgba c) {
    return uint8_t(c >> 24);
}
constexpr Rgba rgba_with_alpha(Rgba c, uint8_t a) {
    return (c & 0x00FFFFFFu) | (Rgba(a) << 24);
}

// ---- Fixed segment counts ----
constexpr int ELLIPSE_VERTICES = 49, ELLIPSE_INDICES = 144;
constexpr int ROUND_RECT_VERTICES = 29, ROUND_RECT_INDICES = 84;
constexpr int LINE_VERTICES = 4, LINE_INDICES = 6;
constexpr int RING_VERTICES = 96, RING_INDICES = 288;

// One shape's triangles; the largest shape (the ring) sets the capacity.
struct Mesh {
    SDL_Vertex vertices[RING_VERTICES];
    int indices[RING_INDICES];
    int vertex_count; // 0 means nothing to draw
    int index_count;
};

// ---- Mesh builders (pure; each overwrites the whole mesh) ----
void ellipse_mesh(Mesh& m, float cx, float cy, float rx, float ry, Rgba colour); // fan of 48
void round_rect_mesh(Mesh& m, float x, float y, float w, float h, float radius,
                     Rgba colour);                       // fan of 28
float round_rect_radius(float w, float h, float radius); // radius actually used
void thick_line_mesh(Mesh& m, float x1, float y1, float x2, float y2, float thickness,
                     Rgba colour); // empty when too short
void round_outline_mesh(Mesh& m, float x, float y, float w, float h, float radius, float thickness,
                        Rgba colour); // strip of 56 along a rounded rectangle's inner edge
void ring_mesh(Mesh& m, float cx, float cy, float radius, float thickness, Rgba colour); // strip

// ---- Drawing (one renderer call each) ----
void draw_mesh(SDL_Renderer* r, const Mesh& m); // one geometry call
void fill_rect(SDL_Renderer* r, float x, float y, float w, float h, Rgba colour);
void fill_ellipse(SDL_Renderer* r, float cx, float cy, float rx, float ry, Rgba colour);
void fill_round_rect(SDL_Renderer* r, float x, float y, float w, float h, float radius,
                     Rgba colour);
void draw_panel(SDL_Renderer* r, float x, float y, float w, float h, Rgba fill,
                Rgba border); // covers 2 units beyond the rectangle on every side
void draw_thick_line(SDL_Renderer* r, float x1, float y1, float x2, float y2, float thickness,
                     Rgba colour); // flat ends at the end points
void draw_round_outline(SDL_Renderer* r, float x, float y, float w, float h, float radius,
                        float thickness, Rgba colour); // the rim alone, inside the rectangle
void draw_ring(SDL_Renderer* r, float cx, float cy, float radius, float thickness, Rgba colour);

// ---- Pointer test and small numerics ----
bool hit_rect(const Input& input, float x, float y, float w,
              float h); // the pointer is on it: left/top in, right/bottom out
uint32_t control_id(const char* label, float x, float y, float w,
                    float h); // a control's id: its label and place hashed; never 0
bool control_active(Input& input, uint32_t id, float x, float y, float w,
                    float h); // the press belongs to this control: the first one drawn
                              // under a new press claims it, and keeps it while held
float smoothstep(float v, float e0, float e1); // eased ratio in [0, 1]
struct SinCos {
    float sine;
    float cosine;
};
SinCos sin_cos(float angle); // sine, then cosine, of an angle in radians
