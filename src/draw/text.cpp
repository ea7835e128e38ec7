#include "draw/text.h"

#include <SDL3/SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// First cut: everything through the debug font until the cache lands.

bool text_init(const char*) {
    return false;
}
void text_shutdown() {}

void draw_text(SDL_Renderer* renderer, float x, float y, float scale, Rgba colour,
               const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!text[0] || !renderer) return;
    float sx = 1, sy = 1;
    SDL_GetRenderScale(renderer, &sx, &sy);
    SDL_SetRenderScale(renderer, scale, scale);
    SDL_SetRenderDrawColor(renderer, rgba_red(colour), rgba_green(colour), rgba_blue(colour),
                           rgba_alpha(colour));
    SDL_RenderDebugText(renderer, x / scale, y / scale, text);
    SDL_SetRenderScale(renderer, sx, sy);
}

void draw_text_centred(SDL_Renderer* renderer, float cx, float y, float scale, Rgba colour,
                       const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    draw_text(renderer, cx - measure_text(text, scale) / 2, y, scale, colour, "%s", text);
}

float measure_text(const char* text, float scale) {
    return float(std::strlen(text)) * 8 * scale;
}
const char* fit_text(const char* text, float, float) {
    return text;
}
float text_line_height(float scale) {
    return 13 * scale;
}

float text_output_scale(SDL_Renderer*) {
    return 1;
}
FontFace text_face(float scale) {
    return scale >= 2.5f ? FONT_DISPLAY : FONT_BODY;
}
int text_pixel_size(float scale, float out_scale) {
    return int(scale * (text_face(scale) == FONT_DISPLAY ? 10 : 11) * out_scale + 0.5f);
}
int text_font_slot(int pixel_size) {
    return pixel_size <= 1 ? 1 : pixel_size > 95 ? 47 : pixel_size / 2;
}

bool text_fonts_available() {
    return false;
}
bool text_cached(const char*, float) {
    return false;
}
std::uint64_t text_render_count() {
    return 0;
}
