// The lookup of the player's language. gettext's tools make the catalogues (msgfmt's .mo
// files); the program reads them itself rather than through libintl: a change in the settings
// must show in the next frame (libintl takes the language from the process's locale, which
// must be installed on the machine and is set once), and the browser build, whose libc has no
// working gettext, reads the very same files from its packed assets.
#include "i18n/i18n.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t MO_MAGIC = 0x950412de;
constexpr long MO_BYTES_MAX = 16L << 20; // larger files are not catalogues of ours
constexpr char CONTEXT_GLUE = '\x04';    // between a context and its text, as msgfmt keeps them

struct Catalogue {
    std::string bytes;           // the whole file
    std::vector<uint32_t> order; // the entries, sorted by their original text
    uint32_t originals = 0;      // offset of the originals' table
    uint32_t translations = 0;   // offset of the translations' table
    bool swapped = false;        // written on a machine of the other byte order
    std::string plural = "n!=1"; // the header's Plural-Forms expression
    unsigned long plurals = 2;   // its nplurals
};

struct State {
    std::string folders[2];                            // where catalogues are looked for
    std::unique_ptr<Catalogue> loaded[LANGUAGE_COUNT]; // kept for the run once read
    bool tried[LANGUAGE_COUNT] = {};
    int asked = -1;                     // the setting, -1 before any
    int shown = LANGUAGE_ENGLISH;       // the language the texts come in
    const Catalogue* current = nullptr; // its catalogue; null for English
};
State g_i18n;

uint32_t word_at(const Catalogue& c, uint32_t offset) {
    if (offset > c.bytes.size() || c.bytes.size() - offset < 4) return 0;
    uint32_t w;
    std::memcpy(&w, c.bytes.data() + offset, 4);
    return c.swapped ? __builtin_bswap32(w) : w;
}

// The text of entry i of a table (the originals' or the translations'), with its length;
// null when the file's numbers point outside it or the text is not terminated.
const char* text_at(const Catalogue& c, uint32_t table, uint32_t i, uint32_t* length) {
    const uint32_t n = word_at(c, table + 8 * i), at = word_at(c, table + 8 * i + 4);
    if (at >= c.bytes.size() || c.bytes.size() - at <= n || c.bytes[at + n] != '\0') return nullptr;
    *length = n;
    return c.bytes.data() + at;
}

// ---- Plural forms: the header's C expression in n, evaluated as gettext does ----

struct PluralReader {
    const char* p;
    unsigned long n;
    bool ok = true;

    void space() {
        while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
    }
    bool take(const char* token) {
        space();
        const size_t length = std::strlen(token);
        if (std::strncmp(p, token, length) != 0) return false;
        // "<" is not the start of "<=", nor "!" of "!=", nor "|" and "&" of one another.
        if (length == 1 && (p[1] == '=' || p[1] == p[0]) && (*p == '<' || *p == '>' || *p == '!'))
            return false;
        p += length;
        return true;
    }
    unsigned long primary() {
        space();
        if (take("(")) {
            const unsigned long v = choice();
            if (!take(")")) ok = false;
            return v;
        }
        if (take("!")) return !primary();
        if (*p == 'n') {
            ++p;
            return n;
        }
        if (*p >= '0' && *p <= '9') {
            unsigned long v = 0;
            while (*p >= '0' && *p <= '9') v = v * 10 + unsigned(*p++ - '0');
            return v;
        }
        ok = false;
        return 0;
    }
    unsigned long product() {
        unsigned long v = primary();
        for (;;) {
            if (take("*")) {
                v *= primary();
            } else if (take("/") || take("%")) {
                const bool divide = p[-1] == '/';
                const unsigned long d = primary();
                if (d == 0) {
                    ok = false;
                    return 0;
                }
                v = divide ? v / d : v % d;
            } else {
                return v;
            }
        }
    }
    unsigned long sum() {
        unsigned long v = product();
        for (;;) {
            if (take("+"))
                v += product();
            else if (take("-"))
                v -= product();
            else
                return v;
        }
    }
    unsigned long relation() {
        unsigned long v = sum();
        for (;;) {
            if (take("<="))
                v = v <= sum();
            else if (take(">="))
                v = v >= sum();
            else if (take("<"))
                v = v < sum();
            else if (take(">"))
                v = v > sum();
            else
                return v;
        }
    }
    unsigned long equality() {
        unsigned long v = relation();
        for (;;) {
            if (take("=="))
                v = v == relation();
            else if (take("!="))
                v = v != relation();
            else
                return v;
        }
    }
    unsigned long both() {
        unsigned long v = equality();
        while (take("&&")) {
            const unsigned long w = equality();
            v = v && w;
        }
        return v;
    }
    unsigned long either() {
        unsigned long v = both();
        while (take("||")) {
            const unsigned long w = both();
            v = v || w;
        }
        return v;
    }
    unsigned long choice() {
        const unsigned long test = either();
        if (!take("?")) return test;
        const unsigned long yes = choice();
        if (!take(":")) ok = false;
        const unsigned long no = choice();
        return test ? yes : no;
    }
};

// Reads nplurals and plural from the header's "Plural-Forms:" line; a header without one
// keeps the English rule.
void read_plural_forms(Catalogue& c, const char* header) {
    const char* line = std::strstr(header, "Plural-Forms:");
    if (!line) return;
    const char* end = std::strchr(line, '\n');
    const std::string forms(line, end ? size_t(end - line) : std::strlen(line));
    const size_t count = forms.find("nplurals=");
    const size_t rule = forms.find("plural=", count == std::string::npos ? 0 : count + 9);
    if (count == std::string::npos || rule == std::string::npos) return;
    const unsigned long plurals = std::strtoul(forms.c_str() + count + 9, nullptr, 10);
    std::string expression = forms.substr(rule + 7);
    expression = expression.substr(0, expression.find(';'));
    PluralReader check{expression.c_str(), 1};
    check.choice();
    check.space();
    if (plurals < 1 || !check.ok || *check.p != '\0') return;
    c.plurals = plurals;
    c.plural = expression;
}

// ---- The files ----

std::unique_ptr<Catalogue> read_catalogue(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    auto c = std::make_unique<Catalogue>();
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 &&
           long(c->bytes.size()) <= MO_BYTES_MAX)
        c->bytes.append(chunk, got);
    std::fclose(f);
    if (long(c->bytes.size()) > MO_BYTES_MAX || c->bytes.size() < 28) return nullptr;
    uint32_t magic;
    std::memcpy(&magic, c->bytes.data(), 4);
    if (magic != MO_MAGIC && magic != __builtin_bswap32(MO_MAGIC)) return nullptr;
    c->swapped = magic != MO_MAGIC;
    if (word_at(*c, 4) >> 16 != 0) return nullptr; // a major revision this reader does not know
    const uint32_t count = word_at(*c, 8);
    c->originals = word_at(*c, 12);
    c->translations = word_at(*c, 16);
    if (count > c->bytes.size() / 16) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length;
        if (!text_at(*c, c->originals, i, &length) || !text_at(*c, c->translations, i, &length))
            return nullptr;
        c->order.push_back(i);
    }
    // msgfmt writes the originals sorted; sorting here keeps the lookup right whoever wrote it.
    const Catalogue& k = *c;
    auto original = [&k](uint32_t i) {
        uint32_t length;
        return text_at(k, k.originals, i, &length);
    };
    std::sort(c->order.begin(), c->order.end(),
              [&](uint32_t a, uint32_t b) { return std::strcmp(original(a), original(b)) < 0; });
    return c;
}

// The translation of key (a text, or a context, CONTEXT_GLUE and a text) with its length, or
// null when the catalogue has none.
const char* find(const Catalogue& c, const char* key, uint32_t* length) {
    size_t low = 0, high = c.order.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        uint32_t n;
        const int order = std::strcmp(text_at(c, c.originals, c.order[mid], &n), key);
        if (order == 0) return text_at(c, c.translations, c.order[mid], length);
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

const Catalogue* catalogue_of(int language) {
    if (language <= LANGUAGE_ENGLISH || language >= LANGUAGE_COUNT) return nullptr;
    State& s = g_i18n;
    if (!s.tried[language]) {
        s.tried[language] = true;
        for (const std::string& folder : s.folders) {
            if (folder.empty()) continue;
            s.loaded[language] =
                read_catalogue(folder + "/" + LANGUAGES[language].code + "/LC_MESSAGES/pellani.mo");
            if (s.loaded[language]) break;
        }
        if (Catalogue* c = s.loaded[language].get()) {
            uint32_t length;
            if (const char* header = find(*c, "", &length)) read_plural_forms(*c, header);
        }
    }
    return s.loaded[language].get();
}

const Catalogue* current() {
    if (g_i18n.asked < 0) i18n_use(LANGUAGE_SYSTEM);
    return g_i18n.current;
}

// "de_DE.UTF-8@euro" is the Language whose code is "de_DE", or else "de"; -1 when none is.
int language_named(const char* name, size_t length) {
    length = std::min(length, std::strcspn(name, ".@"));
    const size_t alone = std::min(length, std::strcspn(name, "_")); // the language alone
    for (const size_t n : {length, alone})
        for (int i = LANGUAGE_ENGLISH; i < LANGUAGE_COUNT; ++i)
            if (n > 0 && std::strlen(LANGUAGES[i].code) == n &&
                std::strncmp(name, LANGUAGES[i].code, n) == 0)
                return i;
    return -1;
}

// The translation of text (in context, where one is given) in catalogue c, or text.
const char* lookup(const Catalogue* c, const char* context, const char* text) {
    if (!c || !text || !*text) return text;
    uint32_t length;
    const char* found;
    if (context) {
        const std::string key = std::string(context) + CONTEXT_GLUE + text;
        found = find(*c, key.c_str(), &length);
    } else {
        found = find(*c, text, &length);
    }
    return found && length > 0 ? found : text;
}

} // namespace

void i18n_folders(const char* first, const char* second) {
    State& s = g_i18n;
    s.folders[0] = first ? first : "";
    s.folders[1] = second ? second : "";
    for (int i = 0; i < LANGUAGE_COUNT; ++i) {
        s.loaded[i].reset();
        s.tried[i] = false;
    }
    s.current = nullptr;
    const int asked = s.asked;
    s.asked = -1;
    if (asked >= 0) i18n_use(asked);
}

int i18n_use(int language) {
    State& s = g_i18n;
    if (language < 0 || language >= LANGUAGE_COUNT) language = LANGUAGE_SYSTEM;
    s.asked = language;
    s.shown = language == LANGUAGE_SYSTEM ? i18n_system_language() : language;
    s.current = catalogue_of(s.shown);
    if (!s.current) s.shown = LANGUAGE_ENGLISH;
    return s.shown;
}

int i18n_shown() {
    current();
    return g_i18n.shown;
}

int i18n_pick_language(const char* language, const char* lc_all, const char* lc_messages,
                       const char* lang, unsigned available) {
    // The locale is the first set of LC_ALL, LC_MESSAGES and LANG; in the C locale gettext
    // translates nothing, whatever LANGUAGE says.
    const char* locale = lc_all && *lc_all             ? lc_all
                         : lc_messages && *lc_messages ? lc_messages
                         : lang && *lang               ? lang
                                                       : "";
    if (!*locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
        std::strncmp(locale, "C.", 2) == 0)
        return LANGUAGE_ENGLISH;
    // LANGUAGE lists languages in order of preference; the first with a catalogue wins.
    const char* list = language && *language ? language : locale;
    for (const char* p = list; *p;) {
        const size_t length = std::strcspn(p, ":");
        const int found = language_named(p, length);
        if (found == LANGUAGE_ENGLISH || (found > 0 && (available >> found & 1u))) return found;
        p += length;
        if (*p == ':') ++p;
    }
    return LANGUAGE_ENGLISH;
}

int i18n_system_language() {
    unsigned available = 0;
    for (int i = LANGUAGE_ENGLISH + 1; i < LANGUAGE_COUNT; ++i)
        if (catalogue_of(i)) available |= 1u << i;
    return i18n_pick_language(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                              std::getenv("LC_MESSAGES"), std::getenv("LANG"), available);
}

char i18n_decimal_mark() {
    return LANGUAGES[i18n_shown()].decimal;
}

const char* tr(const char* text) {
    return lookup(current(), nullptr, text);
}

const char* trc(const char* context, const char* text) {
    return lookup(current(), context, text);
}

const char* tr_of(int language, const char* context, const char* text) {
    return lookup(catalogue_of(language), context, text);
}

const char* trn(const char* singular, const char* plural, long n) {
    const Catalogue* c = current();
    const char* english = n == 1 ? singular : plural;
    if (!c) return english;
    uint32_t length;
    const char* found = find(*c, singular, &length);
    if (!found || length == 0) return english;
    PluralReader rule{c->plural.c_str(), n < 0 ? (unsigned long)-n : (unsigned long)n};
    unsigned long form = rule.choice();
    if (!rule.ok || form >= c->plurals) form = 0;
    // The forms follow one another, each terminated, within the translation's length.
    const char* p = found;
    const char* end = found + length;
    for (unsigned long i = 0; i < form; ++i) {
        p += std::strlen(p) + 1;
        if (p > end) return english;
    }
    return *p ? p : english;
}

void tr_each(const char* const* texts, int count, const char** out) {
    for (int i = 0; i < count; ++i) out[i] = tr(texts[i]);
}
