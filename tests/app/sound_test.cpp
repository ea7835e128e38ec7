// Sound on SDL's dummy audio driver: the ring of tracks, the gain from the volume, the
// silent cases, and the log lines of a missing device, folder or broken file.
//
// Tests that play need the build's effects (PELLANI_TEST_ASSETS/assets/sfx); they skip
// when the effects were not made.

#include "harness/temp_dir.h"
#include "sound/sound.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the sound module through its public calls and checks the result by asking it for gains,
// queued bytes, loaded clips and the next track. The fixture routes SDL's log into g_log, so a
// test can count exactly which lines an open wrote. Both that log and the module's settings
// outlive a single test, so set-up and tear-down put them back to a known state. The last test
// leaves playback aside and decodes the effect files with vorbisfile to measure them.
std::string assets_root() {
    const char* root = std::getenv("PELLANI_TEST_ASSETS");
    return root ? root : ".";
}

// One absent file makes the whole set count as not made. Passing nullptr for the info asks SDL
// only whether the path exists.
bool effects_made() {
    for (int id = 0; id < SOUND_COUNT; ++id) {
        std::string path = assets_root() + "/assets/sfx/" + sound_name(id) + ".ogg";
        if (!SDL_GetPathInfo(path.c_str(), nullptr)) return false;
    }
    return true;
}

std::vector<std::string> g_log;
void capture_log(void*, int, SDL_LogPriority, const char* message) {
    g_log.push_back(message);
}

// Each comparison adds 0 or 1, so a line holding the text twice still counts once.
int count_lines_with(const std::string& part) {
    int n = 0;
    for (const std::string& line : g_log) n += line.find(part) != std::string::npos;
    return n;
}

class SoundTest : public ::testing::Test {
  protected:
    TempDir temp; // a made-up assets root, when a test needs one

    // The log is emptied before the capture starts, and every test begins switched on at volume 7,
    // which the gain checks below rely on.
    void SetUp() override {
        g_log.clear();
        SDL_SetLogOutputFunction(capture_log, nullptr);
        sound_set(1, 7);
    }
    // Sound is closed while SDL is still running, and SDL_Quit comes last. Resetting the hint
    // keeps a driver name forced by one test from reaching the next.
    void TearDown() override {
        sound_close();
        sound_set(1, 7);
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        SDL_Quit();
    }
    // An assets root whose sfx folder holds the given files (copies or made-up bytes).
    std::string make_assets(const std::vector<std::pair<std::string, std::string>>& files) {
        EXPECT_FALSE(temp.path.empty());
        // SDL makes missing parent folders too, so "assets" needs no call of its own.
        SDL_CreateDirectory(temp.file("assets/sfx").c_str());
        // Each stream is a temporary that closes at the end of its statement, so the bytes are on
        // disk before a test opens the folder.
        for (const auto& [file, bytes] : files)
            std::ofstream(temp.str() + "/assets/sfx/" + file, std::ios::binary) << bytes;
        return temp.str();
    }
    static std::string read_effect(const char* name) {
        std::ifstream in(assets_root() + "/assets/sfx/" + name + ".ogg", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Ties the order of the ids to the file names, and checks that the ids just outside either end
// give nullptr.
TEST(SoundNames, EffectIdsAndFiles) {
    const char* names[SOUND_COUNT] = {"click", "place", "dice", "take", "undo", "win", "start"};
    for (int id = 0; id < SOUND_COUNT; ++id) EXPECT_STREQ(sound_name(id), names[id]);
    EXPECT_EQ(sound_name(-1), nullptr);
    EXPECT_EQ(sound_name(SOUND_COUNT), nullptr);
}

TEST_F(SoundTest, SetBeforeOpenOnlyStoresAndTheGainFollowsOnOpen) {
    if (!effects_made()) GTEST_SKIP() << "sound effects not made";
    sound_set(1, 10);
    EXPECT_FALSE(sound_is_open());
    // With no open track the gain reads -1, which stays distinct from the 0 of a muted track.
    EXPECT_FLOAT_EQ(sound_track_gain(0), -1.0f);
    sound_play(SOUND_CLICK); // nothing to play on
    EXPECT_EQ(sound_next_track(), 0);

    sound_open(assets_root().c_str());
    ASSERT_TRUE(sound_is_open());
    EXPECT_TRUE(g_log.empty()) << g_log[0];
    for (int t = 0; t < SOUND_TRACKS; ++t) EXPECT_FLOAT_EQ(sound_track_gain(t), 1.0f);
    for (int id = 0; id < SOUND_COUNT; ++id) EXPECT_TRUE(sound_clip_loaded(id)) << id;

    struct Case {
        int loudness;
        float gain;
    };
    // The gain is the square of volume / 10: 7 gives 0.7 * 0.7 = 0.49 and 1 gives 0.01. A change
    // while open must reach all tracks at once.
    for (Case c : {Case{7, 0.49f}, Case{1, 0.01f}, Case{0, 0.0f}, Case{10, 1.0f}}) {
        sound_set(1, c.loudness);
        for (int t = 0; t < SOUND_TRACKS; ++t) EXPECT_NEAR(sound_track_gain(t), c.gain, 1e-6f);
    }
}

TEST_F(SoundTest, EffectsTakeTheTracksInTurnAndTheSeventhReusesTrackZero) {
    if (!effects_made()) GTEST_SKIP() << "sound effects not made";
    sound_open(assets_root().c_str());
    ASSERT_TRUE(sound_is_open());
    for (int i = 0; i < SOUND_TRACKS; ++i) {
        sound_play(SOUND_CLICK);
        // After the last track the remainder is 0, so the ring starts over.
        EXPECT_EQ(sound_next_track(), (i + 1) % SOUND_TRACKS);
        EXPECT_GT(sound_track_queued(i), 0);
    }
    // The seventh, the long win tune, replaces the short click on track 0 from its start.
    int click_bytes = sound_track_queued(1);
    sound_play(SOUND_WIN);
    EXPECT_EQ(sound_next_track(), 1);
    // Track 1 still holds a click and serves as the yardstick; more than four times its bytes on
    // track 0 can only be the long tune.
    EXPECT_GT(sound_track_queued(0), 4 * click_bytes);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(SoundTest, NothingPlaysWhenOffOrAtVolumeZero) {
    if (!effects_made()) GTEST_SKIP() << "sound effects not made";
    sound_open(assets_root().c_str());
    ASSERT_TRUE(sound_is_open());
    // One audible play first moves the ring to track 1, so the silent plays below must leave both
    // that position and that empty track alone.
    sound_play(SOUND_PLACE);
    ASSERT_EQ(sound_next_track(), 1);
    struct Case {
        int on, loudness;
    };
    for (Case c : {Case{0, 7}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << " volume " << c.loudness);
        sound_set(c.on, c.loudness);
        for (int id = 0; id < SOUND_COUNT; ++id) sound_play(id);
        EXPECT_EQ(sound_next_track(), 1);
        EXPECT_EQ(sound_track_queued(1), 0);
    }
    sound_set(1, 7);
    sound_play(SOUND_DICE);
    EXPECT_EQ(sound_next_track(), 2);
    sound_play(-1); // ids outside the table are nothing
    sound_play(SOUND_COUNT);
    EXPECT_EQ(sound_next_track(), 2);
}

TEST_F(SoundTest, MissingFolderLogsEightLinesAndStaysSilent) {
    sound_open("/nonexistent-pellani-assets");
    ASSERT_TRUE(sound_is_open()); // the device is fine; only the clips are missing
    EXPECT_EQ(count_lines_with("cannot load "), SOUND_COUNT);
    // Together with the count above, this shows one line per effect and no others.
    EXPECT_EQ(int(g_log.size()), SOUND_COUNT);
    EXPECT_EQ(count_lines_with("cannot load /nonexistent-pellani-assets/assets/sfx/dice.ogg: "), 1);
    for (int id = 0; id < SOUND_COUNT; ++id) {
        EXPECT_FALSE(sound_clip_loaded(id));
        sound_play(id);
    }
    // An effect without a clip does not use up a track.
    EXPECT_EQ(sound_next_track(), 0);
    for (int t = 0; t < SOUND_TRACKS; ++t) EXPECT_FLOAT_EQ(sound_track_gain(t), 0.49f);
}

TEST_F(SoundTest, BrokenFileSilencesOnlyItsEffect) {
    std::vector<std::pair<std::string, std::string>> files = {
        {"click.ogg", "OggS but not really a sound file"},
        {"undo.ogg", ""},
    };
    // A real effect beside the broken ones shows that loading goes on past a failure; without
    // built effects every load fails, hence the two expected counts below.
    if (effects_made()) files.push_back({"win.ogg", read_effect("win")});
    std::string root = make_assets(files);
    sound_open(root.c_str());
    ASSERT_TRUE(sound_is_open());
    EXPECT_EQ(count_lines_with("cannot load "), effects_made() ? SOUND_COUNT - 1 : SOUND_COUNT);
    EXPECT_EQ(count_lines_with("/assets/sfx/click.ogg: not an Ogg Vorbis file"), 1);
    EXPECT_EQ(count_lines_with("/assets/sfx/undo.ogg: "), 1);
    EXPECT_FALSE(sound_clip_loaded(SOUND_CLICK));
    sound_play(SOUND_CLICK);
    EXPECT_EQ(sound_next_track(), 0);
    if (effects_made()) {
        EXPECT_TRUE(sound_clip_loaded(SOUND_WIN));
        sound_play(SOUND_WIN);
        EXPECT_EQ(sound_next_track(), 1);
    }
}

TEST_F(SoundTest, NoDeviceLogsOnceAndEveryPlayIsNothing) {
    // Override priority is needed because an environment variable naming the driver would
    // otherwise win over the hint.
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    sound_open(assets_root().c_str());
    EXPECT_FALSE(sound_is_open());
    ASSERT_EQ(g_log.size(), 1u);
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(g_log[0].rfind("no sound: ", 0), 0u) << g_log[0];
    for (int id = 0; id < SOUND_COUNT; ++id) sound_play(id);
    EXPECT_EQ(sound_next_track(), 0);
    sound_set(0, 3); // still stored; nothing to apply it to
    EXPECT_FLOAT_EQ(sound_track_gain(0), -1.0f);
    // TearDown closes once more, so repeated closing is covered as well.
    sound_close(); // harmless after a failed open
    EXPECT_EQ(g_log.size(), 1u);
}

// The made effects themselves: short, mono, below full scale, centred, faded at both ends.
TEST(SoundFiles, EffectsAreShortMonoCentredAndFaded) {
    if (!effects_made()) GTEST_SKIP() << "sound effects not made";
    for (int id = 0; id < SOUND_COUNT; ++id) {
        SCOPED_TRACE(sound_name(id));
        std::string path = assets_root() + "/assets/sfx/" + sound_name(id) + ".ogg";
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
        const vorbis_info* info = ov_info(&vf, -1);
        // Copied out because info points into vf, which is cleared before the rate is used for the
        // length.
        const long rate = info->rate;
        EXPECT_EQ(info->channels, 1);
        EXPECT_TRUE(rate == 44100 || rate == 48000) << rate;
        std::vector<float> samples;
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            // Returns samples per channel, 0 at the end and a negative number on error. The buffer
            // belongs to vf, so its samples are copied before the next read.
            long got = ov_read_float(&vf, &pcm, 4096, &section);
            ASSERT_GE(got, 0);
            if (got == 0) break;
            samples.insert(samples.end(), pcm[0], pcm[0] + got);
        }
        ov_clear(&vf);
        double seconds = double(samples.size()) / double(rate);
        EXPECT_GT(seconds, 0.05);
        EXPECT_LE(seconds, id == SOUND_WIN ? 2.0 : 1.0);
        double peak = 0, sum = 0;
        for (float x : samples) {
            peak = std::fmax(peak, std::fabs(x));
            sum += x;
        }
        // Full scale is 0 dB, so the limits below allow a peak between about 0.60 and 0.84.
        double peak_db = 20 * std::log10(peak);
        EXPECT_GT(peak_db, -4.5);
        EXPECT_LT(peak_db, -1.5);
        EXPECT_LT(std::fabs(sum / double(samples.size())), 0.001); // no DC offset
        // The very first and last samples are near silence: no click at either end.
        for (size_t i : {size_t(0), samples.size() - 1}) EXPECT_LT(std::fabs(samples[i]), 0.02);
    }
}

} // namespace
