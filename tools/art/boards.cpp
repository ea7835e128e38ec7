// The three boards: a wooden body, a bed of bitumen with shell tiles set into it, an
// eight-petalled flower on every rosette, "five eyes" on the squares a side keeps to
// itself and a lozenge on the squares both sides travel. Light falls from the top left.
#include "art.h"

#include <cmath>
#include <cstring>

namespace {

enum Kind { GAP, PRIVATE, SHARED, ROSETTE };

struct BoardArt {
    const char* key;
    int columns;
    double cell_factor;  // cell width over picture width, as the program lays boards out
    double height_ratio; // picture height over picture width
    uint32_t wood;       // 0xRRGGBB of the body
    uint32_t inlay;      // 0xRRGGBB of the frame's inlaid line
    const char* band;    // gradient of the inlaid bands at the two ends; null for none
    uint64_t seed;
};

constexpr BoardArt BOARDS[] = {
    {"royal", 8, 0.112, 0.39, 0x4a2e1f, 0xd9c08a, "lapis", 11},
    {"masters", 8, 0.112, 0.39, 0x3b2320, 0xc9b27a, "carnelian", 23},
    {"twenty", 12, 0.078, 0.30, 0x45301f, 0xd6b77c, nullptr, 37},
};

// Which squares the paths use, which both sides share and where the flowers are.
Kind cell_kind(const BoardArt& b, int col, int row) {
    bool twenty = b.columns == 12;
    bool outer = row != 1;
    if (twenty) {
        if (outer && col > 3) return GAP;
        if (col == 0 && outer) return ROSETTE;
        if (row == 1 && (col == 3 || col == 7 || col == 11)) return ROSETTE;
        return outer ? PRIVATE : SHARED;
    }
    if (outer && (col == 4 || col == 5)) return GAP;
    if ((col == 0 || col == 6) && outer) return ROSETTE;
    if (row == 1 && col == 3) return ROSETTE;
    if (!outer) return SHARED;
    // The long way round runs through both far ends of the outer rows.
    bool masters = strcmp(b.key, "masters") == 0;
    return masters && col >= 6 ? SHARED : PRIVATE;
}

const Rgb SHELL_LIGHT = rgb_hex(0xf0e4c8);
const Rgb SHELL_DARK = rgb_hex(0xcbb387);
const Rgb BITUMEN = rgb_hex(0x1d1512);
const Rgb LAPIS = rgb_hex(0x27449a);
const Rgb LAPIS_LIGHT = rgb_hex(0x4f74c8);
const Rgb CARNELIAN = rgb_hex(0xb8372b);

void defs(Svg& svg, const BoardArt& b, double w, double h) {
    Rgb wood = rgb_hex(b.wood);
    svg_add(svg, "<defs>\n");
    svg_add(svg,
            "<linearGradient id=\"wood\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
            "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"0.55\" stop-color=\"%s\"/>"
            "<stop offset=\"1\" stop-color=\"%s\"/></linearGradient>\n",
            rgb_css(rgb_scale(wood, 1.12)).c_str(), rgb_css(wood).c_str(),
            rgb_css(rgb_scale(wood, 0.72)).c_str());
    art_inlay_defs(svg);
    svg_add(svg, "<radialGradient id=\"vignette\" cx=\"0.5\" cy=\"0.5\" r=\"0.75\">"
                 "<stop offset=\"0.55\" stop-color=\"#000\" stop-opacity=\"0\"/>"
                 "<stop offset=\"1\" stop-color=\"#000\" stop-opacity=\"0.35\"/>"
                 "</radialGradient>\n");
    svg_add(svg,
            "<clipPath id=\"body\"><rect x=\"0\" y=\"0\" width=\"%.2f\" height=\"%.2f\" "
            "rx=\"%.2f\"/></clipPath>\n",
            w, h, 0.012 * w);
    svg_add(svg, "</defs>\n");
}

// One shell tile, drawn in cell units around its centre.
void tile(Svg& svg, Rng& rng, bool small) {
    svg_add(svg, "<rect x=\"-0.46\" y=\"-0.46\" width=\"0.92\" height=\"0.92\" rx=\"0.045\" "
                 "fill=\"url(#shell)\"/>\n");
    if (!small) {
        // Faint growth lines of the shell the tile was cut from.
        double ox = rng_range(rng, -0.9, -0.6), oy = rng_range(rng, -0.9, 0.9);
        svg_add(svg, "<g clip-path=\"url(#tile)\" fill=\"none\" stroke=\"#8a6a40\" "
                     "stroke-opacity=\"0.07\" stroke-width=\"0.005\">");
        for (int i = 0; i < 6; i++) {
            double r = 0.6 + 0.15 * i + rng_range(rng, -0.03, 0.03);
            svg_add(svg, "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"%.3f\"/>", ox, oy, r);
        }
        svg_add(svg, "</g>\n");
    }
    svg_add(svg, "<rect x=\"-0.445\" y=\"-0.445\" width=\"0.89\" height=\"0.89\" rx=\"0.035\" "
                 "fill=\"none\" stroke=\"url(#bevel)\" stroke-width=\"0.03\"/>\n");
}

// "Five eyes": the squares of a side's own stretch.
void eyes(Svg& svg) {
    const double at[5][2] = {{0, 0}, {-0.22, -0.22}, {0.22, -0.22}, {-0.22, 0.22}, {0.22, 0.22}};
    for (auto& p : at) {
        svg_add(svg,
                "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"0.085\" fill=\"#fbf5e6\" stroke=\"%s\" "
                "stroke-width=\"0.03\"/>",
                p[0], p[1], rgb_css(BITUMEN).c_str());
        svg_add(svg, "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"0.038\" fill=\"url(#lapis)\"/>\n", p[0],
                p[1]);
    }
}

// A lozenge of four lapis diamonds: the squares where the two sides meet.
void lozenge(Svg& svg) {
    std::string dark = rgb_css(BITUMEN);
    svg_add(svg,
            "<path d=\"M0,-0.36 L0.36,0 L0,0.36 L-0.36,0 Z\" fill=\"none\" stroke=\"%s\" "
            "stroke-width=\"0.03\" stroke-linejoin=\"round\"/>\n",
            dark.c_str());
    const double at[4][2] = {{0.17, 0}, {-0.17, 0}, {0, 0.17}, {0, -0.17}};
    for (auto& p : at) {
        svg_add(svg,
                "<path d=\"M%.3f,%.3f l0.075,0.075 l-0.075,0.075 l-0.075,-0.075 Z\" "
                "fill=\"url(#lapis)\" stroke=\"%s\" stroke-width=\"0.012\"/>",
                p[0], p[1] - 0.075, dark.c_str());
    }
    svg_add(svg, "<circle r=\"0.045\" fill=\"%s\"/>\n", dark.c_str());
    const double corner[4][2] = {{-0.3, -0.3}, {0.3, -0.3}, {-0.3, 0.3}, {0.3, 0.3}};
    for (auto& p : corner)
        svg_add(svg, "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"0.028\" fill=\"url(#carnelian)\"/>", p[0],
                p[1]);
    svg_add(svg, "\n");
}

// A sunk panel of darker wood with an inlaid line, for the body where no path runs.
void panel(Svg& svg, const BoardArt& b, double x, double y, double w, double h, double px) {
    double r = std::min(w, h) * 0.08;
    svg_add(svg,
            "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" "
            "fill=\"#000\" fill-opacity=\"0.16\"/>\n",
            x, y, w, h, r);
    // The sunk edge: shadow under the top-left lip, light on the bottom-right.
    svg_add(svg,
            "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" "
            "fill=\"none\" stroke=\"url(#bevel)\" stroke-width=\"%.2f\" "
            "transform=\"rotate(180 %.2f %.2f)\"/>\n",
            x, y, w, h, r, 4 * px, x + w / 2, y + h / 2);
    double inset = std::min(w, h) * 0.1;
    svg_add(svg,
            "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" "
            "fill=\"none\" stroke=\"%s\" stroke-opacity=\"0.55\" stroke-width=\"%.2f\"/>\n",
            x + inset, y + inset, w - 2 * inset, h - 2 * inset, r * 0.6,
            rgb_css(rgb_hex(b.inlay)).c_str(), 2.2 * px);
}

// A column of inlaid triangles, shell pointing in and stone pointing out, at one end of
// the board.
void end_band(Svg& svg, double x, double y, double w, double h, double px, int id,
              const char* fill) {
    int n = std::max(3, (int)std::lround(h / (w * 1.6)));
    double step = h / n;
    svg_add(svg,
            "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" "
            "fill=\"%s\"/>\n",
            x - 4 * px, y - 4 * px, w + 8 * px, h + 8 * px, 4 * px, rgb_css(BITUMEN).c_str());
    svg_add(svg,
            "<clipPath id=\"band%d\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
            "height=\"%.2f\"/></clipPath><g clip-path=\"url(#band%d)\" stroke=\"%s\" "
            "stroke-width=\"%.2f\" stroke-linejoin=\"round\">\n",
            id, x, y, w, h, id, rgb_css(BITUMEN).c_str(), 2 * px);
    for (int i = 0; i <= n; i++) {
        double t = y + i * step;
        svg_add(svg,
                "<path d=\"M%.2f,%.2f L%.2f,%.2f L%.2f,%.2f Z\" fill=\"url(#shell)\"/>"
                "<path d=\"M%.2f,%.2f L%.2f,%.2f L%.2f,%.2f Z\" fill=\"url(#%s)\"/>\n",
                x, t, x + w, t + step / 2, x, t + step, x + w, t - step / 2, x + w, t + step / 2, x,
                t, fill);
    }
    svg_add(svg, "</g>\n");
}

} // namespace

void art_inlay_defs(Svg& svg) {
    // Edge light: bright where the light strikes, dark on the far edges.
    svg_add(svg, "<linearGradient id=\"bevel\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
                 "<stop offset=\"0\" stop-color=\"#fff\" stop-opacity=\"0.55\"/>"
                 "<stop offset=\"0.42\" stop-color=\"#fff\" stop-opacity=\"0\"/>"
                 "<stop offset=\"0.58\" stop-color=\"#000\" stop-opacity=\"0\"/>"
                 "<stop offset=\"1\" stop-color=\"#000\" stop-opacity=\"0.5\"/>"
                 "</linearGradient>\n");
    svg_add(svg,
            "<linearGradient id=\"shell\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
            "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/>"
            "</linearGradient>\n",
            rgb_css(SHELL_LIGHT).c_str(), rgb_css(SHELL_DARK).c_str());
    svg_add(svg,
            "<radialGradient id=\"lapis\" cx=\"0.38\" cy=\"0.35\" r=\"0.7\">"
            "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/>"
            "</radialGradient>\n",
            rgb_css(LAPIS_LIGHT).c_str(), rgb_css(rgb_scale(LAPIS, 0.7)).c_str());
    svg_add(svg,
            "<radialGradient id=\"carnelian\" cx=\"0.35\" cy=\"0.32\" r=\"0.75\">"
            "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/>"
            "</radialGradient>\n",
            rgb_css(rgb_scale(CARNELIAN, 1.25)).c_str(),
            rgb_css(rgb_scale(CARNELIAN, 0.75)).c_str());
    svg_add(svg, "<clipPath id=\"tile\"><rect x=\"-0.46\" y=\"-0.46\" width=\"0.92\" "
                 "height=\"0.92\" rx=\"0.045\"/></clipPath>\n");
}

void art_rosette(Svg& svg, double cx, double cy, double cell) {
    std::string dark = rgb_css(BITUMEN);
    svg_add(svg, "<g transform=\"translate(%.3f %.3f) scale(%.4f)\">\n", cx, cy, cell);
    svg_add(svg, "<circle r=\"0.4\" fill=\"url(#lapis)\" stroke=\"url(#carnelian)\" "
                 "stroke-width=\"0.035\"/>\n");
    svg_add(svg, "<circle r=\"0.37\" fill=\"none\" stroke=\"#f3e7c9\" stroke-opacity=\"0.8\" "
                 "stroke-width=\"0.01\"/>\n");
    for (int k = 0; k < 8; k++) {
        svg_add(svg,
                "<path d=\"M0,-0.085 Q0.07,-0.22 0,-0.35 Q-0.07,-0.22 0,-0.085 Z\" "
                "fill=\"url(#shell)\" stroke=\"%s\" stroke-width=\"0.008\" "
                "transform=\"rotate(%d)\"/>",
                dark.c_str(), 45 * k);
        svg_add(svg,
                "<circle cx=\"0\" cy=\"-0.295\" r=\"0.026\" fill=\"url(#carnelian)\" "
                "transform=\"rotate(%.1f)\"/>\n",
                45 * k + 22.5);
    }
    svg_add(svg,
            "<circle r=\"0.105\" fill=\"url(#carnelian)\" stroke=\"%s\" stroke-width=\"0.012\"/>"
            "<circle r=\"0.036\" fill=\"#f6eedb\"/>\n</g>\n",
            dark.c_str());
}

void art_wood_grain(Svg& svg, Rng& rng, double x, double y, double w, double h, Rgb base,
                    double px) {
    int lines = (int)(h / (7 * px)) + 8;
    if (lines > 260) lines = 260;
    int segments = 36;
    std::string dark = rgb_css(rgb_scale(base, 0.55));
    std::string light = rgb_css(rgb_scale(base, 1.25));
    for (int i = 0; i < lines; i++) {
        double y0 = y + rng_range(rng, -0.05, 1.05) * h;
        double amp = rng_range(rng, 0.002, 0.012) * h;
        double freq = rng_range(rng, 1.0, 3.0) * 6.2832 / w;
        double phase = rng_range(rng, 0, 6.2832);
        double drift = rng_range(rng, -0.02, 0.02) * h;
        bool is_dark = rng_unit(rng) < 0.65;
        double width = rng_range(rng, 0.6, is_dark ? 3.2 : 2.0) * px;
        double opacity = rng_range(rng, 0.05, is_dark ? 0.22 : 0.12);
        std::string d;
        char buf[64];
        for (int s = 0; s <= segments; s++) {
            double sx = x + w * s / segments;
            double sy = y0 + amp * sin(freq * (sx - x) + phase) + drift * s / segments;
            snprintf(buf, sizeof buf, "%c%.1f,%.1f ", s == 0 ? 'M' : 'L', sx, sy);
            d += buf;
        }
        svg_add(svg,
                "<path d=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"%.2f\" "
                "stroke-opacity=\"%.3f\" stroke-linejoin=\"round\"/>\n",
                d.c_str(), is_dark ? dark.c_str() : light.c_str(), width, opacity);
    }
}

bool art_board(Svg& svg, const char* key, double width, bool small) {
    const BoardArt* found = nullptr;
    for (const BoardArt& b : BOARDS)
        if (strcmp(b.key, key) == 0) found = &b;
    if (!found) return false;
    const BoardArt& b = *found;
    double w = width, h = std::round(width * b.height_ratio);
    double px = w / 3000; // line widths are set for the large picture and scale with it
    if (small) px *= 1.6; // thin lines would vanish when the small picture is drawn tiny
    double c = b.cell_factor * w;
    double gx = w / 2 - b.columns * c / 2; // left edge of the grid
    double gy = h / 2 - 1.5 * c;           // top edge of the grid
    Rng rng{b.seed};

    svg_begin(svg, w, h);
    defs(svg, b, w, h);
    Rgb wood = rgb_hex(b.wood);

    // The body, its grain and the light on its edges.
    svg_add(svg, "<g clip-path=\"url(#body)\">\n");
    svg_add(svg, "<rect width=\"%.2f\" height=\"%.2f\" fill=\"url(#wood)\"/>\n", w, h);
    art_wood_grain(svg, rng, 0, 0, w, h, wood, px);
    svg_add(svg, "<rect width=\"%.2f\" height=\"%.2f\" fill=\"url(#vignette)\"/>\n", w, h);
    svg_add(svg, "</g>\n");
    double edge = 10 * px;
    svg_add(svg,
            "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" "
            "fill=\"none\" stroke=\"url(#bevel)\" stroke-width=\"%.2f\"/>\n",
            edge / 2, edge / 2, w - edge, h - edge, 0.012 * w - edge / 2, edge);

    // The inlaid frame line halfway between the edge and the squares.
    double bed = 0.05 * c; // the bitumen bed reaches this far beyond the cells
    double frame = (gy - bed) * 0.45;
    Rgb inlay = rgb_hex(b.inlay);
    svg_add(svg,
            "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" "
            "fill=\"none\" stroke=\"%s\" stroke-width=\"%.2f\"/>"
            "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" "
            "fill=\"none\" stroke=\"%s\" stroke-opacity=\"0.5\" stroke-width=\"%.2f\"/>\n",
            frame, frame, w - 2 * frame, h - 2 * frame, 0.008 * w, rgb_css(inlay).c_str(), 5 * px,
            frame + 3.5 * px, frame + 3.5 * px, w - 2 * frame - 7 * px, h - 2 * frame - 7 * px,
            0.008 * w - 3.5 * px, rgb_css(rgb_scale(wood, 0.4)).c_str(), 2.5 * px);

    if (b.band) {
        double left = frame + 12 * px, right = gx - bed - 12 * px;
        double band = right - left;
        if (band > 10 * px) {
            end_band(svg, left, gy, band, 3 * c, px, 0, b.band);
            end_band(svg, w - right, gy, band, 3 * c, px, 1, b.band);
        }
    }

    // Sunk panels where the outer rows have no squares.
    for (int row = 0; row < 3; row += 2) {
        int first = -1;
        for (int col = 0; col <= b.columns; col++) {
            bool gap = col < b.columns && cell_kind(b, col, row) == GAP;
            if (gap && first < 0) first = col;
            if (!gap && first >= 0) {
                double x0 = gx + first * c + bed + 0.09 * c;
                double x1 = gx + col * c - bed - 0.09 * c;
                double y0 = gy + row * c + (row == 0 ? 0.04 * c : bed + 0.09 * c);
                double y1 = gy + (row + 1) * c - (row == 0 ? bed + 0.09 * c : 0.04 * c);
                panel(svg, b, x0, y0, x1 - x0, y1 - y0, px);
                first = -1;
            }
        }
    }

    // The bitumen bed the tiles are set in, with light on its lower lip.
    std::string dark = rgb_css(BITUMEN);
    for (int pass = 0; pass < 2; pass++) {
        for (int row = 0; row < 3; row++)
            for (int col = 0; col < b.columns; col++) {
                if (cell_kind(b, col, row) == GAP) continue;
                double x = gx + col * c - bed, y = gy + row * c - bed;
                if (pass == 0)
                    svg_add(svg,
                            "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" "
                            "rx=\"%.2f\" fill=\"%s\" fill-opacity=\"0.5\"/>\n",
                            x + 3 * px, y + 3 * px, c + 2 * bed, c + 2 * bed, bed, "#fff3da");
                else
                    svg_add(svg,
                            "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" "
                            "rx=\"%.2f\" fill=\"%s\"/>\n",
                            x, y, c + 2 * bed, c + 2 * bed, bed, dark.c_str());
            }
    }

    // Tiles and their motifs.
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < b.columns; col++) {
            Kind kind = cell_kind(b, col, row);
            if (kind == GAP) continue;
            double cx = gx + (col + 0.5) * c, cy = gy + (row + 0.5) * c;
            svg_add(svg, "<g transform=\"translate(%.3f %.3f) scale(%.4f)\">\n", cx, cy, c);
            tile(svg, rng, small);
            if (kind == PRIVATE) eyes(svg);
            if (kind == SHARED) lozenge(svg);
            svg_add(svg, "</g>\n");
            if (kind == ROSETTE) art_rosette(svg, cx, cy, c);
        }
    svg_end(svg);
    return true;
}
