/*
 * Keeps the settings in one global, g_settings, which is changed first and then applied by handing
 * its sound values to sound_set.
 */
#include "app/settings.h"

#include "app/sound.h"

Settings g_settings = SETTINGS_DEFAULTS;

// First cut: defaults only until the file code lands.

void settings_read(App&) {}
void settings_write(App&) {}
void settings_apply(App&) {
    sound_set(g_settings.sound, g_settings.volume);
}
void settings_toggle_fullscreen(App& app) {
    g_settings.fullscreen = !g_settings.fullscreen;
    settings_apply(app);
    settings_write(app);
}
void settings_parse(Settings&, const char*) {}
int settings_format(const Settings&, char* out, int size) {
    // A size of 0 leaves no room even for the terminator, so out is untouched.
    if (size > 0) out[0] = 0;
    return 0;
}
