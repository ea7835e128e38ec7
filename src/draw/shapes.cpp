/*
 * Turns shapes into coloured triangles and decides which control a pointer press belongs to. A
 * draw function has a builder fill a Mesh on its stack and passes it to draw_mesh; a plain
 * rectangle goes straight to the renderer. Large filled ellipses, rounded rectangles and panels go
 * through draw_layer instead, which calls back one of the paint functions when it has no matching
 * copy, and those use the same builders. The press test works on the shared Input: control_id
 * makes the number that control_active stores in `active`, so drawing order settles who gets a
 * press.
 */
#include "draw/shapes.h"

#include "core/app.h"
#include "draw/layers.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int FAN_STEPS = 48;    // rim points of an ellipse and of a ring
// Both ends of the quarter turn are counted: 0, 15, ... 90 degrees are seven points, so four
// corners give a rim of 28.
constexpr int CORNER_POINTS = 7; // per rounded corner: a quarter turn in 15-degree steps
constexpr int CORNERS = 4;

SDL_FColor to_fcolor(Rgba c) {
    return SDL_FColor{rgba_red(c) / 255.0f, rgba_green(c) / 255.0f, rgba_blue(c) / 255.0f,
                      rgba_alpha(c) / 255.0f};
}

// The texture coordinate is a placeholder, since draw_mesh passes no texture.
void put_vertex(Mesh& m, int i, float x, float y, const SDL_FColor& colour) {
    m.vertices[i].position = SDL_FPoint{x, y};
    m.vertices[i].color = colour;
    m.vertices[i].tex_coord = SDL_FPoint{0.0f, 0.0f};
}

// Triangle t owns indices 3t to 3t + 2. The counts are left alone here; a builder must set them
// itself.
void put_triangle(Mesh& m, int t, int a, int b, int c) {
    m.indices[3 * t] = a;
    m.indices[3 * t + 1] = b;
    m.indices[3 * t + 2] = c;
}

// Triangles (0, k, k mod n + 1) for k in 1..n: a closed fan around vertex 0.
void close_fan(Mesh& m, int rim) {
    // The modulo joins the last rim point to the first: with a rim of 48, the last triangle is (0,
    // 48, 1).
    for (int k = 1; k <= rim; ++k) put_triangle(m, k - 1, 0, k, (k % rim) + 1);
    m.vertex_count = rim + 1;
    m.index_count = 3 * rim;
}

// Shapes from this many square canvas units on are drawn from kept copies: the renderer
// fills large translucent triangles slowly, and panels stand still frame after frame.
constexpr float KEPT_AREA = 12000;
constexpr float KEPT_ELLIPSE_AREA = 3600; // the rows' slot shadows and larger
// The three values are equal but their addresses differ, so a `kind` need only be distinct among
// layers of the same shape.
const char ROUND_RECT_LAYER = 0, PANEL_LAYER = 0, ELLIPSE_LAYER = 0; // addresses name layers

// What a painter needs beyond its position. These live on the drawing function's stack, which is
// enough because draw_layer paints before it returns and keeps only the finished texture.
struct RoundRect {
    float w, h, radius;
    Rgba colour;
};
struct Disc {
    float rx, ry;
    Rgba colour;
};
struct Panel {
    float w, h;
    Rgba fill, border;
};

void paint_round_rect(SDL_Renderer* r, const void* context, float x, float y) {
    const RoundRect& shape = *static_cast<const RoundRect*>(context);
    Mesh m;
    round_rect_mesh(m, x, y, shape.w, shape.h, shape.radius, shape.colour);
    draw_mesh(r, m);
}

// Painters are given the layer's top left corner, while ellipse_mesh wants the centre, hence the
// added radii.
void paint_disc(SDL_Renderer* r, const void* context, float x, float y) {
    const Disc& disc = *static_cast<const Disc*>(context);
    Mesh m;
    ellipse_mesh(m, x + disc.rx, y + disc.ry, disc.rx, disc.ry, disc.colour);
    draw_mesh(r, m);
}

// The corner given is the border's, 2 units outside the panel proper. The border is a whole filled
// shape beneath the fill, so a translucent fill lets its colour through. Radii 16 and 14 share
// their corner centres, which keeps the visible band 2 units wide around the bends.
void paint_panel(SDL_Renderer* r, const void* context, float x, float y) {
    const Panel& panel = *static_cast<const Panel*>(context);
    Mesh m;
    round_rect_mesh(m, x, y, panel.w + 4.0f, panel.h + 4.0f, 16.0f, panel.border);
    draw_mesh(r, m);
    round_rect_mesh(m, x + 2.0f, y + 2.0f, panel.w, panel.h, 14.0f, panel.fill);
    draw_mesh(r, m);
}

} // namespace

void ellipse_mesh(Mesh& m, float cx, float cy, float rx, float ry, Rgba colour) {
    const SDL_FColor fc = to_fcolor(colour);
    put_vertex(m, 0, cx, cy, fc);
    for (int k = 1; k <= FAN_STEPS; ++k) {
        const SinCos sc = sin_cos(float(k - 1) * 2.0f * PI / FAN_STEPS);
        put_vertex(m, k, cx + rx * sc.cosine, cy + ry * sc.sine, fc);
    }
    close_fan(m, FAN_STEPS);
}

// Limits the radius to half the shorter side, so that opposite corners meet at most. For 20 by 10
// and radius 14, the width brings it to 10 and then the height to 5.
float round_rect_radius(float w, float h, float radius) {
    float r = radius;
    if (2.0f * r > w) r = w / 2.0f;
    if (h < 2.0f * r) r = h / 2.0f;
    return r;
}

void round_rect_mesh(Mesh& m, float x, float y, float w, float h, float radius, Rgba colour) {
    const SDL_FColor fc = to_fcolor(colour);
    const float r = round_rect_radius(w, h, radius);
    // Top right, top left, bottom left, bottom right: the order in which the falling angles below
    // reach them, y growing downwards. Corner 0 turns from pointing right to pointing up, and
    // corner 1 carries on from there; another order would make the rim cross itself. The straight
    // sides need no points of their own, being the gaps between one corner's last point and the
    // next one's first.
    const float centres[CORNERS][2] = {
        {x + w - r, y + r}, {x + r, y + r}, {x + r, y + h - r}, {x + w - r, y + h - r}};
    put_vertex(m, 0, x + w / 2.0f, y + h / 2.0f, fc);
    int v = 1;
    for (int i = 0; i < CORNERS; ++i) {
        for (int j = 0; j < CORNER_POINTS; ++j) {
            const SinCos sc = sin_cos(-float(i) * PI / 2.0f - float(j) * PI / 12.0f);
            put_vertex(m, v++, centres[i][0] + r * sc.cosine, centres[i][1] + r * sc.sine, fc);
        }
    }
    close_fan(m, CORNERS * CORNER_POINTS);
}

void round_outline_mesh(Mesh& m, float x, float y, float w, float h, float radius, float thickness,
                        Rgba colour) {
    // The rim of round_rect_mesh twice, the inner one nearer each corner's centre, joined
    // by a strip: vertex 2k on the outside, 2k + 1 inside.
    const SDL_FColor fc = to_fcolor(colour);
    const float r = round_rect_radius(w, h, radius);
    const float inner = std::fmax(r - thickness, 0.0f);
    // The thickness stops at half the shorter side, where the inner rims of opposite sides meet
    // instead of passing each other.
    const float t = std::fmin(thickness, std::fmin(w, h) / 2.0f);
    const float centres[CORNERS][2] = {
        {x + w - r, y + r}, {x + r, y + r}, {x + r, y + h - r}, {x + w - r, y + h - r}};
    // The inner rim's corner centres move inwards when the thickness is above the radius.
    const float shift = std::fmax(t - r, 0.0f);
    // Signs follow the order of `centres`, each pointing into the rectangle. With radius 4 and
    // thickness 6 in a 100 by 40 box, `inner` is 0 and `shift` is 2, so the inner corner is a
    // sharp point 6 units in from both sides.
    const float inward[CORNERS][2] = {
        {-shift, shift}, {shift, shift}, {shift, -shift}, {-shift, -shift}};
    int v = 0;
    for (int i = 0; i < CORNERS; ++i) {
        for (int j = 0; j < CORNER_POINTS; ++j) {
            const SinCos sc = sin_cos(-float(i) * PI / 2.0f - float(j) * PI / 12.0f);
            put_vertex(m, v++, centres[i][0] + r * sc.cosine, centres[i][1] + r * sc.sine, fc);
            put_vertex(m, v++, centres[i][0] + inward[i][0] + inner * sc.cosine,
                       centres[i][1] + inward[i][1] + inner * sc.sine, fc);
        }
    }
    const int rim = CORNERS * CORNER_POINTS;
    for (int k = 0; k < rim; ++k) {
        // The last step wraps to the start: k = 27 gives a = 54 and b = 0, closing the strip with
        // (54, 0, 55) and (55, 0, 1).
        const int a = 2 * k, b = 2 * ((k + 1) % rim);
        put_triangle(m, 2 * k, a, b, a + 1);
        put_triangle(m, 2 * k + 1, a + 1, b, b + 1);
    }
    m.vertex_count = 2 * rim;
    m.index_count = 6 * rim;
}

void thick_line_mesh(Mesh& m, float x1, float y1, float x2, float y2, float thickness,
                     Rgba colour) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A shorter line has no dependable direction and the division below could be by zero. Zero
    // counts make draw_mesh skip it; the arrays keep their old contents.
    if (length < 0.01f) {
        m.vertex_count = 0;
        m.index_count = 0;
        return;
    }
    // Half the thickness along the line's normal. From (0, 0) to (10, 0) at thickness 4 this is
    // (0, 2), giving corners at y = 2 and y = -2.
    const float nx = -dy / length * thickness * 0.5f;
    const float ny = dx / length * thickness * 0.5f;
    const SDL_FColor fc = to_fcolor(colour);
    put_vertex(m, 0, x1 + nx, y1 + ny, fc);
    put_vertex(m, 1, x2 + nx, y2 + ny, fc);
    put_vertex(m, 2, x2 - nx, y2 - ny, fc);
    put_vertex(m, 3, x1 - nx, y1 - ny, fc);
    put_triangle(m, 0, 0, 1, 2);
    put_triangle(m, 1, 0, 2, 3);
    m.vertex_count = LINE_VERTICES;
    m.index_count = LINE_INDICES;
}

// The radius runs to the middle of the band: radius 10 and thickness 4 cover 8 to 12. Even
// vertices are inside and odd ones outside, the reverse of round_outline_mesh.
void ring_mesh(Mesh& m, float cx, float cy, float radius, float thickness, Rgba colour) {
    const SDL_FColor fc = to_fcolor(colour);
    const float inner = radius - thickness / 2.0f;
    const float outer = radius + thickness / 2.0f;
    for (int s = 0; s < FAN_STEPS; ++s) {
        const SinCos sc = sin_cos(float(s) * 2.0f * PI / FAN_STEPS);
        put_vertex(m, 2 * s, cx + inner * sc.cosine, cy + inner * sc.sine, fc);
        put_vertex(m, 2 * s + 1, cx + outer * sc.cosine, cy + outer * sc.sine, fc);
        const int n = 2 * ((s + 1) % FAN_STEPS);
        put_triangle(m, 2 * s, 2 * s, 2 * s + 1, n + 1);
        put_triangle(m, 2 * s + 1, 2 * s, n + 1, n);
    }
    m.vertex_count = RING_VERTICES;
    m.index_count = RING_INDICES;
}

void draw_mesh(SDL_Renderer* r, const Mesh& m) {
    if (m.vertex_count == 0) return;
    SDL_RenderGeometry(r, nullptr, m.vertices, m.vertex_count, m.indices, m.index_count);
}

void fill_rect(SDL_Renderer* r, float x, float y, float w, float h, Rgba colour) {
    // The renderer's draw colour stays changed after the call.
    SDL_SetRenderDrawColor(r, rgba_red(colour), rgba_green(colour), rgba_blue(colour),
                           rgba_alpha(colour));
    const SDL_FRect rect{x, y, w, h};
    SDL_RenderFillRect(r, &rect);
}

void fill_ellipse(SDL_Renderer* r, float cx, float cy, float rx, float ry, Rgba colour) {
    // Measured on the bounding box, not the ellipse itself: radii of 30 by 30 just reach 3600.
    if (4 * rx * ry >= KEPT_ELLIPSE_AREA) {
        const Disc disc = {rx, ry, colour};
        // The colour is enough, as the radii show in the layer's size, which the store compares as
        // well.
        const uint64_t kind = uint64_t(colour);
        draw_layer(r, &ELLIPSE_LAYER, kind, SDL_FRect{cx - rx, cy - ry, 2 * rx, 2 * ry}, paint_disc,
                   &disc);
        return;
    }
    Mesh m;
    ellipse_mesh(m, cx, cy, rx, ry, colour);
    draw_mesh(r, m);
}

void fill_round_rect(SDL_Renderer* r, float x, float y, float w, float h, float radius,
                     Rgba colour) {
    if (w * h >= KEPT_AREA) {
        const RoundRect shape = {w, h, radius, colour};
        // The radius does not show in the size, so it joins the key in eighths above the colour's
        // 32 bits: radius 14 is stored as 112. Radii that agree to the eighth share a copy.
        const uint64_t kind = uint64_t(colour) | uint64_t(radius * 8.0f) << 32;
        draw_layer(r, &ROUND_RECT_LAYER, kind, SDL_FRect{x, y, w, h}, paint_round_rect, &shape);
        return;
    }
    Mesh m;
    round_rect_mesh(m, x, y, w, h, radius, colour);
    draw_mesh(r, m);
}

void draw_panel(SDL_Renderer* r, float x, float y, float w, float h, Rgba fill, Rgba border) {
    if (w * h >= KEPT_AREA) {
        const Panel panel = {w, h, fill, border};
        const uint64_t kind = uint64_t(fill) << 32 | border;
        draw_layer(r, &PANEL_LAYER, kind, SDL_FRect{x - 2.0f, y - 2.0f, w + 4.0f, h + 4.0f},
                   paint_panel, &panel);
        return;
    }
    // The border is larger than the panel and may pass the threshold alone: 198 by 60 is 11880,
    // but its border of 202 by 64 is 12928 and comes from a kept copy.
    fill_round_rect(r, x - 2.0f, y - 2.0f, w + 4.0f, h + 4.0f, 16.0f, border);
    fill_round_rect(r, x, y, w, h, 14.0f, fill);
}

void draw_thick_line(SDL_Renderer* r, float x1, float y1, float x2, float y2, float thickness,
                     Rgba colour) {
    Mesh m;
    thick_line_mesh(m, x1, y1, x2, y2, thickness, colour);
    draw_mesh(r, m);
}

void draw_round_outline(SDL_Renderer* r, float x, float y, float w, float h, float radius,
                        float thickness, Rgba colour) {
    Mesh m;
    round_outline_mesh(m, x, y, w, h, radius, thickness, colour);
    draw_mesh(r, m);
}

void draw_ring(SDL_Renderer* r, float cx, float cy, float radius, float thickness, Rgba colour) {
    Mesh m;
    ring_mesh(m, cx, cy, radius, thickness, colour);
    draw_mesh(r, m);
}

bool hit_rect(const Input& input, float x, float y, float w, float h) {
    const float px = input.pointer_x, py = input.pointer_y;
    // With the far edges left out, a point on the edge shared by two neighbours hits just one of
    // them.
    return x <= px && px < x + w && y <= py && py < y + h;
}

// FNV-1a over the label's bytes and the rectangle's: the same control drawn in the same
// place has the same id from frame to frame.
uint32_t control_id(const char* label, float x, float y, float w, float h) {
    uint32_t hash = 2166136261u;
    const auto mix = [&hash](const void* bytes, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 16777619u;
    };
    if (label) mix(label, std::strlen(label));
    // The exact float bytes are hashed, so a control that moves or resizes while held gets a new
    // id and no longer matches the press. Two controls with equal label and rectangle share an id.
    const float place[4] = {x, y, w, h};
    mix(place, sizeof(place));
    // Zero in `active` means an unclaimed press, so no control may have it as its id.
    return hash ? hash : 1;
}

// Only the press's own frame hands it out, from where the button went down (the pointer
// may have moved on within the frame); one already claimed stays with its control.
bool control_active(Input& in, uint32_t id, float x, float y, float w, float h) {
    const float px = in.press_x, py = in.press_y;
    if (in.pressed && in.active == 0 && x <= px && px < x + w && y <= py && py < y + h)
        in.active = id;
    // The pointer's present position plays no part here, so this stays true after it slides off;
    // hit_rect answers whether it is still on the control.
    return in.active == id;
}

// The two edges must differ, as their distance is the divisor. For v = 15 between 10 and 30, t is
// 0.25 and the result 0.15625.
float smoothstep(float v, float e0, float e1) {
    float t = (v - e0) / (e1 - e0);
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) t = 1.0f;
    return t * t * (3.0f - 2.0f * t);
}

SinCos sin_cos(float angle) {
    return SinCos{std::sin(angle), std::cos(angle)};
}
