#pragma once
// Seven short effects, decoded whole into memory at start-up, played on a ring of six
// audio streams bound to the default playback device (SDL mixes them), so a few overlap;
// the seventh effect in a row takes over the oldest stream. Every stream's gain is
// volume^2 / 100. Without a device, or with a file missing, the program runs silently:
// "no sound: %s" or "cannot load %s: %s" is logged once. Main thread only.

#include <cstdint>

struct App;

constexpr int SOUND_CLICK = 0; // a button or option is pressed
constexpr int SOUND_PLACE = 1; // each step of a moving piece; a piece look chosen
constexpr int SOUND_DICE = 2;  // the dice are thrown
constexpr int SOUND_TAKE = 3;  // a rival piece is sent back
constexpr int SOUND_UNDO = 4;  // moves taken back; a wrong move in a lesson
constexpr int SOUND_WIN = 5;   // a game is won
constexpr int SOUND_START = 6; // a new game; the last step of a move earning another throw
constexpr int SOUND_COUNT = 7;
constexpr int SOUND_TRACKS = 6;

void sound_open(const char* asset_root); // device, streams, clips; once, not in a screenshot run
void sound_play(int id);                 // one effect on the next track; silent when off or 0
void sound_set(int on, int loudness);    // stores both; sets every track's gain if open
void sound_close();                      // releases device, streams and clips
void sound_follow_settings();            // sound_set from the settings' sound and volume
void sound_play_asked(App& app);         // the click the frame's controls asked for, if any;
                                         // clears the request

const char* sound_name(int id); // "click", "place", ... (nullptr outside 0..6)

// Inspection, for tests only
bool sound_is_open();              // the device and its streams exist
bool sound_clip_loaded(int id);    // the clip of id is in memory
int sound_next_track();            // the track the next effect will use, 0..5
float sound_track_gain(int track); // the gain set on a track's stream, -1 when closed
int sound_track_queued(int track); // bytes still waiting on a track's stream
uint64_t sound_requests(int id);   // sound_play calls for id since start-up, heard or not
