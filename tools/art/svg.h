// A tiny SVG writer for the art generator: text is appended to a buffer with printf-style
// calls, colours are plain 0-255 floats, and randomness comes from a seeded generator so
// that every build draws exactly the same pictures.
#pragma once

#include <cstdint>
#include <string>

struct Rgb {
    double r, g, b;
};

struct Svg {
    std::string text; // the document so far
};

// Building a document
void svg_begin(Svg& svg, double width, double height); // the <svg> element, sized in pixels
void svg_end(Svg& svg);                                // closes the document
void svg_add(Svg& svg, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool svg_save(const Svg& svg, const char* path); // writes the file; false when it cannot

// Colours
Rgb rgb_hex(uint32_t rrggbb);        // 0xRRGGBB
Rgb rgb_abgr(uint32_t abgr);         // the program's packed 0xAABBGGRR
Rgb rgb_mix(Rgb a, Rgb b, double t); // a at t = 0, b at t = 1
Rgb rgb_scale(Rgb a, double k);      // brighter above 1, darker below
double rgb_luma(Rgb a);              // perceived brightness 0-255
std::string rgb_css(Rgb a);          // "#rrggbb"

// Deterministic randomness
struct Rng {
    uint64_t state;
};
double rng_unit(Rng& rng);                      // uniform in [0, 1)
double rng_range(Rng& rng, double a, double b); // uniform in [a, b)
