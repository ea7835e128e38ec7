// Buttons and option rows.
#include "draw/button.h"

#include "app/app.h"
#include "app/sound.h"
#include "draw/shapes.h"
#include "draw/text.h"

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

bool button(App& app, float x, float y, float w, float h, const char* label, bool enabled) {
    const bool hover = enabled && hit_rect(app, x, y, w, h);
    fill_round_rect(app.renderer, x, y + SHADOW_DROP, w, h, BUTTON_RADIUS, BUTTON_SHADOW);
    const Rgba face = !enabled ? BUTTON_DISABLED : hover ? COLOUR_BUTTON_HOVER : COLOUR_BUTTON;
    fill_round_rect(app.renderer, x, y, w, h, BUTTON_RADIUS, face);
    // The label's middle (y + 4 * scale) sits on the button's middle.
    const float scale = button_label_scale(h);
    draw_text_centred(app.renderer, x + w / 2, y + h / 2 - 4 * scale, scale,
                      enabled ? COLOUR_TEXT : LABEL_DISABLED, "%s", label ? label : "");
    if (!hover || !app.input.released) return false;
    app.input.released = 0;
    sound_play(SOUND_CLICK);
    return true;
}

bool option_row(App& app, float x, float y, float w, float h, const char* const* labels, int count,
                int* selected, bool enabled) {
    if (count <= 0 || !selected) return false;
    const int entry = *selected;
    const float sw = option_segment_width(w, count);
    for (int i = 0; i < count; i++) {
        const float sx = x + float(i) * (sw + SEGMENT_GAP);
        if (i == *selected)
            fill_round_rect(app.renderer, sx - FRAME_MARGIN, y - FRAME_MARGIN,
                            sw + 2 * FRAME_MARGIN, h + 2 * FRAME_MARGIN, FRAME_RADIUS,
                            enabled ? COLOUR_HIGHLIGHT : COLOUR_FRAME);
        if (button(app, sx, y, sw, h, labels[i], enabled)) *selected = i;
    }
    return *selected != entry;
}
