// The table every screen is drawn on, and the window icon. The table is a deep blue cloth
// with a soft vignette, quiet enough to sit behind panels and text.
#include "art.h"

// Paints the gradient first and the translucent weave over it. svg_begin empties svg, so a picture
// already in it is lost.
void art_table(Svg& svg, double width, double height) {
    svg_begin(svg, width, height);
    // The matrix gives the noise one fixed colour and takes alpha from its red channel as 0.22 *
    // red - 0.08: red 0.5 gives 0.03, and red below about 0.36 is fully transparent.
    svg_add(svg,
            "<defs><radialGradient id=\"light\" cx=\"0.42\" cy=\"0.4\" r=\"0.75\">"
            "<stop offset=\"0\" stop-color=\"#1a1a2b\"/><stop offset=\"0.55\" "
            "stop-color=\"#141420\"/><stop offset=\"1\" stop-color=\"#07070d\"/>"
            "</radialGradient>"
            "<filter id=\"weave\" x=\"0\" y=\"0\" width=\"1\" height=\"1\">"
            "<feTurbulence type=\"fractalNoise\" baseFrequency=\"0.9 0.35\" numOctaves=\"2\" "
            "seed=\"7\"/>"
            "<feColorMatrix values=\"0 0 0 0 0.4  0 0 0 0 0.42  0 0 0 0 0.6  0.22 0 0 0 -0.08\"/>"
            "<feComposite in2=\"SourceGraphic\" operator=\"in\"/></filter>"
            "</defs>\n");
    svg_add(svg, "<rect width=\"%.0f\" height=\"%.0f\" fill=\"url(#light)\"/>\n", width, height);
    // The black fill supplies only the shape; the filter replaces it with noise cut to the
    // rectangle.
    svg_add(svg, "<rect width=\"%.0f\" height=\"%.0f\" fill=\"#000\" filter=\"url(#weave)\"/>\n",
            width, height);
    svg_end(svg);
}

void art_icon(Svg& svg, double size) {
    double s = size;
    Rng rng{5};
    svg_begin(svg, s, s);
    svg_add(svg, "<defs>");
    art_inlay_defs(svg);
    svg_add(svg,
            "<linearGradient id=\"wood\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
            "<stop offset=\"0\" stop-color=\"#6a4630\"/><stop offset=\"1\" "
            "stop-color=\"#2e1c13\"/></linearGradient>"
            "<clipPath id=\"body\"><rect width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\"/></clipPath>"
            "</defs>\n",
            s, s, 0.18 * s);
    // The group stays open until the grain is drawn, so the rounded corners cut both.
    svg_add(svg,
            "<g clip-path=\"url(#body)\"><rect width=\"%.1f\" height=\"%.1f\" "
            "fill=\"url(#wood)\"/>\n",
            s, s);
    art_wood_grain(svg, rng, 0, 0, s, s, rgb_hex(0x4a2e1f), s / 600);
    svg_add(svg, "</g>\n");
    // A stroke straddles its path. At s = 100 the path starts at 2 and the stroke is 4 wide,
    // covering 0 to 4, and its outer radius of 16 + 2 meets the clip's 18.
    svg_add(svg,
            "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"%.1f\" "
            "fill=\"none\" stroke=\"url(#bevel)\" stroke-width=\"%.1f\"/>\n",
            0.02 * s, 0.02 * s, 0.96 * s, 0.96 * s, 0.16 * s, 0.04 * s);
    // One rosette square, as on the board.
    svg_add(svg, "<g transform=\"translate(%.1f %.1f) scale(%.2f)\">", s / 2, s / 2, 0.78 * s);
    // These squares are in unit coordinates around the origin; at s = 100 the scale of 78 spreads
    // the largest from 11 to 89.
    svg_add(svg, "<rect x=\"-0.5\" y=\"-0.5\" width=\"1\" height=\"1\" rx=\"0.07\" "
                 "fill=\"#1d1512\"/><rect x=\"-0.46\" y=\"-0.46\" width=\"0.92\" height=\"0.92\" "
                 "rx=\"0.05\" fill=\"url(#shell)\"/><rect x=\"-0.445\" y=\"-0.445\" "
                 "width=\"0.89\" height=\"0.89\" rx=\"0.04\" fill=\"none\" "
                 "stroke=\"url(#bevel)\" stroke-width=\"0.03\"/></g>\n");
    // The scaled group is closed by now, so the same centre and size are passed again in icon
    // pixels.
    art_rosette(svg, s / 2, s / 2, 0.78 * s);
    svg_end(svg);
}
