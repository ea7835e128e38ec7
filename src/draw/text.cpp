#include "draw/text.h"

#include "core/paths.h"
#include "i18n/i18n.h"

#include <SDL3/SDL.h>
#include <SDL3_ttf/SDL_ttf.h>

#include <cstdarg>
#include <initializer_list>

#ifdef PELLANI_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

constexpr int TEXT_MAX = 512;  // a formatted text, cut at 511 bytes or a little less
constexpr int FONT_SLOTS = 48; // slot c holds a face at 2c px; slot 0 is unused
constexpr int CACHE_ENTRIES = 1024;
constexpr int FIT_BUFFERS = 4;
constexpr int FIT_BUFFER_BYTES = 256;
constexpr int FIT_PREFIX_MAX = 250;
constexpr int PROBE_PX = 16;
constexpr float DISPLAY_FROM_SCALE = 2.5f;
constexpr float BODY_PX_PER_SCALE = 11, DISPLAY_PX_PER_SCALE = 10;
constexpr float DEBUG_GLYPH = 8; // SDL's debug font is 8x8
constexpr float LINE_ADVANCE = 13;
constexpr float CANVAS_WIDTH = 1920, CANVAS_HEIGHT = 1080;
constexpr float MIN_OUTPUT_SCALE = 0.5f;
constexpr std::uint64_t HASH_BASIS = 0x14650FB0739D0383ull;
constexpr std::uint64_t HASH_PRIME = 0x100000001B3ull; // FNV-1a, 64 bits
constexpr std::uint64_t DISPLAY_HASH_OFFSET = 131;
#ifdef PELLANI_HAVE_FONTCONFIG
// Letters of the scripts neither face has, which the system font should cover: Greek alpha
// and omega, Cyrillic a and ya (the body face has Cyrillic; a system font with it is better).
constexpr unsigned SYSTEM_FONT_SAMPLE[] = {0x3B1, 0x3C9, 0x430, 0x44F};
#endif
// Without fontconfig (the browser), the letters the game's texts use beyond its two faces
// come from a cut of DejaVu Sans Bold packed beside them, where the build has one.
constexpr const char* LETTERS_FONT = "DejaVuSans-Bold-letters.ttf";
constexpr int MISSING_LOGGED = 16; // letters whose box is logged, each once

struct TextCacheEntry {
    std::uint64_t hash;
    char* text; // owned copy; nullptr when the entry is empty
    int face;
    std::int32_t pixel_size;
    SDL_Texture* texture; // owned; nullptr when it could not be made
    std::int32_t width, height;
    std::uint64_t stamp; // last use; 0 if never used
    bool inked;          // ink measured (while recording): its box in the texture's pixels
    std::int32_t ink_x0, ink_y0, ink_x1, ink_y1;
};

struct FontState {
    bool available;
    bool engine_started;
    char paths[2][FILE_PATH_BYTES];
    TTF_Font* fonts[2][FONT_SLOTS];
    bool system_looked_up;              // fontconfig is asked once, by the first text needing it
    char system_path[FILE_PATH_BYTES];  // empty when there is none
    int system_face_index;              // of the face in a font collection
    char letters_path[FILE_PATH_BYTES]; // the packed letters font, used without fontconfig
    unsigned missing_logged[MISSING_LOGGED];
    int missing_logged_count;
    TTF_Font* system_fonts[FONT_SLOTS];
    TextCacheEntry cache[CACHE_ENTRIES];
    std::uint64_t use_counter;
    SDL_Renderer* last_renderer; // of the last draw_text, for measure_text
    std::uint64_t renders;
};

FontState state;

// What a test reads of the texts drawn, and the places declared around them.
constexpr int BOUNDS_DEPTH = 8;
constexpr int PLACED_MAX = 2048;
constexpr Uint8 INK_ALPHA = 32; // fainter edge pixels of a letter do not count as drawn
struct Placing {
    SDL_FRect bounds[BOUNDS_DEPTH];
    int depth; // pushes not yet popped, counting those past BOUNDS_DEPTH
    bool recording;
    int count;
    TextPlaced placed[PLACED_MAX];
};
Placing placing;

char fit_buffers[FIT_BUFFERS][FIT_BUFFER_BYTES];
unsigned fit_counter;

std::uint64_t text_hash(const char* text, FontFace face, int pixel_size) {
    std::uint64_t hash =
        (std::uint64_t(pixel_size) + (face == FONT_DISPLAY ? DISPLAY_HASH_OFFSET : 0)) ^ HASH_BASIS;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        hash = (hash ^ *p) * HASH_PRIME;
    return hash;
}

// The system font at the slot's size, opened on first use; nullptr without one.
TTF_Font* get_system_font(int slot) {
    TTF_Font*& font = state.system_fonts[slot];
    if (!font && state.system_path[0]) {
        SDL_PropertiesID props = SDL_CreateProperties();
        SDL_SetStringProperty(props, TTF_PROP_FONT_CREATE_FILENAME_STRING, state.system_path);
        SDL_SetFloatProperty(props, TTF_PROP_FONT_CREATE_SIZE_FLOAT, float(2 * slot));
        SDL_SetNumberProperty(props, TTF_PROP_FONT_CREATE_FACE_NUMBER, state.system_face_index);
        font = TTF_OpenFontWithProperties(props);
        SDL_DestroyProperties(props);
    }
    return font;
}

// The face at the slot's size, opened on first use; the display face falls back to body.
// Characters a face lacks come from the body face (under the display face), then from the
// system font; only what none of them has is drawn as the face's box.
TTF_Font* get_font(FontFace face, int pixel_size) {
    int slot = text_font_slot(pixel_size);
    for (int f = face; f >= FONT_BODY; --f) {
        TTF_Font*& font = state.fonts[f][slot];
        if (!font && (font = TTF_OpenFont(state.paths[f], float(2 * slot)))) {
            if (f == FONT_DISPLAY)
                if (TTF_Font* body = get_font(FONT_BODY, 2 * slot)) TTF_AddFallbackFont(font, body);
            if (TTF_Font* system = get_system_font(slot)) TTF_AddFallbackFont(font, system);
        }
        if (font) return font;
    }
    return nullptr;
}

#ifdef PELLANI_HAVE_FONTCONFIG
// Fills the system font's path with fontconfig's best bold sans-serif for the sample letters.
void look_up_system_font() {
    if (!FcInit()) return;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* letters = FcCharSetCreate();
    if (pattern && letters) {
        for (unsigned c : SYSTEM_FONT_SAMPLE) FcCharSetAddChar(letters, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, letters);
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD); // as the game's faces
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* file = nullptr;
        int index = 0;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            SDL_strlen(reinterpret_cast<const char*>(file)) < FILE_PATH_BYTES) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            SDL_strlcpy(state.system_path, reinterpret_cast<const char*>(file), FILE_PATH_BYTES);
            state.system_face_index = index;
        }
        if (match) FcPatternDestroy(match);
    }
    if (letters) FcCharSetDestroy(letters);
    if (pattern) FcPatternDestroy(pattern);
    FcFini(); // the one question is answered; its caches need not stay for the run
}
#else
void look_up_system_font() {
    if (SDL_GetPathInfo(state.letters_path, nullptr))
        SDL_strlcpy(state.system_path, state.letters_path, FILE_PATH_BYTES);
}
#endif

// True when the text has a character the font lacks; both faces have all of ASCII.
bool lacks_character(TTF_Font* font, const char* text) {
    for (const char* p = text; *p;) {
        if (static_cast<unsigned char>(*p) < 0x80)
            ++p;
        else if (!TTF_FontHasGlyph(font, SDL_StepUTF8(&p, nullptr)))
            return true;
    }
    return false;
}

// On the first text with a character the body face lacks, looks for the system font and
// hangs it under every face already open. Texts drawn before had no such character, so no
// cached texture changes.
void cover_text(const char* text, int pixel_size) {
    if (state.system_looked_up) return;
    TTF_Font* body = get_font(FONT_BODY, pixel_size);
    if (!body || !lacks_character(body, text)) return;
    state.system_looked_up = true;
    look_up_system_font();
    if (!state.system_path[0]) {
        SDL_Log("no system font found: letters the game's fonts lack show as boxes");
        return;
    }
    for (int slot = 1; slot < FONT_SLOTS; ++slot)
        for (TTF_Font* font : {state.fonts[FONT_DISPLAY][slot], state.fonts[FONT_BODY][slot]})
            if (TTF_Font* system = font ? get_system_font(slot) : nullptr)
                TTF_AddFallbackFont(font, system);
}

// The first letter of the text that neither the face, its fallback body face nor the system
// font has (drawn as a box), or 0.
unsigned missing_letter(FontFace face, int pixel_size, const char* text) {
    const int slot = text_font_slot(pixel_size);
    TTF_Font* fonts[] = {state.fonts[face][slot], state.fonts[FONT_BODY][slot],
                         get_system_font(slot)};
    for (const char* p = text; *p;) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        const unsigned c = SDL_StepUTF8(&p, nullptr);
        bool found = false;
        for (TTF_Font* font : fonts) found = found || (font && TTF_FontHasGlyph(font, c));
        if (!found) return c;
    }
    return 0;
}

// Logs, once a letter, a letter that is drawn as a box.
void log_missing_letter(FontFace face, int pixel_size, const char* text) {
    const unsigned c = missing_letter(face, pixel_size, text);
    if (!c || state.missing_logged_count == MISSING_LOGGED) return;
    for (int i = 0; i < state.missing_logged_count; ++i)
        if (state.missing_logged[i] == c) return;
    state.missing_logged[state.missing_logged_count++] = c;
    SDL_Log("no font has the letter U+%04X of \"%s\": it shows as a box", c, text);
}

void debug_text(SDL_Renderer* renderer, float x, float y, float scale, Rgba colour,
                const char* text) {
    float saved_x = 1, saved_y = 1;
    SDL_GetRenderScale(renderer, &saved_x, &saved_y);
    SDL_SetRenderScale(renderer, scale, scale);
    SDL_SetRenderDrawColor(renderer, rgba_red(colour), rgba_green(colour), rgba_blue(colour),
                           rgba_alpha(colour));
    SDL_RenderDebugText(renderer, x / scale, y / scale, text);
    SDL_SetRenderScale(renderer, saved_x, saved_y);
}

// The entry holding exactly this text at this face and size, or nullptr; `victim` gets
// the least recently used entry (an empty one first, the earliest on ties).
TextCacheEntry* find_entry(const char* text, FontFace face, int pixel_size, std::uint64_t hash,
                           TextCacheEntry** victim) {
    TextCacheEntry* oldest = &state.cache[0];
    for (TextCacheEntry& e : state.cache) {
        if (e.text && e.hash == hash && e.face == face && e.pixel_size == pixel_size &&
            SDL_strcmp(e.text, text) == 0)
            return &e;
        if (e.stamp < oldest->stamp) oldest = &e;
    }
    if (victim) *victim = oldest;
    return nullptr;
}

void clear_entry(TextCacheEntry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    SDL_free(e.text);
    e = TextCacheEntry{};
}

void format_text(char (&out)[TEXT_MAX], const char* format, va_list args) {
    const int n = i18n_vformat(out, int(sizeof out), format, args); // the language's numbers
    if (n < 0)
        out[0] = 0;
    else if (n >= TEXT_MAX)
        text_drop_partial(out);
}

// The box of a rendered text's pixels at least INK_ALPHA opaque; none marks it inked empty.
void measure_ink(SDL_Surface* surface, TextCacheEntry& entry) {
    entry.inked = true;
    entry.ink_x0 = surface->w, entry.ink_y0 = surface->h, entry.ink_x1 = 0, entry.ink_y1 = 0;
    const bool argb = surface->format == SDL_PIXELFORMAT_ARGB8888; // as the engine renders
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r, g, b, a = 0;
            if (argb)
                a = Uint8(
                    static_cast<const Uint32*>(static_cast<const void*>(
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch))[x] >>
                    24);
            else
                SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
            if (a < INK_ALPHA) continue;
            entry.ink_x0 = SDL_min(entry.ink_x0, x), entry.ink_x1 = SDL_max(entry.ink_x1, x + 1);
            entry.ink_y0 = SDL_min(entry.ink_y0, y), entry.ink_y1 = SDL_max(entry.ink_y1, y + 1);
        }
}

// Keeps a drawn text's ink (the texture's box where it was rendered before recording),
// within the clip rectangle, with the innermost place declared around it.
void keep_placed(SDL_Renderer* renderer, const char* text, const TextCacheEntry& entry,
                 SDL_FRect dst, float os) {
    if (placing.count == PLACED_MAX) return;
    SDL_FRect ink = dst;
    if (entry.inked) {
        if (entry.ink_x1 <= entry.ink_x0) return; // nothing of it shows
        ink = {dst.x + float(entry.ink_x0) / os, dst.y + float(entry.ink_y0) / os,
               float(entry.ink_x1 - entry.ink_x0) / os, float(entry.ink_y1 - entry.ink_y0) / os};
    }
    if (SDL_RenderClipEnabled(renderer)) {
        SDL_Rect clip{};
        SDL_GetRenderClipRect(renderer, &clip);
        const SDL_FRect c = {float(clip.x), float(clip.y), float(clip.w), float(clip.h)};
        SDL_FRect shown{};
        if (!SDL_GetRectIntersectionFloat(&ink, &c, &shown)) return;
        ink = shown;
    }
    TextPlaced& p = placing.placed[placing.count++];
    SDL_strlcpy(p.text, text, sizeof p.text);
    text_drop_partial(p.text);
    p.ink = ink;
    p.declared = placing.depth > 0;
    p.bounds = p.declared ? placing.bounds[SDL_min(placing.depth, BOUNDS_DEPTH) - 1]
                          : SDL_FRect{0, 0, CANVAS_WIDTH, CANVAS_HEIGHT};
}

void draw_formatted(SDL_Renderer* renderer, float x, float y, float scale, Rgba colour,
                    const char* text) {
    if (!text[0] || !renderer) return;
    state.last_renderer = renderer;
    if (!state.available) return debug_text(renderer, x, y, scale, colour, text);

    float os = text_output_scale(renderer);
    FontFace face = text_face(scale);
    int size = text_pixel_size(scale, os);
    std::uint64_t hash = text_hash(text, face, size);
    TextCacheEntry* victim = nullptr;
    TextCacheEntry* entry = find_entry(text, face, size, hash, &victim);
    if (entry) {
        entry->stamp = ++state.use_counter;
    } else {
        cover_text(text, size);
        TTF_Font* font = get_font(face, size);
        if (!font) return debug_text(renderer, x, y, scale, colour, text);
        log_missing_letter(face, size, text);
        SDL_Surface* surface = TTF_RenderText_Blended(font, text, 0, SDL_Color{255, 255, 255, 255});
        if (!surface) return debug_text(renderer, x, y, scale, colour, text);
        ++state.renders;
        entry = victim;
        clear_entry(*entry);
        entry->texture = SDL_CreateTextureFromSurface(renderer, surface);
        entry->width = surface->w;
        entry->height = surface->h;
        if (placing.recording) measure_ink(surface, *entry);
        SDL_DestroySurface(surface);
        entry->text = SDL_strdup(text);
        entry->hash = hash;
        entry->face = face;
        entry->pixel_size = size;
        entry->stamp = ++state.use_counter;
        if (entry->texture) SDL_SetTextureScaleMode(entry->texture, SDL_SCALEMODE_LINEAR);
    }
    if (!entry->texture) return debug_text(renderer, x, y, scale, colour, text);

    float w = float(entry->width) / os, h = float(entry->height) / os;
    SDL_FRect dst = {x, y + DEBUG_GLYPH / 2 * scale - h / 2, w, h};
    SDL_SetTextureColorMod(entry->texture, rgba_red(colour), rgba_green(colour), rgba_blue(colour));
    SDL_SetTextureAlphaMod(entry->texture, rgba_alpha(colour));
    SDL_RenderTexture(renderer, entry->texture, nullptr, &dst);
    if (placing.recording) keep_placed(renderer, text, *entry, dst, os);
}

// True when cutting after n bytes would split a UTF-8 character.
bool splits_character(const char* text, int n) {
    return (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80;
}

} // namespace

bool text_init(const char* asset_root) {
    if (!TTF_Init()) {
        SDL_Log("TTF_Init: %s (using the debug font)", SDL_GetError());
        return false;
    }
    state.engine_started = true;
    if (!path_format(state.paths[FONT_BODY], FILE_PATH_BYTES, "%s/assets/fonts/Nunito-Bold.ttf",
                     asset_root) ||
        !path_format(state.paths[FONT_DISPLAY], FILE_PATH_BYTES,
                     "%s/assets/fonts/Fredoka-SemiBold.ttf", asset_root)) {
        SDL_Log("cannot open the fonts: their paths are longer than %d bytes (using the debug "
                "font)",
                FILE_PATH_BYTES - 1);
        return false;
    }
    if (!path_format(state.letters_path, FILE_PATH_BYTES, "%s/assets/fonts/%s", asset_root,
                     LETTERS_FONT))
        state.letters_path[0] = 0; // then such letters show as boxes
    TTF_Font* probe = TTF_OpenFont(state.paths[FONT_BODY], PROBE_PX);
    if (!probe) {
        SDL_Log("cannot open %s: %s (using the debug font)", state.paths[FONT_BODY],
                SDL_GetError());
        return false;
    }
    TTF_CloseFont(probe);
    state.available = true;
    return true;
}

void text_shutdown() {
    for (TextCacheEntry& e : state.cache) clear_entry(e);
    // Each font before its fallbacks: display, body, system.
    for (TTF_Font* font : state.fonts[FONT_DISPLAY])
        if (font) TTF_CloseFont(font);
    for (TTF_Font* font : state.fonts[FONT_BODY])
        if (font) TTF_CloseFont(font);
    for (TTF_Font* font : state.system_fonts)
        if (font) TTF_CloseFont(font);
    bool started = state.engine_started;
    state = FontState{};
    placing.recording = false; // a test that stopped half way records nothing more
    placing.count = placing.depth = 0;
    if (started) TTF_Quit();
}

void draw_text(SDL_Renderer* renderer, float x, float y, float scale, Rgba colour,
               const char* format, ...) {
    char text[TEXT_MAX];
    va_list args;
    va_start(args, format);
    format_text(text, format, args);
    va_end(args);
    draw_formatted(renderer, x, y, scale, colour, text);
}

void draw_text_centred(SDL_Renderer* renderer, float cx, float y, float scale, Rgba colour,
                       const char* format, ...) {
    char text[TEXT_MAX];
    va_list args;
    va_start(args, format);
    format_text(text, format, args);
    va_end(args);
    if (!text[0] || !renderer) return;
    state.last_renderer = renderer; // so the very first text is measured at the right size
    draw_formatted(renderer, cx - measure_text(text, scale) / 2, y, scale, colour, text);
}

float measure_text(const char* text, float scale) {
    if (state.available && text[0]) {
        float os = state.last_renderer ? text_output_scale(state.last_renderer) : 1.0f;
        int size = text_pixel_size(scale, os);
        cover_text(text, size);
        TTF_Font* font = get_font(text_face(scale), size);
        int w = 0, h = 0;
        if (font && TTF_GetStringSize(font, text, 0, &w, &h)) return float(w) / os;
    }
    // The debug font draws one glyph per character, stepping as SDL steps, also over
    // bytes that are not valid UTF-8.
    int glyphs = 0;
    for (const char* p = text; SDL_StepUTF8(&p, nullptr);) ++glyphs;
    return float(glyphs) * DEBUG_GLYPH * scale;
}

float fit_scale(const char* text, float scale, float max_width) {
    const float width = measure_text(text, scale);
    if (width <= max_width || width <= 0) return scale;
    // The largest that fits: widths grow with the scale, but in steps of whole pixel sizes.
    float low = 0.25f, high = scale;
    for (int i = 0; i < 16; ++i) {
        const float middle = (low + high) / 2;
        (measure_text(text, middle) <= max_width ? low : high) = middle;
    }
    return low;
}

const char* fit_text(const char* text, float scale, float max_width) {
    if (measure_text(text, scale) <= max_width) return text;
    char* buffer = fit_buffers[fit_counter++ % FIT_BUFFERS];
    int length = int(SDL_strlen(text));
    for (int n = length < FIT_PREFIX_MAX ? length : FIT_PREFIX_MAX; n >= 1; --n) {
        if (splits_character(text, n)) continue; // a cut character would show as a box
        SDL_memcpy(buffer, text, size_t(n));
        SDL_memcpy(buffer + n, "...", 4);
        if (measure_text(buffer, scale) <= max_width) return buffer;
    }
    return "";
}

float text_line_height(float scale) {
    return LINE_ADVANCE * scale;
}

float text_output_scale(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    if (!renderer || !SDL_GetCurrentRenderOutputSize(renderer, &w, &h) || h <= 0) return 1.0f;
    float os = float(h) / CANVAS_HEIGHT;
    return os < MIN_OUTPUT_SCALE ? MIN_OUTPUT_SCALE : os;
}

FontFace text_face(float scale) {
    return scale >= DISPLAY_FROM_SCALE ? FONT_DISPLAY : FONT_BODY;
}

int text_pixel_size(float scale, float out_scale) {
    float per_scale = text_face(scale) == FONT_DISPLAY ? DISPLAY_PX_PER_SCALE : BODY_PX_PER_SCALE;
    return int(scale * per_scale * out_scale + 0.5f);
}

int text_font_slot(int pixel_size) {
    if (pixel_size <= 1) return 1;
    if (pixel_size > 95) return FONT_SLOTS - 1;
    return pixel_size / 2;
}

bool text_fonts_available() {
    return state.available;
}

bool text_cached(const char* text, float scale) {
    float os = state.last_renderer ? text_output_scale(state.last_renderer) : 1.0f;
    FontFace face = text_face(scale);
    int size = text_pixel_size(scale, os);
    return find_entry(text, face, size, text_hash(text, face, size), nullptr) != nullptr;
}

const char* text_system_font() {
    return state.system_path;
}

std::uint64_t text_render_count() {
    return state.renders;
}

void text_bounds_push(SDL_FRect bounds) {
    if (placing.depth < BOUNDS_DEPTH) placing.bounds[placing.depth] = bounds;
    ++placing.depth;
}

void text_bounds_pop() {
    if (placing.depth > 0) --placing.depth;
}

void text_record(bool on) {
    if (on)
        for (TextCacheEntry& e : state.cache) clear_entry(e); // each text's ink measured anew
    placing.recording = on;
    placing.count = 0;
}

int text_placed_count() {
    return placing.count;
}

const TextPlaced& text_placed(int index) {
    return placing.placed[index];
}

void text_placed_clear() {
    placing.count = 0;
}

int text_bounds_depth() {
    return placing.depth;
}
