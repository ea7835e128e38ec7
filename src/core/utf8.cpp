// Whole characters in byte buffers.
#include "core/utf8.h"

#include <SDL3/SDL_stdinc.h>

void text_drop_partial(char* text) {
    const size_t n = SDL_strlen(text);
    size_t lead = n; // just past the lead byte of the last character
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return;
    const unsigned c = static_cast<unsigned char>(text[lead - 1]);
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (n - (lead - 1) < length) text[lead - 1] = 0;
}
