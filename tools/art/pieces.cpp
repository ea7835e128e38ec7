// Pieces and dice. A piece is a round token seen from above: a raised rim lit from the top
// left, a face of its stone or shell, and an inlaid motif. Every light piece carries a ring
// of dots in dark inlay, every dark piece a star in pale inlay, and light faces are kept
// bright and dark faces deep, so the two sides part by shape and brightness as well as by
// hue. A die is a four-sided pyramid seen from above, its faces shaded by the same light.
#include "art.h"

#include <algorithm>
#include <cmath>

namespace {

// The look colours of the two sides, in the program's packed 0xAABBGGRR form.
constexpr uint32_t LOOK_COLOURS[2][4] = {
    {0xFFDCE6EC, 0xFF48B8DE, 0xFFAAD6EE, 0xFFBEC85C},
    {0xFFC8543A, 0xFF786A6E, 0xFF283ACE, 0xFF5C9622},
};

// How far each face is pushed from its look colour: light faces up, dark faces down.
constexpr double FACE_GAIN[2][4] = {{1.04, 1.10, 1.05, 1.12}, {0.86, 0.72, 0.82, 0.66}};

void stops3(Svg& svg, Rgb a, Rgb b, Rgb c) {
    svg_add(svg,
            "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"0.6\" stop-color=\"%s\"/>"
            "<stop offset=\"1\" stop-color=\"%s\"/>",
            rgb_css(a).c_str(), rgb_css(b).c_str(), rgb_css(c).c_str());
}

// The texture of each material, drawn over the face (clipped to it) around (0, 0), radius 1.
void material(Svg& svg, int side, int look, Rgb face, Rng& rng) {
    if (side == 0 && look == 0) { // shell: growth lines and a faint rosy sheen
        svg_add(svg, "<g fill=\"none\" stroke=\"#9c7d62\" stroke-opacity=\"0.16\">");
        for (int i = 0; i < 9; i++)
            svg_add(svg, "<circle cx=\"-0.9\" cy=\"1.1\" r=\"%.3f\" stroke-width=\"%.3f\"/>",
                    0.9 + 0.17 * i + rng_range(rng, -0.03, 0.03), rng_range(rng, 0.008, 0.02));
        svg_add(svg, "</g><ellipse cx=\"0.25\" cy=\"-0.2\" rx=\"0.6\" ry=\"0.35\" fill=\"#f3c8c8\" "
                     "fill-opacity=\"0.18\" transform=\"rotate(-30 0.25 -0.2)\"/>\n");
    } else if (side == 0 && look == 1) { // gold: a broad polished streak
        svg_add(svg, "<path d=\"M-1,-0.35 L0.35,-1 L0.75,-1 L-1,0.15 Z\" fill=\"#fff7d0\" "
                     "fill-opacity=\"0.32\"/><path d=\"M-1,0.55 L1,-0.55 L1,-0.35 L-1,0.75 Z\" "
                     "fill=\"#fff1b0\" fill-opacity=\"0.14\"/>\n");
    } else if (side == 0 && look == 2) { // ivory: fine straight grain
        svg_add(svg, "<g stroke=\"#a08050\" stroke-opacity=\"0.13\">");
        for (int i = 0; i < 22; i++) {
            double y = -1 + 2.0 * i / 21 + rng_range(rng, -0.03, 0.03);
            svg_add(svg, "<line x1=\"-1\" y1=\"%.3f\" x2=\"1\" y2=\"%.3f\" stroke-width=\"%.3f\"/>",
                    y, y + rng_range(rng, -0.08, 0.08), rng_range(rng, 0.006, 0.02));
        }
        svg_add(svg, "</g>\n");
    } else if (side == 0 && look == 3) { // turquoise: a fine web of dark matrix veins
        svg_add(svg, "<g fill=\"none\" stroke=\"#4e3c2a\" stroke-opacity=\"0.3\" "
                     "stroke-linecap=\"round\" stroke-linejoin=\"round\">");
        for (int i = 0; i < 16; i++) {
            double x = rng_range(rng, -1, 1), y = rng_range(rng, -1, 1);
            double heading = rng_range(rng, 0, 6.2832);
            svg_add(svg, "<path d=\"M%.3f,%.3f", x, y);
            for (int k = 0; k < 4; k++) {
                heading += rng_range(rng, -0.9, 0.9);
                double step = rng_range(rng, 0.06, 0.16);
                double cx = x + step * cos(heading), cy = y + step * sin(heading);
                heading += rng_range(rng, -0.6, 0.6);
                x = cx + step * cos(heading);
                y = cy + step * sin(heading);
                svg_add(svg, " Q%.3f,%.3f %.3f,%.3f", cx, cy, x, y);
            }
            svg_add(svg, "\" stroke-width=\"%.3f\"/>", rng_range(rng, 0.005, 0.013));
        }
        svg_add(svg, "</g>\n");
    } else if (side == 1 && look == 0) { // lapis: flecks of pyrite
        svg_add(svg, "<g fill=\"#e8c870\">");
        for (int i = 0; i < 40; i++) {
            double a = rng_range(rng, 0, 6.2832), r = sqrt(rng_unit(rng)) * 0.95;
            svg_add(svg, "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"%.3f\" fill-opacity=\"%.2f\"/>",
                    r * cos(a), r * sin(a), rng_range(rng, 0.006, 0.02), rng_range(rng, 0.4, 0.9));
        }
        svg_add(svg, "</g>\n");
    } else if (side == 1 && look == 1) { // obsidian: glassy reflections of a window
        svg_add(svg, "<ellipse cx=\"-0.32\" cy=\"-0.42\" rx=\"0.42\" ry=\"0.2\" fill=\"#fff\" "
                     "fill-opacity=\"0.22\" transform=\"rotate(-35 -0.32 -0.42)\"/>"
                     "<ellipse cx=\"-0.38\" cy=\"-0.48\" rx=\"0.2\" ry=\"0.07\" fill=\"#fff\" "
                     "fill-opacity=\"0.45\" transform=\"rotate(-35 -0.38 -0.48)\"/>"
                     "<ellipse cx=\"0.5\" cy=\"0.52\" rx=\"0.25\" ry=\"0.08\" fill=\"#fff\" "
                     "fill-opacity=\"0.12\" transform=\"rotate(-35 0.5 0.52)\"/>\n");
    } else if (side == 1 && look == 2) { // carnelian: light glowing through the stone
        svg_add(svg, "<g fill=\"none\" stroke=\"%s\" stroke-opacity=\"0.18\">",
                rgb_css(rgb_scale(face, 1.5)).c_str());
        for (int i = 0; i < 5; i++)
            svg_add(svg,
                    "<ellipse cx=\"0.1\" cy=\"0.15\" rx=\"%.3f\" ry=\"%.3f\" "
                    "stroke-width=\"0.05\" transform=\"rotate(25)\"/>",
                    0.25 + 0.2 * i, 0.18 + 0.16 * i);
        svg_add(svg, "</g>\n");
    } else { // malachite: wavy bands of light and dark green
        for (int i = 0; i < 8; i++) {
            double r = 0.25 + 0.19 * i;
            svg_add(svg,
                    "<circle cx=\"0.9\" cy=\"0.9\" r=\"%.3f\" fill=\"none\" stroke=\"%s\" "
                    "stroke-opacity=\"0.3\" stroke-width=\"%.3f\"/>",
                    r, i % 2 ? "#0c3a1c" : "#7ad6a0", rng_range(rng, 0.03, 0.07));
        }
        svg_add(svg, "\n");
    }
}

// Light pieces: a ring of eight dots around a dotted centre, in dark inlay.
void ring_of_dots(Svg& svg) {
    svg_add(svg, "<g fill=\"#2a1c14\" fill-opacity=\"0.85\">");
    for (int k = 0; k < 8; k++) {
        double a = k * 0.785398;
        svg_add(svg, "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"0.085\"/>", 0.5 * cos(a), 0.5 * sin(a));
    }
    svg_add(svg, "<circle r=\"0.15\"/></g>");
    svg_add(svg, "<circle r=\"0.05\" fill=\"#fff\" fill-opacity=\"0.6\"/>\n");
}

// Dark pieces: an eight-pointed star in pale inlay.
void star(Svg& svg) {
    std::string d = "M";
    char buf[48];
    for (int k = 0; k < 16; k++) {
        double a = k * 3.14159265 / 8 - 3.14159265 / 2;
        double r = k % 2 ? 0.25 : 0.62;
        snprintf(buf, sizeof buf, "%.3f,%.3f ", r * cos(a), r * sin(a));
        d += buf;
    }
    svg_add(svg,
            "<path d=\"%sZ\" fill=\"#f1e4c4\" fill-opacity=\"0.92\" stroke=\"#1a1210\" "
            "stroke-opacity=\"0.4\" stroke-width=\"0.02\" stroke-linejoin=\"round\"/>",
            d.c_str());
    svg_add(svg, "<circle r=\"0.12\" fill=\"#1a1210\" fill-opacity=\"0.8\"/>"
                 "<circle r=\"0.04\" fill=\"#f1e4c4\" fill-opacity=\"0.85\"/>\n");
}

} // namespace

void art_piece(Svg& svg, int side, int look, double size) {
    Rgb base = rgb_abgr(LOOK_COLOURS[side][look]);
    Rgb face = rgb_scale(base, FACE_GAIN[side][look]);
    Rng rng{uint64_t(101 + 7 * side + look)};
    double r = size / 2;
    svg_begin(svg, size, size);
    svg_add(svg, "<defs><radialGradient id=\"face\" cx=\"0.38\" cy=\"0.34\" r=\"0.75\">");
    stops3(svg, rgb_scale(face, side == 0 ? 1.25 : 1.3), face, rgb_scale(face, 0.72));
    svg_add(svg, "</radialGradient>");
    svg_add(svg, "<linearGradient id=\"rim\" x1=\"0.15\" y1=\"0.1\" x2=\"0.85\" y2=\"0.9\">"
                 "<stop offset=\"0\" stop-color=\"#fff\" stop-opacity=\"0.7\"/>"
                 "<stop offset=\"0.45\" stop-color=\"#fff\" stop-opacity=\"0\"/>"
                 "<stop offset=\"0.55\" stop-color=\"#000\" stop-opacity=\"0\"/>"
                 "<stop offset=\"1\" stop-color=\"#000\" stop-opacity=\"0.55\"/>"
                 "</linearGradient>");
    svg_add(svg, "<clipPath id=\"disc\"><circle r=\"0.995\"/></clipPath></defs>\n");
    svg_add(svg, "<g transform=\"translate(%.2f %.2f) scale(%.3f)\">\n", r, r, r);
    svg_add(svg, "<circle r=\"0.995\" fill=\"url(#face)\"/>\n");
    svg_add(svg, "<g clip-path=\"url(#disc)\">\n");
    material(svg, side, look, face, rng);
    svg_add(svg, "</g>\n");
    // The raised rim and the groove inside it.
    svg_add(svg, "<circle r=\"0.9\" fill=\"none\" stroke=\"url(#rim)\" stroke-width=\"0.19\"/>\n");
    svg_add(svg, "<circle r=\"0.79\" fill=\"none\" stroke=\"#000\" stroke-opacity=\"0.3\" "
                 "stroke-width=\"0.03\"/><circle r=\"0.765\" fill=\"none\" stroke=\"#fff\" "
                 "stroke-opacity=\"0.25\" stroke-width=\"0.015\"/>\n");
    if (side == 0)
        ring_of_dots(svg);
    else
        star(svg);
    svg_add(svg, "</g>\n");
    svg_end(svg);
}

// A die: three faces around the apex, flat-shaded by their tilt to the light; the marked
// die wears a white cap on its apex.
void art_die(Svg& svg, bool up, int image, double size) {
    struct P {
        double x, y;
    };
    double turn = image == 2 ? 0.21 : 0.0;                 // the second drawing sits turned
    P apex = image == 2 ? P{0.03, -0.01} : P{-0.02, 0.03}; // and tilted another way
    Rgb wood = image == 2 ? rgb_hex(0xb07a48) : rgb_hex(0xbf8c55);
    double height = 0.55; // apex height over the base, in the same units
    P v[3];
    for (int i = 0; i < 3; i++) {
        double a = -1.5708 + turn + i * 2.0944;
        v[i] = {0.94 * cos(a), 0.94 * sin(a) + 0.04};
    }
    // Light from the top left and above.
    double lx = -0.45, ly = -0.55, lz = 0.7;
    double ln = sqrt(lx * lx + ly * ly + lz * lz);
    Rng rng{uint64_t(up ? 61 : 67) + image};
    double r = size / 2;
    svg_begin(svg, size, size);
    svg_add(svg, "<g transform=\"translate(%.2f %.2f) scale(%.3f)\" stroke-linejoin=\"round\">\n",
            r, r, r * 0.97);
    for (int i = 0; i < 3; i++) {
        P a = v[i], b = v[(i + 1) % 3];
        // Normal of the face through apex (z = height), a and b (z = 0).
        double ux = a.x - apex.x, uy = a.y - apex.y, uz = -height;
        double wx = b.x - apex.x, wy = b.y - apex.y, wz = -height;
        double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        if (nz < 0) nx = -nx, ny = -ny, nz = -nz;
        double nn = sqrt(nx * nx + ny * ny + nz * nz);
        double lit = std::max(0.0, (nx * lx + ny * ly + nz * lz) / (nn * ln));
        double k = 0.55 + 0.6 * lit;
        Rgb shade = rgb_scale(wood, k);
        svg_add(svg,
                "<clipPath id=\"f%d\"><path d=\"M%.3f,%.3f L%.3f,%.3f L%.3f,%.3f Z\"/>"
                "</clipPath>\n",
                i, apex.x, apex.y, a.x, a.y, b.x, b.y);
        svg_add(svg,
                "<path d=\"M%.3f,%.3f L%.3f,%.3f L%.3f,%.3f Z\" fill=\"%s\" stroke=\"%s\" "
                "stroke-width=\"0.035\"/>\n",
                apex.x, apex.y, a.x, a.y, b.x, b.y, rgb_css(shade).c_str(),
                rgb_css(rgb_scale(wood, 0.45)).c_str());
        // Grain running across the face.
        svg_add(svg, "<g clip-path=\"url(#f%d)\" stroke=\"#3a2210\" fill=\"none\">", i);
        for (int g = 0; g < 9; g++) {
            double t = rng_range(rng, 0.1, 0.95);
            P p{apex.x + (a.x - apex.x) * t, apex.y + (a.y - apex.y) * t};
            P q{apex.x + (b.x - apex.x) * t, apex.y + (b.y - apex.y) * t};
            svg_add(svg,
                    "<path d=\"M%.3f,%.3f Q%.3f,%.3f %.3f,%.3f\" stroke-opacity=\"%.2f\" "
                    "stroke-width=\"%.3f\"/>",
                    p.x, p.y, (p.x + q.x) / 2 + rng_range(rng, -0.05, 0.05),
                    (p.y + q.y) / 2 + rng_range(rng, -0.05, 0.05), q.x, q.y,
                    rng_range(rng, 0.08, 0.2), rng_range(rng, 0.006, 0.018));
        }
        svg_add(svg, "</g>\n");
        if (up) {
            // The white cap: the same face shrunk towards the apex.
            double s = 0.36;
            Rgb white = rgb_scale(rgb_hex(0xfbf7ee), 0.8 + 0.22 * lit);
            svg_add(svg,
                    "<path d=\"M%.3f,%.3f L%.3f,%.3f L%.3f,%.3f Z\" fill=\"%s\" "
                    "stroke=\"%s\" stroke-width=\"0.012\"/>\n",
                    apex.x, apex.y, apex.x + (a.x - apex.x) * s, apex.y + (a.y - apex.y) * s,
                    apex.x + (b.x - apex.x) * s, apex.y + (b.y - apex.y) * s,
                    rgb_css(white).c_str(), rgb_css(rgb_scale(white, 0.8)).c_str());
        }
        // A worn, lit ridge from the apex down each edge.
        svg_add(svg,
                "<line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\" stroke=\"#fff\" "
                "stroke-opacity=\"%.2f\" stroke-width=\"0.02\" stroke-linecap=\"round\"/>\n",
                apex.x, apex.y, a.x, a.y, 0.1 + 0.25 * std::max(0.0, -(a.x + a.y)));
    }
    svg_add(svg, "</g>\n");
    svg_end(svg);
}
