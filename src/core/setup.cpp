// The setup choices of the next game and the names given out by default. Below the screens,
// since the play screen and start-up reset and follow them too.
#include "core/setup.h"

#include "core/app.h"
#include "i18n/i18n.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr PlayerSetup SETUP_DEFAULTS[2] = {
    {"Player 1", 0, 1, 0},
    {"Computer", 1, 1, 0},
};

constexpr const char* DEFAULT_NAMES[] = {"Player 1", "Player 2", "Computer", "Computer 1",
                                         "Computer 2"};

} // namespace

void setup_defaults(App& app) {
    app.setup_players[0] = SETUP_DEFAULTS[0];
    app.setup_players[1] = SETUP_DEFAULTS[1];
    app.setup_variant = VARIANT_ROYAL;
}

bool is_default_name(const char* name) {
    if (name[0] == '\0') return true;
    for (const char* d : DEFAULT_NAMES)
        if (std::strcmp(name, d) == 0) return true;
    // The same names in every language, so that they give way to the defaults of the language
    // shown, also after it changed.
    char own[64];
    for (int language = LANGUAGE_ENGLISH; language < LANGUAGE_COUNT; ++language) {
        if (std::strcmp(name, tr_of(language, nullptr, "Player 1")) == 0 ||
            std::strcmp(name, tr_of(language, "name", "Computer")) == 0)
            return true;
        for (int side = 1; side <= 2; ++side) {
            std::snprintf(own, sizeof own, tr_of(language, nullptr, "Player %d"), side);
            if (std::strcmp(name, own) == 0) return true;
            std::snprintf(own, sizeof own, tr_of(language, nullptr, "Computer %d"), side);
            if (std::strcmp(name, own) == 0) return true;
        }
    }
    return false;
}

void ensure_default_names(App& app) {
    for (int side = 0; side < 2; side++) {
        if (app.name_edit == side + 1) continue;
        PlayerSetup& p = app.setup_players[side];
        if (!is_default_name(p.name)) continue;
        const bool other_computer = app.setup_players[1 - side].computer != 0;
        char name[sizeof(p.name)];
        if (!p.computer && other_computer)
            std::snprintf(name, sizeof(name), "%s", tr("Player 1"));
        else if (!p.computer)
            std::snprintf(name, sizeof(name), tr("Player %d"), side + 1);
        else if (!other_computer)
            std::snprintf(name, sizeof(name), "%s", trc("name", "Computer"));
        else
            std::snprintf(name, sizeof(name), tr("Computer %d"), side + 1);
        std::memset(p.name, 0, sizeof(p.name));
        std::memcpy(p.name, name,
                    std::strlen(name) < NAME_TEXT_BYTES ? std::strlen(name) : NAME_TEXT_BYTES);
    }
}
