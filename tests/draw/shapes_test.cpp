// Shape geometry against its fixed counts and corner points, and a few shapes rasterised by
// the software renderer on a plain surface (no window needed).

#include "app/app.h"
#include "draw/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Tolerance for positions and distances in the mesh tests; colours and the maths results are held
// to a tighter 1e-6.
constexpr float EPS = 1e-3f;

float dist(const SDL_Vertex& v, float cx, float cy) {
    return std::hypot(v.position.x - cx, v.position.y - cy);
}

struct MeshCase {
    // One row per shape. The std::function hides the differing parameter lists behind a single
    // (mesh, colour) call, so one loop can check them all.
    const char* name;
    std::function<void(Mesh&, Rgba)> build;
    int vertices;
    int indices;
};

TEST(ShapeMesh, CountsIndicesAndColourOfEveryShape) {
    // The ellipse is a centre plus 48 rim points with 48 triangles, 49 and 144. The round rect is
    // a centre plus 4 corners of 7 points, 29 and 28 * 3 = 84. The ring is 48 inner and outer
    // pairs with two triangles a step, 96 and 288. A radius of 0 keeps the same counts, as the
    // corner points then coincide instead of being dropped.
    const MeshCase cases[] = {
        {"ellipse", [](Mesh& m, Rgba c) { ellipse_mesh(m, 50, 60, 30, 20, c); }, 49, 144},
        {"round rect", [](Mesh& m, Rgba c) { round_rect_mesh(m, 10, 20, 200, 80, 16, c); }, 29, 84},
        {"round rect r=0", [](Mesh& m, Rgba c) { round_rect_mesh(m, 10, 20, 200, 80, 0, c); }, 29,
         84},
        {"thick line", [](Mesh& m, Rgba c) { thick_line_mesh(m, 0, 0, 30, 40, 6, c); }, 4, 6},
        {"ring", [](Mesh& m, Rgba c) { ring_mesh(m, 100, 100, 40, 8, c); }, 96, 288},
    };
    const Rgba colour = 0x96030508; // r 8, g 5, b 3, alpha 150
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        c.build(m, colour);
        // The counts are asserted first because both loops below use them as limits; a wrong one
        // ends the test here.
        ASSERT_EQ(m.vertex_count, c.vertices);
        ASSERT_EQ(m.index_count, c.indices);
        for (int i = 0; i < m.index_count; ++i) {
            ASSERT_GE(m.indices[i], 0);
            ASSERT_LT(m.indices[i], m.vertex_count);
        }
        for (int i = 0; i < m.vertex_count; ++i) {
            const SDL_Vertex& v = m.vertices[i];
            EXPECT_NEAR(v.color.r, 8 / 255.0f, 1e-6f);
            EXPECT_NEAR(v.color.g, 5 / 255.0f, 1e-6f);
            EXPECT_NEAR(v.color.b, 3 / 255.0f, 1e-6f);
            EXPECT_NEAR(v.color.a, 150 / 255.0f, 1e-6f);
            // The shapes carry no texture, so their texture coordinates stay at zero.
            EXPECT_EQ(v.tex_coord.x, 0.0f);
            EXPECT_EQ(v.tex_coord.y, 0.0f);
        }
    }
}

TEST(ShapeMesh, EllipseFanStartsRightAndRunsDownwards) {
    Mesh m;
    ellipse_mesh(m, 100, 50, 40, 10, COLOUR_TEXT);
    EXPECT_NEAR(m.vertices[0].position.x, 100, EPS);
    EXPECT_NEAR(m.vertices[0].position.y, 50, EPS);
    EXPECT_NEAR(m.vertices[1].position.x, 140, EPS); // rightmost
    EXPECT_NEAR(m.vertices[1].position.y, 50, EPS);
    // Vertex 13 is 12 of 48 steps after vertex 1, and y grows downwards, so the lower end is 50 +
    // 10 = 60. Vertex 25 is half a turn on, at x = 100 - 40.
    EXPECT_NEAR(m.vertices[13].position.x, 100, EPS); // a quarter turn on: straight down
    EXPECT_NEAR(m.vertices[13].position.y, 60, EPS);
    EXPECT_NEAR(m.vertices[25].position.x, 60, EPS);
    // Triangle k is (0, k, k mod 48 + 1): the last one closes back to vertex 1.
    EXPECT_EQ(m.indices[0], 0);
    EXPECT_EQ(m.indices[1], 1);
    EXPECT_EQ(m.indices[2], 2);
    // Triangle 48 begins at index 3 * 47 = 141; its third corner is 48 mod 48 + 1 = 1.
    EXPECT_EQ(m.indices[141], 0);
    EXPECT_EQ(m.indices[142], 48);
    EXPECT_EQ(m.indices[143], 1);
}

TEST(ShapeMesh, RoundRectRadiusIsClampedToHalfTheSides) {
    struct Case {
        // The expected radius is the smallest of the one asked for, w / 2 and h / 2: 20x100 with
        // 16 gives 10, and 20x12 with 16 gives 6, where the shorter side decides.
        float w, h, radius, used;
    } const cases[] = {
        {20, 100, 16, 10}, {100, 12, 16, 6}, {100, 100, 16, 16}, {20, 12, 16, 6}, {100, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r" << c.radius);
        EXPECT_FLOAT_EQ(round_rect_radius(c.w, c.h, c.radius), c.used);
        // Every corner point lies at the used radius from its arc centre, and the mesh
        // stays inside the rectangle, touching all four sides.
        Mesh m;
        round_rect_mesh(m, 5, 7, c.w, c.h, c.radius, COLOUR_TILE);
        float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
        // Starts at 1 because vertex 0 is the fan's centre, not a point of the outline.
        for (int i = 1; i < m.vertex_count; ++i) {
            lo_x = std::fmin(lo_x, m.vertices[i].position.x);
            hi_x = std::fmax(hi_x, m.vertices[i].position.x);
            lo_y = std::fmin(lo_y, m.vertices[i].position.y);
            hi_y = std::fmax(hi_y, m.vertices[i].position.y);
        }
        EXPECT_NEAR(lo_x, 5, EPS);
        EXPECT_NEAR(hi_x, 5 + c.w, EPS);
        EXPECT_NEAR(lo_y, 7, EPS);
        EXPECT_NEAR(hi_y, 7 + c.h, EPS);
        const float r = c.used;
        // An arc centre lies the used radius in from both of its sides. For 20x100 with radius 10
        // the top-right one is (15, 17), and vertex 1 at (25, 17) is 10 away. With radius 0 the
        // centre is the corner itself and the distance is 0.
        EXPECT_NEAR(dist(m.vertices[1], 5 + c.w - r, 7 + r), r, EPS);
        EXPECT_NEAR(dist(m.vertices[28], 5 + c.w - r, 7 + c.h - r), r, EPS);
    }
}

TEST(ShapeMesh, RoundRectCornersGoTopRightTopLeftBottomLeftBottomRight) {
    Mesh m;
    round_rect_mesh(m, 0, 0, 100, 60, 10, COLOUR_TILE);
    EXPECT_NEAR(m.vertices[0].position.x, 50, EPS);
    EXPECT_NEAR(m.vertices[0].position.y, 30, EPS);
    const struct {
        // The first and last vertex of each corner's seven. Fixing both ends pins the direction of
        // the arc as well as the order of the corners.
        int vertex;
        float x, y;
    } points[] = {
        {1, 100, 10}, {7, 90, 0},    // top-right: from the right side up to the top
        {8, 10, 0},   {14, 0, 10},   // top-left
        {15, 0, 50},  {21, 10, 60},  // bottom-left
        {22, 90, 60}, {28, 100, 50}, // bottom-right
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.vertex);
        EXPECT_NEAR(m.vertices[p.vertex].position.x, p.x, EPS);
        EXPECT_NEAR(m.vertices[p.vertex].position.y, p.y, EPS);
    }
    // The 28th and last triangle, from index 3 * 27 = 81, joins the bottom-right corner back to
    // vertex 1 and so closes the right side.
    EXPECT_EQ(m.indices[81], 0);
    EXPECT_EQ(m.indices[82], 28);
    EXPECT_EQ(m.indices[83], 1);
}

TEST(ShapeMesh, ThickLineHasFlatEndsAtItsPointsAndVanishesWhenTooShort) {
    Mesh m;
    thick_line_mesh(m, 0, 5, 10, 5, 4, COLOUR_TEXT);
    // A width of 4 puts the long sides 2 either way from y = 5. The points run along y = 7 and
    // come back along y = 3, so the two triangles share the diagonal from 0 to 2.
    const float expected[4][2] = {{0, 7}, {10, 7}, {10, 3}, {0, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.vertices[i].position.x, expected[i][0], EPS);
        EXPECT_NEAR(m.vertices[i].position.y, expected[i][1], EPS);
    }
    const int tris[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.indices[i], tris[i]);

    // Lengths of 0, 0.005 and about 0.0057.
    const float short_ends[][4] = {{3, 3, 3, 3}, {3, 3, 3.005f, 3}, {1, 1, 1.004f, 1.004f}};
    for (const auto& e : short_ends) {
        thick_line_mesh(m, e[0], e[1], e[2], e[3], 5, COLOUR_TEXT);
        // The mesh still held the four vertices of the line above, so zero counts also show that a
        // refused line empties what was there before.
        EXPECT_EQ(m.vertex_count, 0);
        EXPECT_EQ(m.index_count, 0);
    }
}

TEST(ShapeMesh, RingAlternatesInnerAndOuterAndCloses) {
    Mesh m;
    ring_mesh(m, 200, 100, 40, 10, COLOUR_HIGHLIGHT);
    for (int s = 0; s < 48; ++s) {
        // Radius 40 is the middle of a band 10 wide, so the edges lie at 35 and 45, with the inner
        // point of each pair at the even index.
        EXPECT_NEAR(dist(m.vertices[2 * s], 200, 100), 35, EPS);
        EXPECT_NEAR(dist(m.vertices[2 * s + 1], 200, 100), 45, EPS);
    }
    EXPECT_NEAR(m.vertices[0].position.x, 235, EPS);
    EXPECT_NEAR(m.vertices[1].position.x, 245, EPS);
    // The last step joins back to the first pair.
    const int last[6] = {94, 95, 1, 94, 1, 0};
    // Step 47 begins at index 47 * 6 = 282 and uses pair 94, 95; the pair after it wraps round to
    // 0, 1.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.indices[282 + i], last[i]);
}

TEST(ShapeMath, HitRectTakesLeftAndTopEdgesOnly) {
    Input input{};
    const struct {
        // The rectangle runs from 10 up to but not including 15 on both axes, so of two that share
        // an edge only one takes a pointer lying on it.
        float x, y;
        bool inside;
    } cases[] = {
        {10, 10, true},  {14.9f, 14.9f, true}, {15, 12, false},
        {12, 15, false}, {9.99f, 12, false},   {12, 9.99f, false},
    };
    for (const auto& c : cases) {
        input.pointer_x = c.x;
        input.pointer_y = c.y;
        EXPECT_EQ(hit_rect(input, 10, 10, 5, 5), c.inside) << c.x << "," << c.y;
    }
}

TEST(ShapeMath, SmoothstepEasesAndClamps) {
    const struct {
        // With t = (v - e0) / (e1 - e0) held to 0..1, the result is t * t * (3 - 2t): for 0.25
        // that is 0.0625 * 2.5 = 0.15625.
        float v, e0, e1, result;
    } cases[] = {
        {0.5f, 0, 1, 0.5f},    {0, 0, 1, 0},       {-3, 0, 1, 0},
        {1, 0, 1, 1},          {7, 0, 1, 1},       {0.25f, 0, 1, 0.15625f},
        {150, 100, 200, 0.5f}, {100, 100, 200, 0}, {250, 100, 200, 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(smoothstep(c.v, c.e0, c.e1), c.result, 1e-6f) << c.v;
}

TEST(ShapeMath, SinCosGivesSineFirst) {
    // At a quarter turn the two values are 1 and 0, so swapped members would show at once.
    const SinCos a = sin_cos(PI / 2);
    EXPECT_NEAR(a.sine, 1, 1e-6f);
    EXPECT_NEAR(a.cosine, 0, 1e-6f);
    const SinCos b = sin_cos(PI / 6);
    EXPECT_NEAR(b.sine, 0.5f, 1e-6f);
    EXPECT_NEAR(b.cosine, std::sqrt(3.0f) / 2, 1e-6f);
}

// A software renderer on a surface: what the shapes really put on pixels.
class ShapePixels : public testing::Test {
  protected:
    void SetUp() override {
        // RGBA32 keeps the bytes in the order r, g, b, a in memory on either endianness.
        surface = SDL_CreateSurface(400, 200, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        // SDL's default draw blend mode is none, which writes a colour without mixing in its
        // alpha; the transparency tests need blending.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        // Opaque black is the background that the tests expect wherever nothing was drawn,
        // 0xFF000000.
        SDL_RenderClear(renderer);
    }
    void TearDown() override {
        // The renderer draws into the surface, so it has to go first.
        SDL_DestroyRenderer(renderer);
        SDL_DestroySurface(surface);
    }
    // The pixel as 0xAABBGGRR, like Rgba.
    Rgba pixel(int x, int y) {
        // SDL queues draw calls; presenting carries them out, so that the surface holds them
        // before it is read. Nothing is cleared, so a test can read a pixel and then draw on.
        SDL_RenderPresent(renderer);
        Uint8 r, g, b, a;
        SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
        return Rgba(r) | Rgba(g) << 8 | Rgba(b) << 16 | Rgba(a) << 24;
    }
    // Null from the start, because TearDown still runs when an assertion in SetUp fails.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(ShapePixels, FillRectUsesTheColourBytesInOrder) {
    // Red and green are 0x16 and blue is 0x22, so exchanging red and blue would change the pixel.
    fill_rect(renderer, 10, 10, 50, 50, 0xFF221616);
    EXPECT_EQ(pixel(30, 30), 0xFF221616u);
    EXPECT_EQ(pixel(70, 30), 0xFF000000u);
}

TEST_F(ShapePixels, PanelCoversTwoUnitsBeyondItsRectangle) {
    draw_panel(renderer, 100, 100, 200, 50, 0xFF00FF00, 0xFF0000FF);
    // Rows at mid-height, away from the rounded corners.
    EXPECT_EQ(pixel(97, 125), 0xFF000000u);
    // The rectangle covers x 100 to 299 and y 100 to 149. The red frame adds two pixels on each
    // side, 98 and 99 on the left, 300 and 301 on the right, and black begins right after.
    EXPECT_EQ(pixel(98, 125), 0xFF0000FFu);
    EXPECT_EQ(pixel(99, 125), 0xFF0000FFu);
    EXPECT_EQ(pixel(150, 125), 0xFF00FF00u);
    EXPECT_EQ(pixel(301, 125), 0xFF0000FFu);
    EXPECT_EQ(pixel(302, 125), 0xFF000000u);
    EXPECT_EQ(pixel(200, 97), 0xFF000000u);
    EXPECT_EQ(pixel(200, 98), 0xFF0000FFu);
    EXPECT_EQ(pixel(200, 151), 0xFF0000FFu);
    EXPECT_EQ(pixel(200, 152), 0xFF000000u);
}

TEST_F(ShapePixels, TransparentShapesLeaveNoMarkAndLaterShapesLieOnTop) {
    fill_rect(renderer, 0, 0, 400, 200, 0xFF404040);
    // Full white at alpha 0: if the alpha were ignored, the grey at the centre would turn white.
    fill_ellipse(renderer, 100, 100, 50, 50, 0x00FFFFFF);
    draw_ring(renderer, 300, 100, 40, 10, 0x000000FF);
    EXPECT_EQ(pixel(100, 100), 0xFF404040u);
    EXPECT_EQ(pixel(340, 100), 0xFF404040u);

    fill_ellipse(renderer, 100, 100, 50, 50, 0xFF0000FF);
    fill_round_rect(renderer, 90, 90, 20, 20, 4, 0xFF00FF00);
    EXPECT_EQ(pixel(100, 100), 0xFF00FF00u); // the later shape wins
    // 40 above the centre is within the radius of 50 but clear of the small rectangle, which spans
    // 90 to 110.
    EXPECT_EQ(pixel(100, 60), 0xFF0000FFu);  // the ellipse around it
    EXPECT_EQ(pixel(100, 45), 0xFF404040u);  // beyond the ellipse's rim

    draw_ring(renderer, 300, 100, 40, 10, 0xFFFF0000);
    EXPECT_EQ(pixel(340, 100), 0xFFFF0000u); // on the middle circle
    EXPECT_EQ(pixel(300, 100), 0xFF404040u); // the hole
    // 48 from the centre, while the band reaches from 35 to 45.
    EXPECT_EQ(pixel(300, 52), 0xFF404040u);  // beyond the outer edge
}

TEST_F(ShapePixels, HalfTransparentShapesBlend) {
    fill_rect(renderer, 0, 0, 100, 100, 0xFFFFFFFF);
    draw_thick_line(renderer, 10, 50, 90, 50, 10, 0x80000000); // half-transparent black
    const Rgba p = pixel(50, 50);
    // Alpha 0x80 is 128, so white keeps 255 - 128 = 127; the margin of 2 allows for rounding in
    // the blend.
    EXPECT_NEAR(int(rgba_red(p)), 127, 2);
    EXPECT_NEAR(int(rgba_blue(p)), 127, 2);
    // The stroke covers y 45 to 55 and x 10 to 90.
    EXPECT_EQ(pixel(50, 40), 0xFFFFFFFFu); // outside the stroke's width
    EXPECT_EQ(pixel(5, 50), 0xFFFFFFFFu);  // beyond its flat end
}

} // namespace
