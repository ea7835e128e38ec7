// The lookup of the player's language.
#include "i18n/i18n.h"

const char* tr(const char* text) {
    return text;
}

const char* trc(const char*, const char* text) {
    return text;
}

const char* trn(const char* singular, const char* plural, long n) {
    return n == 1 ? singular : plural;
}

int i18n_system_language() {
    return LANGUAGE_ENGLISH;
}

void tr_each(const char* const* texts, int count, const char** out) {
    for (int i = 0; i < count; ++i) out[i] = tr(texts[i]);
}
