// Buttons and option rows.
#include "draw/button.h"

#include "core/app.h"
#include "draw/shapes.h"
#include "draw/text.h"

#include <algorithm>

namespace {
constexpr Rgba BUTTON_SHADOW = 0x96030508;
constexpr Rgba BUTTON_DISABLED = 0xFF3C2826;
constexpr Rgba LABEL_DISABLED = 0xFF867070;
constexpr float BUTTON_RADIUS = 12;
constexpr float SHADOW_DROP = 3;
constexpr float TALL_BUTTON = 60; // from this height labels are drawn larger
constexpr float LABEL_MARGIN = 8; // the least room between a label and its face's edges
constexpr float SEGMENT_GAP = 10;
constexpr float FRAME_MARGIN = 4;
constexpr float FRAME_RADIUS = 14;
constexpr float FOCUS_GAP = 6;  // between a control's edge and its focus ring
constexpr float FOCUS_RING = 4; // the ring's thickness

bool is_press_key(int key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE;
}

bool place_enabled(uint64_t mask, int place) {
    return place >= 0 && place < FOCUS_PLACES && (mask >> place & 1) != 0;
}

// The direction a key moves the focus in: +1 on, -1 back, 0 none.
int focus_direction(const Input& input) {
    switch (input.key) {
    case SDLK_TAB:
        return (input.key_mod & SDL_KMOD_SHIFT) != 0 ? -1 : 1;
    case SDLK_DOWN:
    case SDLK_RIGHT:
        return 1;
    case SDLK_UP:
    case SDLK_LEFT:
        return -1;
    default:
        return 0;
    }
}

// A face that does not count in the focus: a button's, or an option row's segment.
bool button_face(const Frame& frame, float x, float y, float w, float h, const char* label,
                 bool enabled, SDL_FRect reach, bool key_press);
} // namespace

float button_label_scale(float h) {
    return h >= TALL_BUTTON ? 2.4f : 2.0f;
}

float option_segment_width(float w, int count) {
    if (count <= 0) return 0;
    return (w - float(count - 1) * SEGMENT_GAP) / float(count);
}

bool button(const Frame& frame, float x, float y, float w, float h, const char* label,
            bool enabled) {
    return button_within(frame, x, y, w, h, label, enabled, SDL_FRect{x, y, w, h});
}

bool button_within(const Frame& frame, float x, float y, float w, float h, const char* label,
                   bool enabled, SDL_FRect reach) {
    const FocusTake taken = focus_take(frame, SDL_FRect{x, y, w, h}, BUTTON_RADIUS, enabled, false);
    return button_face(frame, x, y, w, h, label, enabled, reach, taken.pressed);
}

namespace {
bool button_face(const Frame& frame, float x, float y, float w, float h, const char* label,
                 bool enabled, SDL_FRect reach, bool key_press) {
    // The part of the button that can be pressed: hot under the pointer, active from a
    // press there, and it acts on a release only while it is both.
    const float rx = std::max(x, reach.x), ry = std::max(y, reach.y);
    const float rw = std::min(x + w, reach.x + reach.w) - rx;
    const float rh = std::min(y + h, reach.y + reach.h) - ry;
    Input& input = *frame.input;
    const bool hot = enabled && hit_rect(input, rx, ry, rw, rh);
    const bool active =
        enabled && control_active(input, control_id(label, x, y, w, h), rx, ry, rw, rh);
    // Held down, the face sinks onto its shadow; slid off, it rises again until it is back.
    const bool down = hot && active && input.held;
    const float face_y = down ? y + SHADOW_DROP : y;
    fill_round_rect(frame.renderer, x, y + SHADOW_DROP, w, h, BUTTON_RADIUS, BUTTON_SHADOW);
    const Rgba face = !enabled ? BUTTON_DISABLED
                      : down   ? COLOUR_BUTTON_DOWN
                      : hot    ? COLOUR_BUTTON_HOVER
                               : COLOUR_BUTTON;
    fill_round_rect(frame.renderer, x, face_y, w, h, BUTTON_RADIUS, face);
    // The label's middle (y + 4 * scale) sits on the button's middle; a label wider than the
    // face (a longer language's) is drawn smaller to stay on it.
    const float scale = fit_scale(label ? label : "", button_label_scale(h), w - 2 * LABEL_MARGIN);
    text_bounds_push(SDL_FRect{x, face_y, w, h});
    draw_text_centred(frame.renderer, x + w / 2, face_y + h / 2 - 4 * scale, scale,
                      enabled ? COLOUR_TEXT : LABEL_DISABLED, "%s", label ? label : "");
    text_bounds_pop();
    if (key_press && enabled) {
        *frame.click_asked = 1;
        return true;
    }
    if (!hot || !active || !input.released) return false;
    input.released = 0;
    *frame.click_asked = 1; // the frame plays it: the sound sits above the controls
    return true;
}
} // namespace

bool option_row(const Frame& frame, float x, float y, float w, float h, const char* const* labels,
                int count, int* selected, bool enabled) {
    if (count <= 0 || !selected) return false;
    const int entry = *selected;
    const float sw = option_segment_width(w, count);
    // The row takes the focus whole, around the chosen segment's frame too.
    const FocusTake taken = focus_take(
        frame,
        SDL_FRect{x - FRAME_MARGIN, y - FRAME_MARGIN, w + 2 * FRAME_MARGIN, h + 2 * FRAME_MARGIN},
        FRAME_RADIUS, enabled, true);
    for (int i = 0; i < count; i++) {
        const float sx = x + float(i) * (sw + SEGMENT_GAP);
        if (i == *selected)
            fill_round_rect(frame.renderer, sx - FRAME_MARGIN, y - FRAME_MARGIN,
                            sw + 2 * FRAME_MARGIN, h + 2 * FRAME_MARGIN, FRAME_RADIUS,
                            enabled ? COLOUR_HIGHLIGHT : COLOUR_FRAME);
        if (button_face(frame, sx, y, sw, h, labels[i], enabled, SDL_FRect{sx, y, sw, h}, false))
            *selected = i;
    }
    if (enabled && *selected == entry && (taken.step != 0 || taken.pressed)) {
        if (entry < 0 || entry >= count)
            *selected = taken.step < 0 ? count - 1 : 0; // nothing chosen yet: an end
        else if (taken.pressed)
            *selected = (entry + 1) % count; // Return or Space walks round
        else
            *selected = std::clamp(entry + taken.step, 0, count - 1); // the arrows stop
        if (*selected != entry) *frame.click_asked = 1;
    }
    return *selected != entry;
}

// ---- Keyboard focus ----

FocusTake focus_take(const Frame& frame, SDL_FRect box, float radius, bool enabled, bool row) {
    FocusTake taken{false, false, 0};
    if (!frame.focus) return taken;
    Focus& focus = *frame.focus;
    const int place = focus.count++;
    if (place >= FOCUS_PLACES) return taken;
    if (enabled) focus.enabled |= uint64_t(1) << place;
    if (!enabled || focus.focused != place + 1) return taken;
    taken.focused = true;
    taken.pressed = focus.press != 0;
    focus.press = 0;
    Input& input = *frame.input;
    if (row && focus.shown && !focus.typing &&
        (input.key == SDLK_LEFT || input.key == SDLK_RIGHT)) {
        taken.step = input.key == SDLK_LEFT ? -1 : 1;
        input.key = 0; // spent on the row, so the focus stays
    }
    if (focus.shown) {
        const float m = FOCUS_GAP + FOCUS_RING;
        draw_round_outline(frame.renderer, box.x - m, box.y - m, box.w + 2 * m, box.h + 2 * m,
                           radius + m, FOCUS_RING, COLOUR_FOCUS);
    }
    return taken;
}

void focus_main(const Frame& frame) {
    if (frame.focus) frame.focus->main = frame.focus->count + 1;
}

void focus_begin_frame(Focus& focus, Input& input, int screen, bool typing) {
    if (focus.screen != screen) focus = Focus{0, 0, 0, 0, 0, screen, 0, 0, 0};
    focus.last_enabled = focus.enabled;
    focus.enabled = 0;
    focus.count = 0;
    focus.main = 0;
    focus.press = 0;
    focus.typing = typing ? 1 : 0;
    // A press goes to the focused control only while its ring shows, so Space and Return
    // keep the screen's own meaning (the play screen's Throw) where nothing is focused.
    if (typing || !focus.shown || !place_enabled(focus.last_enabled, focus.focused - 1)) return;
    if (is_press_key(input.key) && !input.key_repeat && !input.key_direct) {
        focus.press = 1;
        input.key = 0;
    }
}

bool focus_end_frame(Focus& focus, Input& input) {
    if (focus.typing || input.key == 0 || input.key_direct || focus.enabled == 0) return false;
    const int direction = focus_direction(input);
    // Return or Space that the screen left alone shows the focus on its main action.
    const bool show =
        !focus.shown && focus.main != 0 && is_press_key(input.key) && !input.key_repeat;
    if (direction == 0 && !show) return false;
    input.key = 0;
    const int count = std::min(focus.count, FOCUS_PLACES);
    const bool valid = place_enabled(focus.enabled, focus.focused - 1);
    if (!focus.shown || !valid) {
        // The first key shows the focus where it is, else on the main action or the first.
        focus.shown = 1;
        if (valid) return true;
        if (place_enabled(focus.enabled, focus.main - 1)) {
            focus.focused = focus.main;
            return true;
        }
        for (int p = 0; p < count; ++p)
            if (place_enabled(focus.enabled, p)) {
                focus.focused = p + 1;
                return true;
            }
        return true;
    }
    for (int k = 1; k <= count; ++k) {
        const int p = ((focus.focused - 1 + direction * k) % count + count) % count;
        if (place_enabled(focus.enabled, p)) {
            focus.focused = p + 1;
            break;
        }
    }
    return true;
}

int focus_place(const Focus& focus) {
    return focus.shown && focus.focused > 0 ? focus.focused - 1 : -1;
}
