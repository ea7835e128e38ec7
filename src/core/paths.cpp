#include "core/paths.h"

#include <SDL3/SDL.h>

#include <cstdarg>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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

void data_folder_flush() {
#ifdef __EMSCRIPTEN__
    // A page can close at any moment: what was written goes to IndexedDB now, not at exit.
    EM_ASM({
        FS.syncfs(
            false, function(error) {
                if (error) console.warn("pellani: the saved data could not be stored: " + error);
            });
    });
#endif
}
