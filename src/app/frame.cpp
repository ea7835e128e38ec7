// One frame: the input of the frame, the switch to the current screen, the toast on top.

#include "app/app.h"
#include "core/settings.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "screens/play/play.h"
#include "screens/screens.h"
#include "sound/sound.h"
#include "tutorial/tutorial.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using ScreenFrame = void (*)(App&);

// Indexed by Screen.
constexpr ScreenFrame SCREEN_FRAMES[] = {
    title_screen,    setup_screen, play_screen,     saves_screen,
    settings_screen, rules_screen, tutorial_screen, review_screen,
};
constexpr int SCREEN_COUNT = int(sizeof(SCREEN_FRAMES) / sizeof(SCREEN_FRAMES[0]));

constexpr float TOAST_Y = 470.0f, TOAST_H = 70.0f, TOAST_RADIUS = 16.0f;
constexpr float TOAST_TEXT_Y = 495.0f, TOAST_SCALE = 2.4f, TOAST_PAD = 60.0f;
constexpr Rgba TOAST_BOX = 0x002A1412;  // alpha set from the fade
constexpr Rgba TOAST_TEXT = 0x0054C4F6; // alpha set from the fade

constexpr uint64_t FRAME_NS = 16666667;  // one frame at 60 Hz
constexpr uint64_t TABLES_POLL_MS = 250; // a computing table's progress is looked at

// Set once typed text had to be cut this frame, so later pieces cannot slip in behind it.
bool g_text_full = false;

bool is_alt_return(const SDL_KeyboardEvent& key) {
    return key.key == SDLK_RETURN && (key.mod & SDL_KMOD_ALT) != 0;
}

// Appends whole UTF-8 characters while they fit in 63 bytes; a character that does not fit
// ends the frame's text, so the text never ends in half a character.
void append_text(Input& input, const char* text) {
    if (g_text_full) return;
    size_t len = std::strlen(input.text);
    const size_t room = sizeof(input.text) - 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        size_t n = 1;
        while (p[n] && (p[n] & 0xC0) == 0x80) ++n; // continuation bytes of this character
        if (len + n > room) {
            g_text_full = true;
            break;
        }
        std::memcpy(input.text + len, p, n);
        len += n;
        p += n;
    }
    input.text[len] = '\0';
}

void pointer_from(Input& input, float x, float y) {
    input.pointer_x = x;
    input.pointer_y = y;
}

} // namespace

void input_begin_frame(Input& input) {
    // The press and the control it began on outlive the release by one frame, so that
    // control can still tell that the release ends its own press.
    if (!input.held) {
        input.press_x = input.press_y = POINTER_AWAY;
        input.active = 0;
    }
    input.right_click = 0;
    input.pressed = 0;
    input.released = 0;
    input.wheel = 0.0f;
    input.key = 0;
    input.key_mod = 0;
    input.key_repeat = 0;
    input.backspaces = 0;
    input.text[0] = '\0';
    g_text_full = false;
}

void input_event(App& app, const SDL_Event& event) {
    Input& in = app.input;
    switch (event.type) {
    case SDL_EVENT_QUIT:
        app.quit = 1;
        break;
    case SDL_EVENT_KEY_DOWN:
        if (event.key.key == SDLK_F11 || is_alt_return(event.key)) {
            // Held down, the key would flip the window (and write the file) every repeat.
            if (!event.key.repeat) settings_toggle_fullscreen(app);
        } else if (event.key.key == SDLK_BACKSPACE) {
            ++in.backspaces; // edits text, so it repeats as typing does
        } else if (!event.key.repeat || in.key == 0 || in.key_repeat) {
            // A repeat never hides a press of the same frame, which acts once (key_pressed).
            // Its modifiers come from its own event: read at frame time, a chord pressed and
            // let go within one frame would have lost its Ctrl.
            in.key = int(event.key.key);
            in.key_mod = int(event.key.mod);
            in.key_repeat = event.key.repeat ? 1 : 0;
        }
        break;
    case SDL_EVENT_WINDOW_ENTER_FULLSCREEN:
    case SDL_EVENT_WINDOW_LEAVE_FULLSCREEN:
        // The window manager can change it too; the setting follows the window.
        settings_follow_fullscreen(app, event.type == SDL_EVENT_WINDOW_ENTER_FULLSCREEN);
        break;
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
        // Off the window nothing is under the pointer; the next motion brings it back.
        pointer_from(in, POINTER_AWAY, POINTER_AWAY);
        break;
    case SDL_EVENT_TEXT_INPUT:
        if (event.text.text) append_text(in, event.text.text);
        break;
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_MOUSE_WHEEL: {
        SDL_Event e = event;
        if (app.renderer) SDL_ConvertEventToRenderCoordinates(app.renderer, &e);
        if (e.type == SDL_EVENT_MOUSE_MOTION) {
            pointer_from(in, e.motion.x, e.motion.y);
        } else if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
            pointer_from(in, e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT) {
                in.held = 1;
                in.pressed = 1;
                in.active = 0; // the first control under the new press claims it
                in.press_x = e.button.x;
                in.press_y = e.button.y;
            }
        } else if (e.type == SDL_EVENT_MOUSE_BUTTON_UP) {
            pointer_from(in, e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT) {
                in.released = 1;
                in.held = 0;
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                in.right_click = 1;
            }
        } else {
            in.wheel += e.wheel.y;
        }
        break;
    }
    default:
        break;
    }
}

bool input_gather(App& app) {
    input_begin_frame(app.input);
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event)) {
        input_event(app, event);
        any = true;
    }
    return any;
}

uint64_t frame_delay_ns(bool vsync, uint64_t elapsed_ns, float refresh_hz) {
    // A frame shorter than half a display refresh was not held back by vertical sync
    // (hidden or minimised window, software or offscreen renderer): pace it by hand.
    const float hz = refresh_hz > 0.0f ? refresh_hz : 60.0f;
    const uint64_t half_refresh_ns = uint64_t(1e9f / hz / 2.0f);
    if (vsync && elapsed_ns >= half_refresh_ns) return 0;
    return elapsed_ns < FRAME_NS ? FRAME_NS - elapsed_ns : 0;
}

int32_t loop_wait_ms(uint64_t now, uint64_t wake_at) {
    if (wake_at <= now) return 0;
    if (wake_at == WAKE_NEVER) return -1;
    return int32_t(std::min<uint64_t>(wake_at - now, INT32_MAX));
}

void draw_toast(App& app) {
    const float a = toast_alpha(app);
    if (a <= 0.0f) return;
    frame_wake_at(app, app.toast_since + TOAST_FULL_MS); // then fades every frame, then goes
    const float w = measure_text(app.toast_text, TOAST_SCALE) + TOAST_PAD;
    fill_round_rect(app.renderer, (CANVAS_W - w) / 2.0f, TOAST_Y, w, TOAST_H, TOAST_RADIUS,
                    rgba_with_alpha(TOAST_BOX, uint8_t(240.0f * a)));
    draw_text_centred(app.renderer, CANVAS_W / 2.0f, TOAST_TEXT_Y, TOAST_SCALE,
                      rgba_with_alpha(TOAST_TEXT, uint8_t(255.0f * a)), "%s", app.toast_text);
}

void screen_frame(App& app) {
    SDL_SetRenderDrawColor(app.renderer, 0, 0, 0, 255);
    SDL_RenderClear(app.renderer);
    app.wake_at = WAKE_NEVER;
    // A table being computed: its progress shows a few times a second, not at the frame rate.
    const int computing = app.tables.computing;
    if (tables_poll(app.tables))
        frame_wake_at(app, app.now + TABLES_POLL_MS);
    else if (computing > 0 && tables_ready(app.tables, computing - 1))
        toast_show(app, "Perfect play for %s is ready", VARIANTS[computing - 1].name);
    if (app.screen >= 0 && app.screen < SCREEN_COUNT) SCREEN_FRAMES[app.screen](app);
    // What the screens asked of the layers above them, before the next frame reads the record.
    sound_play_asked(app);
    if (app.lesson_asked) {
        const int lesson = app.lesson_asked - 1;
        app.lesson_asked = 0;
        tutorial_start(app, app.setup_variant, lesson);
    }
    draw_toast(app);
    // Frames drawn at the display's rate keep their time: a table being computed waits for them
    // (its sweeps share the memory's bandwidth with the drawing), and goes on once the picture
    // rests.
    tables_hold(app.tables, app.wake_at <= app.now);
}
