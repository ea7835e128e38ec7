#pragma once
// The program's texts in the player's language, read from gettext's catalogues. Every text a
// player sees is written in English in the source and goes through one of these, which
// xgettext finds by name (the `pot` target): tr for a text, trc where one English word has
// two meanings (the context tells them apart), trn where a number goes with a noun. A table
// of texts marks its entries with N_ and its reader passes them through tr. No SDL.
//
// The catalogues are msgfmt's .mo files, LANG/LC_MESSAGES/pellani.mo under a folder of
// catalogues, read whole by this module (not through libintl): the language changes at
// once, needs no locale installed, and the browser build reads the same files. A catalogue
// is read the first time its language is used and kept for the run, so every text returned
// stays valid; a text it lacks, or one it leaves untranslated, comes back in English.

#include <cstdarg>

// Marks a text for the template in a table; it is looked up where it is shown.
#define N_(text) text

// The languages the settings offer, in their own words; the catalogue of each is
// LANG/LC_MESSAGES/pellani.mo under a folder of catalogues.
enum Language : int {
    LANGUAGE_SYSTEM = 0, // the desktop's, as gettext reads it from the environment
    LANGUAGE_ENGLISH,    // the source texts
    LANGUAGE_GERMAN,
    LANGUAGE_FRENCH,
    LANGUAGE_SPANISH,
    LANGUAGE_ITALIAN,
    LANGUAGE_PORTUGUESE, // of Brazil
    LANGUAGE_COUNT
};
struct LanguageName {
    const char* code; // the catalogue's folder: "de", "pt_BR"; "" for the system's choice
    const char* name; // shown in the settings
    char decimal;     // the mark between a number's whole part and its fraction
};
inline constexpr LanguageName LANGUAGES[LANGUAGE_COUNT] = {
    // TRANSLATORS: the Language setting's first choice: the desktop's language.
    {"", N_("System"), '.'},          {"en", "English", '.'},      {"de", "Deutsch", ','},
    {"fr", "Fran\u00e7ais", ','},     {"es", "Espa\u00f1ol", ','}, {"it", "Italiano", ','},
    {"pt_BR", "Portugu\u00eas", ','},
};

// Lookup (main thread; the texts returned stay valid for the whole run; "" stays "")
#define PELLANI_TEXT_ARG(n) __attribute__((format_arg(n)))
const char* tr(const char* text) PELLANI_TEXT_ARG(1); // in the language, or text
const char* trc(const char* context, const char* text) PELLANI_TEXT_ARG(2); // text in context
const char* trn(const char* singular, const char* plural, long n) PELLANI_TEXT_ARG(1)
    PELLANI_TEXT_ARG(2);                                             // the form for n
void tr_each(const char* const* texts, int count, const char** out); // each of a table's texts
const char* tr_of(int language, const char* context, const char* text)
    PELLANI_TEXT_ARG(3); // text (in context, unless null) in a Language not shown, or text

// The language
void i18n_folders(const char* first, const char* second); // where catalogues are looked for, in
                                                          // order; drops those read before
int i18n_use(int language); // a Language for the texts from now on (the settings' choice); the
                            // one shown: English where its catalogue is missing
int i18n_shown();           // the Language the texts come in
int i18n_system_language(); // what the environment asks for and a catalogue has; else English
int i18n_pick_language(const char* language, const char* lc_all, const char* lc_messages,
                       const char* lang, unsigned available); // the same from those variables'
                                                              // values; bit i: Language i's
                                                              // catalogue is there
char i18n_decimal_mark();                                     // '.' in English, ',' in the rest

// Formatting as snprintf, with the language's decimal mark in %f, %e and %g, and arguments by
// position (%2$s) where a translation reorders them; the length it needed, as snprintf
int i18n_format(char* out, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int i18n_vformat(char* out, int size, const char* format, va_list args);
