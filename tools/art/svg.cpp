/*
 * Builds an SVG document as one growing string, with colour arithmetic and repeatable random
 * numbers to fill it. svg_begin discards earlier text, svg_add appends elements as given, and
 * svg_end must close the document before svg_save writes it out.
 */
#include "svg.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void svg_begin(Svg& svg, double width, double height) {
    svg.text.clear();
    svg_add(svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
            "viewBox=\"0 0 %.0f %.0f\">\n",
            width, height, width, height);
}

void svg_end(Svg& svg) {
    svg.text += "</svg>\n";
}

void svg_add(Svg& svg, const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    if (n < (int)sizeof buffer) {
        svg.text.append(buffer, n);
        return;
    }
    // Long elements (grain paths) take the slow road.
    std::string big(n + 1, '\0');
    // The first vsnprintf used up args, so the list has to be started again before the text is
    // formatted a second time.
    va_start(args, format);
    vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    svg.text.append(big.data(), n);
}

bool svg_save(const Svg& svg, const char* path) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(svg.text.data(), 1, svg.text.size(), f) == svg.text.size();
    // fclose runs even after a short write, and its result counts because buffered data may fail
    // only at the final flush.
    return fclose(f) == 0 && ok;
}

Rgb rgb_hex(uint32_t v) {
    return {double((v >> 16) & 255), double((v >> 8) & 255), double(v & 255)};
}

Rgb rgb_abgr(uint32_t v) {
    return {double(v & 255), double((v >> 8) & 255), double((v >> 16) & 255)};
}

Rgb rgb_mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb rgb_scale(Rgb a, double k) {
    if (k <= 1) return {a.r * k, a.g * k, a.b * k};
    // Brightening moves towards white so saturated colours do not clip into a new hue.
    double t = std::min(1.0, k - 1);
    // With k = 1.25, t is 0.25 and a channel of 100 becomes 138.75; from k = 2 up the result is
    // white.
    return rgb_mix(a, {255, 255, 255}, t);
}

double rgb_luma(Rgb a) {
    return 0.2126 * a.r + 0.7152 * a.g + 0.0722 * a.b;
}

std::string rgb_css(Rgb a) {
    auto clamp = [](double v) { return (int)std::clamp(v + 0.5, 0.0, 255.0); };
    char out[8];
    snprintf(out, sizeof out, "#%02x%02x%02x", clamp(a.r), clamp(a.g), clamp(a.b));
    return out;
}

double rng_unit(Rng& rng) {
    // xorshift64*: plenty for scattering grain lines.
    rng.state ^= rng.state >> 12;
    rng.state ^= rng.state << 25;
    rng.state ^= rng.state >> 27;
    uint64_t v = rng.state * 2685821657736338717ull;
    // The top 53 bits fit a double exactly, so the quotient stays below 1.
    return double(v >> 11) / double(1ull << 53);
}

double rng_range(Rng& rng, double a, double b) {
    return a + (b - a) * rng_unit(rng);
}
