#include "core/paths.h"

#include <SDL3/SDL.h>

#include <cstdarg>

bool path_format(char* out, size_t size, const char* format, ...) {
    if (size == 0) return false;
    va_list args;
    va_start(args, format);
    const int length = SDL_vsnprintf(out, size, format, args);
    va_end(args);
    if (length >= 0 && size_t(length) < size) return true;
    out[0] = '\0';
    return false;
}
