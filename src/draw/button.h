#pragma once
// Immediate-mode controls: each call draws the control and answers whether it was used in
// this frame. Nothing is kept between frames; what is selected lives in the caller's own
// variables. A control acts on a release only when the press began on it too (the press
// may slide off and back on meanwhile): the press's frame hands the press to the first
// control drawn under it, by its control_id, and it shows a pressed face while held with
// the pointer on it. A control that acts on the frame's click clears `released`, so one click
// presses at most one control: the first one drawn under the pointer. A control takes the
// frame's drawing context alone (the renderer, the input, and the click it asks for).
//
// Keys reach the same controls through the focus (core/app.h): each control counts itself
// in drawing order, which is each screen's reading order; Tab and Shift+Tab, and the arrows,
// move the focus over the enabled ones, wrapping; Return or Space presses the focused one;
// on an option row, the left and right arrows change it. The first key on a screen focuses
// its main action (focus_main), else its first control. The ring shows from a key until the
// pointer moves; a switch of screen starts afresh.

#include <SDL3/SDL_rect.h>

struct Focus;
struct Frame;
struct Input;

bool button(const Frame& frame, float x, float y, float w, float h, const char* label,
            bool enabled); // true when clicked this frame; a disabled one never is
bool button_within(const Frame& frame, float x, float y, float w, float h, const char* label,
                   bool enabled,
                   SDL_FRect reach); // as button, pressed only on its part within reach
bool option_row(const Frame& frame, float x, float y, float w, float h, const char* const* labels,
                int count, int* selected, bool enabled); // true when *selected changed

float button_label_scale(float h);              // 2.4 from 60 units high, 2.0 below
float option_segment_width(float w, int count); // equal segments with gaps of 10

// ---- Keyboard focus ----
struct FocusTake {
    bool focused; // this control has the focus (its ring is drawn when shown)
    bool pressed; // a key pressed it this frame
    int step;     // an option row's left (-1) or right (+1) arrow this frame, else 0
};
FocusTake focus_take(const Frame& frame, SDL_FRect box, float radius, bool enabled,
                     bool row);      // counts a control at the next place; its state and ring
void focus_main(const Frame& frame); // the next control counted is the screen's main action
void focus_begin_frame(Focus& focus, Input& input, int screen,
                       bool typing); // before the screen: a key that presses the focused
                                     // control is taken from the input
bool focus_end_frame(Focus& focus, Input& input); // after the screen: a key the screen left
                                                  // moves or shows the focus; true when so
int focus_place(const Focus& focus);              // the focused place while the ring shows, else -1
