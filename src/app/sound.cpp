/*
 * Keeps the switch and loudness handed to sound_set and maps sound ids to names; opening, playing
 * and closing do nothing, and the queries report nothing open or loaded.
 */
#include "app/sound.h"

// First cut: silent until the streams land.

namespace {
constexpr const char* SOUND_NAMES[SOUND_COUNT] = {"click", "place", "slide", "dice",
                                                  "take",  "undo",  "win",   "start"};
int next_track = 0;
int on = 1;
int loudness = 7;
} // namespace

void sound_open(const char*) {}
void sound_play(int) {}
void sound_set(int on_, int loudness_) {
    on = on_;
    loudness = loudness_;
}
void sound_close() {}

const char* sound_name(int id) {
    // An id outside 0..SOUND_COUNT - 1 gives null instead of reading past the table.
    return id >= 0 && id < SOUND_COUNT ? SOUND_NAMES[id] : nullptr;
}

bool sound_is_open() {
    return false;
}
bool sound_clip_loaded(int) {
    return false;
}
int sound_next_track() {
    return next_track;
}
float sound_track_gain(int) {
    return -1;
}
