/*
 * Decodes a fixed set of Ogg Vorbis effects into memory and plays them through a ring of SDL audio
 * streams bound to one device. sound_open brings up SDL audio, the device, the streams and then
 * the clips; sound_play queues a clip on the next stream, where SDL converts and mixes it. All of
 * this shares one global state, whose device ID doubles as the open flag: while it is 0,
 * sound_play only counts the request. Settings may be stored before opening, as sound_open ends by
 * applying the stored loudness.
 */
#include "sound/sound.h"

#include "core/app.h"
#include "core/paths.h"
#include "core/settings.h"

#include <SDL3/SDL.h>
#include <vorbis/vorbisfile.h>

namespace {

// Indexed by the SOUND_ constants, so the order must match theirs; each name is also a file stem,
// 0 giving assets/sfx/click.ogg.
constexpr const char* SOUND_NAMES[SOUND_COUNT] = {"click", "place", "dice", "take",
                                                  "undo",  "win",   "start"};
constexpr int DEFAULT_ON = 1;
constexpr int DEFAULT_LOUDNESS = 7;
constexpr int DECODE_FRAMES = 4096; // frames asked of the decoder per call

// A clip decoded whole: interleaved 32-bit float samples in the file's own rate and layout.
struct Clip {
    SDL_AudioSpec spec;
    float* samples; // SDL_malloc'd; nullptr when the clip is not loaded
    int bytes;
};

struct SoundState {
    SDL_AudioDeviceID device; // 0: no sound at all
    // Kept apart from device: SDL's audio may start and the device still fail to open, and
    // sound_close must then quit what was started.
    bool audio_started;
    SDL_AudioStream* tracks[SOUND_TRACKS];
    Clip clips[SOUND_COUNT];
    int next_track;
    int on;
    int loudness;
    uint64_t requests[SOUND_COUNT]; // what was asked for, so tests can hear a silent run
};

SoundState state = {0, false, {}, {}, 0, DEFAULT_ON, DEFAULT_LOUDNESS, {}};

// Loudness 5 gives 0.25, the default 7 gives 0.49 and 10 gives 1, the clip's own level.
float gain_of(int loudness) {
    return float(loudness * loudness) / 100.0f;
}

void apply_gain() {
    for (SDL_AudioStream* track : state.tracks)
        if (track) SDL_SetAudioStreamGain(track, gain_of(state.loudness));
}

// The decoder reads the file from memory, so SDL's own file layer opens it.
struct MemoryFile {
    const unsigned char* data;
    size_t size, at;
};

// Keeps fread's contract of whole items: with size 4, count 10 and 10 bytes left, want drops from
// 40 to 8, at moves by 8 and 2 is returned.
size_t memory_read(void* out, size_t size, size_t count, void* source) {
    MemoryFile& f = *static_cast<MemoryFile*>(source);
    size_t want = size * count, left = f.size - f.at;
    if (want > left) want = left - left % (size ? size : 1);
    SDL_memcpy(out, f.data + f.at, want);
    f.at += want;
    return size ? want / size : 0;
}

int memory_seek(void* source, ogg_int64_t offset, int whence) {
    MemoryFile& f = *static_cast<MemoryFile*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(f.at)
                                            : ogg_int64_t(f.size);
    ogg_int64_t to = base + offset;
    // The end itself is a valid target, since vorbisfile seeks there to learn the length; a
    // refused seek leaves at unchanged.
    if (to < 0 || to > ogg_int64_t(f.size)) return -1;
    f.at = size_t(to);
    return 0;
}

long memory_tell(void* source) {
    return long(static_cast<MemoryFile*>(source)->at);
}

// Decodes a whole Ogg Vorbis file; false with SDL's error set when it cannot.
bool decode_clip(const char* path, Clip& clip) {
    size_t size = 0;
    void* data = SDL_LoadFile(path, &size);
    if (!data) return false;
    MemoryFile file = {static_cast<const unsigned char*>(data), size, 0};
    OggVorbis_File vf;
    // With no close callback, ov_clear leaves the buffer alone and decode_clip frees it itself.
    ov_callbacks io = {memory_read, memory_seek, nullptr, memory_tell};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, io) != 0) {
        SDL_free(data);
        return SDL_SetError("not an Ogg Vorbis file");
    }
    vorbis_info* info = ov_info(&vf, -1);
    int channels = info ? info->channels : 0;
    long rate = info ? info->rate : 0;
    bool ok = channels >= 1 && channels <= 8 && rate > 0;
    if (!ok) SDL_SetError("unsupported Ogg Vorbis layout");
    float* samples = nullptr;
    size_t frames = 0, capacity = 0;
    while (ok) {
        float** pcm = nullptr;
        int section = 0;
        // Gives frames per channel, perhaps fewer than asked; 0 is the end and a negative value an
        // error. pcm points into the decoder's own buffers, so the samples are copied out before
        // the next call.
        long got = ov_read_float(&vf, &pcm, DECODE_FRAMES, &section);
        if (got == 0) break;
        // An Ogg file may chain several streams; one with another channel count would not fit the
        // interleaving already written.
        const vorbis_info* link = ov_info(&vf, section);
        if (got < 0 || !link || link->channels != channels) {
            ok = SDL_SetError("damaged Ogg Vorbis data");
            break;
        }
        if (frames + size_t(got) > capacity) {
            capacity = (frames + size_t(got)) * 2;
            float* grown = static_cast<float*>(
                SDL_realloc(samples, capacity * size_t(channels) * sizeof(float)));
            if (!grown) {
                ok = false; // SDL has set the out-of-memory error
                break;
            }
            samples = grown;
        }
        // Planar to interleaved: in stereo, frame 5 of channel 1 lands at 5 * 2 + 1 = 11.
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                samples[(frames + size_t(i)) * size_t(channels) + size_t(c)] = pcm[c][i];
        frames += size_t(got);
    }
    if (ok && frames == 0) ok = SDL_SetError("no sound in the file");
    ov_clear(&vf);
    SDL_free(data);
    if (!ok) {
        SDL_free(samples);
        return false;
    }
    clip.spec = SDL_AudioSpec{SDL_AUDIO_F32, channels, int(rate)};
    clip.samples = samples;
    clip.bytes = int(frames * size_t(channels) * sizeof(float));
    return true;
}

} // namespace

// Device and stream failures end in sound_close, which undoes whatever part was built; a clip that
// fails only stays silent while the others load.
void sound_open(const char* asset_root) {
    if (state.device) return;
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
        SDL_Log("no sound: %s", SDL_GetError());
        return;
    }
    state.audio_started = true;
    state.device = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, nullptr);
    if (!state.device) {
        SDL_Log("no sound: %s", SDL_GetError());
        sound_close();
        return;
    }
    SDL_AudioSpec device_spec;
    if (!SDL_GetAudioDeviceFormat(state.device, &device_spec, nullptr)) {
        SDL_Log("no sound: %s", SDL_GetError());
        sound_close();
        return;
    }
    for (SDL_AudioStream*& track : state.tracks) {
        track = SDL_CreateAudioStream(&device_spec, &device_spec);
        if (!track || !SDL_BindAudioStream(state.device, track)) {
            SDL_Log("no sound: %s", SDL_GetError());
            sound_close();
            return;
        }
    }
    for (int id = 0; id < SOUND_COUNT; ++id) {
        char path[FILE_PATH_BYTES];
        if (!path_format(path, sizeof path, "%s/assets/sfx/%s.ogg", asset_root, SOUND_NAMES[id]))
            SDL_Log("cannot load sfx/%s.ogg: its path is longer than %d bytes", SOUND_NAMES[id],
                    FILE_PATH_BYTES - 1);
        else if (!decode_clip(path, state.clips[id]))
            SDL_Log("cannot load %s: %s", path, SDL_GetError());
    }
    apply_gain();
}

void sound_play(int id) {
    if (id >= 0 && id < SOUND_COUNT) ++state.requests[id];
    if (!state.device || id < 0 || id >= SOUND_COUNT || !state.clips[id].samples) return;
    if (!state.on || !state.loudness) return;
    SDL_AudioStream* track = state.tracks[state.next_track];
    // Moves on only when a clip is about to be queued, so muted calls leave the ring alone; after
    // 5 comes 0.
    state.next_track = (state.next_track + 1) % SOUND_TRACKS;
    const Clip& clip = state.clips[id];
    // From the start: whatever the track still held is dropped.
    SDL_ClearAudioStream(track);
    // Clips may differ in rate and channels, so the input side is set for each; nullptr leaves the
    // output side as it is.
    SDL_SetAudioStreamFormat(track, &clip.spec, nullptr);
    SDL_PutAudioStreamData(track, clip.samples, clip.bytes);
    SDL_FlushAudioStream(track); // let the resampler give out the clip's last samples
}

uint64_t sound_requests(int id) {
    return id >= 0 && id < SOUND_COUNT ? state.requests[id] : 0;
}

void sound_set(int on, int loudness) {
    state.on = on;
    state.loudness = loudness;
    apply_gain();
}

void sound_follow_settings() {
    sound_set(g_settings.sound, g_settings.volume);
}

void sound_play_asked(App& app) {
    if (app.click_asked) sound_play(SOUND_CLICK);
    // Cleared even when nothing could be heard, so a click is not played late.
    app.click_asked = 0;
}

// Works on a half-open state and can be repeated, since each handle is cleared after release.
// Streams go before the device they are bound to. The on flag, loudness and request counts survive
// for a later sound_open.
void sound_close() {
    for (SDL_AudioStream*& track : state.tracks) {
        if (track) SDL_DestroyAudioStream(track);
        track = nullptr;
    }
    if (state.device) SDL_CloseAudioDevice(state.device);
    state.device = 0;
    for (Clip& clip : state.clips) {
        SDL_free(clip.samples);
        clip = Clip{};
    }
    if (state.audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.audio_started = false;
    state.next_track = 0;
}

const char* sound_name(int id) {
    return id >= 0 && id < SOUND_COUNT ? SOUND_NAMES[id] : nullptr;
}

bool sound_is_open() {
    return state.device != 0;
}
bool sound_clip_loaded(int id) {
    return id >= 0 && id < SOUND_COUNT && state.clips[id].samples != nullptr;
}
int sound_next_track() {
    return state.next_track;
}
float sound_track_gain(int track) {
    if (track < 0 || track >= SOUND_TRACKS || !state.tracks[track]) return -1;
    return SDL_GetAudioStreamGain(state.tracks[track]);
}
int sound_track_queued(int track) {
    if (track < 0 || track >= SOUND_TRACKS || !state.tracks[track]) return 0;
    return SDL_GetAudioStreamQueued(state.tracks[track]);
}
