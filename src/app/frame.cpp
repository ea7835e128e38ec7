// One frame: the input of the frame, the switch to the current screen, the toast on top.

#include "app/app.h"
#include "core/settings.h"
#include "core/utf8.h"
#include "draw/button.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "i18n/i18n.h"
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

// A pad's buttons as the keys they stand for. Start opens the game's menu where Escape does
// and presses elsewhere; B backs out as Escape does, but not from the title, where Escape
// quits: one button should not end the program. X throws and Y asks for a hint, as their
// keys do on the play screen, whatever has the focus.
struct PadKey {
    int button;
    int key;
    int direct;
};
constexpr PadKey PAD_KEYS[] = {
    {SDL_GAMEPAD_BUTTON_DPAD_UP, SDLK_UP, 0},     {SDL_GAMEPAD_BUTTON_DPAD_DOWN, SDLK_DOWN, 0},
    {SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDLK_LEFT, 0}, {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, SDLK_RIGHT, 0},
    {SDL_GAMEPAD_BUTTON_SOUTH, SDLK_RETURN, 0},   {SDL_GAMEPAD_BUTTON_EAST, SDLK_ESCAPE, 0},
    {SDL_GAMEPAD_BUTTON_WEST, SDLK_SPACE, 1},     {SDL_GAMEPAD_BUTTON_NORTH, SDLK_H, 1},
};
constexpr int STICK_ON = 16000; // of 32767: the left stick leans far enough to move
constexpr int STICK_OFF = 8000; // and has come back near enough to the middle to stop

// The direction held on a pad (D-pad or stick), repeated while held.
struct PadHold {
    int key;        // the arrow key held, or 0
    uint64_t since; // when it went down, ms of the ticks
    uint64_t next;  // when it next repeats
};
PadHold g_pad_hold = {0, 0, 0};
SDL_JoystickID g_stick_pad = 0; // the pad whose stick holds the direction, 0 a D-pad or none

bool is_arrow(int key) {
    return key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT;
}

// A pad's key reaches the Input as a key's press does.
void pad_key(Input& in, int key, int direct, int repeat) {
    if (repeat && in.key != 0) return; // a repeat never hides a press of the frame
    in.key = key;
    in.key_mod = 0;
    in.key_repeat = repeat;
    in.key_direct = direct;
}

void hold_direction(int key) {
    const uint64_t now = SDL_GetTicks();
    g_pad_hold = {key, now, now + PAD_REPEAT_DELAY_MS};
}

// The left stick's lean as an arrow, with a dead band between STICK_OFF and STICK_ON that
// keeps what was held.
int stick_arrow(int x, int y, int held) {
    const int ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    if (ax < STICK_OFF && ay < STICK_OFF) return 0;
    if (ax < STICK_ON && ay < STICK_ON) return held;
    if (ay >= ax) return y < 0 ? SDLK_UP : SDLK_DOWN;
    return x < 0 ? SDLK_LEFT : SDLK_RIGHT;
}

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

// The composition replaces the one before whole; cut to its buffer, it keeps whole characters.
// A caret the input method does not place (-1) stands at its end.
void compose_from(Input& input, const char* text, int caret) {
    SDL_strlcpy(input.composing, text ? text : "", sizeof input.composing);
    text_drop_partial(input.composing);
    int characters = 0;
    for (const char* p = input.composing; *p; ++p) characters += (*p & 0xC0) != 0x80;
    input.composing_caret = caret < 0 || caret > characters ? characters : caret;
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
    input.key_direct = 0;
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
        in.pad_used = 0;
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
            in.key_direct = 0;
        }
        break;
    case SDL_EVENT_GAMEPAD_ADDED:
        // Opened as it comes, so a pad plugged in during play works from its first press.
        if (!SDL_GetGamepadFromID(event.gdevice.which)) SDL_OpenGamepad(event.gdevice.which);
        break;
    case SDL_EVENT_GAMEPAD_REMOVED:
        if (SDL_Gamepad* pad = SDL_GetGamepadFromID(event.gdevice.which)) SDL_CloseGamepad(pad);
        if (in.pad_used == event.gdevice.which) in.pad_used = 0;
        g_pad_hold.key = 0; // a direction held on it is let go
        g_stick_pad = 0;
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN: {
        in.pad_used = event.gbutton.which;
        const int key = pad_button_key(event.gbutton.button, app.screen);
        if (key == 0) break;
        int direct = 0;
        for (const PadKey& k : PAD_KEYS)
            if (k.button == event.gbutton.button) direct = k.direct;
        pad_key(in, key, direct, 0);
        if (is_arrow(key)) {
            hold_direction(key);
            g_stick_pad = 0;
        }
        break;
    }
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
        if (g_stick_pad == 0 && g_pad_hold.key != 0 &&
            pad_button_key(event.gbutton.button, app.screen) == g_pad_hold.key)
            g_pad_hold.key = 0;
        break;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION: {
        if (event.gaxis.axis != SDL_GAMEPAD_AXIS_LEFTX &&
            event.gaxis.axis != SDL_GAMEPAD_AXIS_LEFTY)
            break;
        SDL_Gamepad* pad = SDL_GetGamepadFromID(event.gaxis.which);
        if (!pad) break;
        const int held = g_stick_pad == event.gaxis.which ? g_pad_hold.key : 0;
        const int key = stick_arrow(SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_LEFTX),
                                    SDL_GetGamepadAxis(pad, SDL_GAMEPAD_AXIS_LEFTY), held);
        if (key == held) break;
        if (key == 0) {
            g_pad_hold.key = 0;
            g_stick_pad = 0;
            break;
        }
        pad_key(in, key, 0, 0);
        hold_direction(key);
        g_stick_pad = event.gaxis.which;
        in.pad_used = event.gaxis.which;
        break;
    }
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
        in.composing[0] = '\0'; // the composed text, committed, is typed now
        in.composing_caret = 0;
        break;
    case SDL_EVENT_TEXT_EDITING:
        compose_from(in, event.edit.text, event.edit.start);
        break;
    case SDL_EVENT_WINDOW_FOCUS_LOST:
        // The input method lets its composition go with the keyboard.
        compose_from(in, "", 0);
        break;
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_MOUSE_WHEEL: {
        SDL_Event e = event;
        if (app.renderer) SDL_ConvertEventToRenderCoordinates(app.renderer, &e);
        if (e.type == SDL_EVENT_MOUSE_MOTION) {
            // The pointer in use hides the focus ring until the next key.
            if (e.motion.x != in.pointer_x || e.motion.y != in.pointer_y) {
                app.focus.shown = 0;
                in.pad_used = 0;
            }
            pointer_from(in, e.motion.x, e.motion.y);
        } else if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
            pointer_from(in, e.button.x, e.button.y);
            in.pad_used = 0;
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
            in.pad_used = 0;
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
    // A direction held on a pad moves the focus again after a delay, then steadily.
    const uint64_t now = SDL_GetTicks();
    if (g_pad_hold.key != 0 && now >= g_pad_hold.next) {
        pad_key(app.input, g_pad_hold.key, 0, 1);
        g_pad_hold.next = pad_next_repeat(g_pad_hold.since, now);
        any = true;
    }
    return any;
}

int pad_button_key(int button, int screen) {
    if (button == SDL_GAMEPAD_BUTTON_START)
        return screen == SCREEN_PLAY ? SDLK_ESCAPE : SDLK_RETURN;
    if (button == SDL_GAMEPAD_BUTTON_EAST && screen == SCREEN_TITLE) return 0;
    for (const PadKey& k : PAD_KEYS)
        if (k.button == button) return k.key;
    return 0;
}

uint64_t pad_next_repeat(uint64_t since, uint64_t now) {
    if (now < since + PAD_REPEAT_DELAY_MS) return since + PAD_REPEAT_DELAY_MS;
    const uint64_t steps = (now - since - PAD_REPEAT_DELAY_MS) / PAD_REPEAT_MS + 1;
    return since + PAD_REPEAT_DELAY_MS + steps * PAD_REPEAT_MS;
}

uint64_t pad_hold_next() {
    return g_pad_hold.key != 0 ? g_pad_hold.next : WAKE_NEVER;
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
    // Then it fades every frame and goes; with reduced motion it goes at once.
    frame_wake_at(app, g_settings.motion == 1 ? app.toast_since + TOAST_MS + 1
                                              : app.toast_since + TOAST_FULL_MS);
    const float w = measure_text(app.toast_text, TOAST_SCALE) + TOAST_PAD;
    fill_round_rect(app.renderer, (CANVAS_W - w) / 2.0f, TOAST_Y, w, TOAST_H, TOAST_RADIUS,
                    rgba_with_alpha(TOAST_BOX, uint8_t(240.0f * a)));
    text_bounds_push(SDL_FRect{(CANVAS_W - w) / 2.0f, TOAST_Y, w, TOAST_H});
    draw_text_centred(app.renderer, CANVAS_W / 2.0f, TOAST_TEXT_Y, TOAST_SCALE,
                      rgba_with_alpha(TOAST_TEXT, uint8_t(255.0f * a)), "%s", app.toast_text);
    text_bounds_pop();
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
        toast_show(app, tr("Perfect play for %s is ready"), tr(VARIANTS[computing - 1].name));
    focus_begin_frame(app.focus, app.input, app.screen, app.name_edit != 0);
    if (app.screen >= 0 && app.screen < SCREEN_COUNT) SCREEN_FRAMES[app.screen](app);
    // A key the screen left moves the focus; its ring shows from the next frame.
    if (focus_end_frame(app.focus, app.input)) frame_wake_at(app, 0);
    // A pad's held direction repeats at its moment even while nothing else moves.
    const uint64_t repeat = pad_hold_next();
    if (repeat != WAKE_NEVER) frame_wake_at(app, std::max(repeat, app.now + 1));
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
