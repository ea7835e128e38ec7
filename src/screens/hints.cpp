// The hint line of the keys a screen answers to, or, while a pad is in use, its buttons by the
// labels printed on them (A and B, Cross and Circle, or a Nintendo pad's B and A).
#include <SDL3/SDL.h>

#include <cstdio>
#include <iterator>

#include "core/app.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "screens/screens.h"

namespace {

// One part of a line: the keys, and on a pad either its own words or the button named by its
// label, and what they do.
struct HintPart {
    const char* keys;
    const char* pad; // null: the label of `button`
    int button;
    const char* does;
};

constexpr const char* ARROWS_UP_DOWN = "\xE2\x86\x91/\xE2\x86\x93";
constexpr const char* ARROWS_LEFT_RIGHT = "\xE2\x86\x90/\xE2\x86\x92";

constexpr HintPart SETTINGS_HINT[] = {
    // TRANSLATORS: the hint line under the settings and the setup: a key, and what it does
    // (move the ring, change a choice, choose what is ringed, go back); the line is centred.
    {N_("Tab, \xE2\x86\x91/\xE2\x86\x93"), ARROWS_UP_DOWN, 0, N_("move")},
    {ARROWS_LEFT_RIGHT, ARROWS_LEFT_RIGHT, 0, N_("change")},
    {N_("Return"), nullptr, SDL_GAMEPAD_BUTTON_SOUTH, N_("choose")},
    {N_("Esc"), nullptr, SDL_GAMEPAD_BUTTON_EAST, N_("back")},
};
constexpr HintPart SETUP_HINT[] = {
    {N_("Tab, arrows"), N_("D-pad"), 0, N_("move")},
    {N_("Return"), nullptr, SDL_GAMEPAD_BUTTON_SOUTH, N_("choose")},
    {N_("Esc"), nullptr, SDL_GAMEPAD_BUTTON_EAST, N_("back")},
};

// Indexed by SDL_GamepadButtonLabel; the unknown label's place is empty.
constexpr const char* LABEL_NAMES[] = {
    "", "A", "B", "X", "Y",
    // TRANSLATORS: the face buttons of a PlayStation pad, as its players call them.
    N_("Cross"), N_("Circle"), N_("Square"), N_("Triangle")};
static_assert(std::size(LABEL_NAMES) == SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE + 1);

// A pad that does not say what is printed on its face buttons is taken for the common layout.
const char* fallback_label(int button) {
    switch (button) {
    case SDL_GAMEPAD_BUTTON_SOUTH:
        return "A";
    case SDL_GAMEPAD_BUTTON_EAST:
        return "B";
    case SDL_GAMEPAD_BUTTON_WEST:
        return "X";
    default:
        return "Y";
    }
}

constexpr float HINT_SCALE = 1.6f;

} // namespace

const char* pad_button_name(SDL_JoystickID pad, int button) {
    SDL_Gamepad* gamepad = pad ? SDL_GetGamepadFromID(pad) : nullptr;
    const SDL_GamepadButtonLabel label =
        gamepad ? SDL_GetGamepadButtonLabel(gamepad, SDL_GamepadButton(button))
                : SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN;
    if (label > SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN && label < int(std::size(LABEL_NAMES)))
        return tr(LABEL_NAMES[label]);
    return fallback_label(button);
}

void hint_line(const App& app, int screen, char* out, int size) {
    const bool setup = screen == SCREEN_SETUP;
    const HintPart* parts = setup ? SETUP_HINT : SETTINGS_HINT;
    const int count = setup ? int(std::size(SETUP_HINT)) : int(std::size(SETTINGS_HINT));
    // A pad unplugged since its last press leaves the keys to name.
    const SDL_JoystickID pad =
        app.input.pad_used && SDL_GetGamepadFromID(app.input.pad_used) ? app.input.pad_used : 0;
    int length = 0;
    if (size > 0) out[0] = '\0';
    for (int i = 0; i < count && length >= 0 && length < size; ++i) {
        const HintPart& part = parts[i];
        const char* name = !pad       ? part.keys
                           : part.pad ? part.pad
                                      : pad_button_name(pad, part.button);
        // TRANSLATORS: one part of the keys' hint line: the gap before it, a key, what it does.
        length += std::snprintf(out + length, size_t(size - length), tr("%s%s: %s"),
                                i ? "     " : "", tr(name), tr(part.does));
    }
}

void draw_hint_line(App& app, float cx, float y) {
    char line[160];
    hint_line(app, app.screen, line, sizeof line);
    draw_text_centred(app.renderer, cx, y, HINT_SCALE, COLOUR_TEXT_DIM, "%s", line);
}
