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
constexpr float SEGMENT_GAP = 10;
constexpr float FRAME_MARGIN = 4;
constexpr float FRAME_RADIUS = 14;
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
    // The label's middle (y + 4 * scale) sits on the button's middle.
    const float scale = button_label_scale(h);
    draw_text_centred(frame.renderer, x + w / 2, face_y + h / 2 - 4 * scale, scale,
                      enabled ? COLOUR_TEXT : LABEL_DISABLED, "%s", label ? label : "");
    if (!hot || !active || !input.released) return false;
    input.released = 0;
    *frame.click_asked = 1; // the frame plays it: the sound sits above the controls
    return true;
}

bool option_row(const Frame& frame, float x, float y, float w, float h, const char* const* labels,
                int count, int* selected, bool enabled) {
    if (count <= 0 || !selected) return false;
    const int entry = *selected;
    const float sw = option_segment_width(w, count);
    for (int i = 0; i < count; i++) {
        const float sx = x + float(i) * (sw + SEGMENT_GAP);
        if (i == *selected)
            fill_round_rect(frame.renderer, sx - FRAME_MARGIN, y - FRAME_MARGIN,
                            sw + 2 * FRAME_MARGIN, h + 2 * FRAME_MARGIN, FRAME_RADIUS,
                            enabled ? COLOUR_HIGHLIGHT : COLOUR_FRAME);
        if (button(frame, sx, y, sw, h, labels[i], enabled)) *selected = i;
    }
    return *selected != entry;
}
