#pragma once
// Immediate-mode controls: each call draws the control and answers whether it was used in
// this frame. Nothing is kept between frames; what is selected lives in the caller's own
// variables. A control acts on a release only when the press began on it too (the press
// may slide off and back on meanwhile): the press's frame hands the press to the first
// control drawn under it, by its control_id, and it shows a pressed face while held with
// the pointer on it. A control that acts on the frame's click clears `released`, so one click
// presses at most one control: the first one drawn under the pointer. A control takes the
// frame's drawing context alone (the renderer, the input, and the click it asks for).

#include <SDL3/SDL_rect.h>

struct Frame;

bool button(const Frame& frame, float x, float y, float w, float h, const char* label,
            bool enabled); // true when clicked this frame; a disabled one never is
bool button_within(const Frame& frame, float x, float y, float w, float h, const char* label,
                   bool enabled,
                   SDL_FRect reach); // as button, pressed only on its part within reach
bool option_row(const Frame& frame, float x, float y, float w, float h, const char* const* labels,
                int count, int* selected, bool enabled); // true when *selected changed

float button_label_scale(float h);              // 2.4 from 60 units high, 2.0 below
float option_segment_width(float w, int count); // equal segments with gaps of 10
