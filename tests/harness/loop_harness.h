#pragma once
// Frames driven as the main loop drives them, resting whenever a frame says nothing moves
// (app.wake_at), with a check at every rest that the loop, asleep, misses no change.

#include "harness/screen_harness.h"

#include <cstring>
#include <functional>

class LoopHarness : public ScreenHarness {
  protected:
    // Two pictures of the whole canvas, byte for byte.
    static bool same_picture(const Drawn& a, const Drawn& b) {
        if (!a.surface || !b.surface || a.surface->h != b.surface->h ||
            a.surface->pitch != b.surface->pitch)
            return false;
        return std::memcmp(a.surface->pixels, b.surface->pixels,
                           size_t(a.surface->pitch) * size_t(a.surface->h)) == 0;
    }

    // Frames every FRAME_MS while the frame animates; at rest, one more frame just before the
    // wake moment must draw the same picture, leave the game alone and name the same moment
    // (else the loop, asleep, would have missed a change), then the clock jumps there.
    // Resting with no moment at all is allowed only while the computer thinks, and its
    // worker's event must then come. `person` plays a person's part after each frame and
    // says whether it did (an event, so a frame follows). Runs until `done`; the rests.
    int run_as_the_loop(const std::function<bool()>& done, const std::function<bool()>& person,
                        int frame_limit = 50000) {
        int rests = 0;
        for (int frames = 0; !done(); ++frames) {
            if (frames == frame_limit) {
                ADD_FAILURE() << "still running after " << frame_limit << " frames";
                break;
            }
            frame();
            if (done()) break;
            const uint64_t now = app().now, wake = app().wake_at;
            if (person() || wake <= now) {
                app().now += FRAME_MS;
                continue;
            }
            ++rests;
            if (wake == WAKE_NEVER) {
                if (!app().ai.thread) {
                    ADD_FAILURE() << "at rest for good at " << now << " with nothing to come (move "
                                  << app().table.game.moves_played << ", roll "
                                  << app().table.game.roll << ")";
                    break;
                }
                // An earlier answer's event may still be queued: it wakes a frame too, but
                // only one seen after this answer is in shows that this one woke the loop.
                SDL_Event event{};
                bool woken = false;
                while (!woken && SDL_WaitEventTimeout(&event, 20000))
                    woken = event.type == WAKE_EVENT && SDL_GetAtomicInt(&app().ai.done) == 1;
                if (!woken) {
                    ADD_FAILURE() << "the worker's answer did not wake the loop";
                    break;
                }
                app().now += FRAME_MS;
                continue;
            }
            if (wake - 1 > now) {
                const Drawn resting(app().renderer);
                const Game before = app().table.game;
                app().now = wake - 1;
                frame();
                EXPECT_TRUE(same_picture(resting, Drawn(app().renderer)))
                    << "the picture changed during a rest from " << now << " to " << wake;
                EXPECT_EQ(std::memcmp(&before, &app().table.game, sizeof before), 0)
                    << "the game moved during a rest from " << now << " to " << wake;
                EXPECT_EQ(app().wake_at, wake) << "at " << app().now;
            }
            app().now = wake;
        }
        return rests;
    }
};
