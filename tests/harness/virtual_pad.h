// A virtual gamepad with every button and axis, as SDL's joystick layer offers for tests.
#pragma once

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_joystick.h>

// Attaches the pad (a vendor and product say which maker's buttons it has: 0 for none);
// its id, or 0 with SDL's error set.
inline SDL_JoystickID attach_virtual_pad(Uint16 vendor, Uint16 product) {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
    desc.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
    desc.name = "Pellani test pad";
    return SDL_AttachVirtualJoystick(&desc);
}
