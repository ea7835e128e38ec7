#pragma once
// What the panel and tray tests share: a harness whose canvas starts black before each
// drawing, a game set up from text with named players, and the drawn pixels of one frame.

#include "harness/screen_harness.h"

#include "rules/rules.h"

class PlayFixture : public ScreenHarness {
  protected:
    static constexpr uint32_t BLACK = 0xFF000000;

    // Royal unless told otherwise; light a person, dark as `dark_computer` says.
    void set_up(const char* light, const char* dark, int turn, const char* throws,
                bool light_computer = false, bool dark_computer = false, int variant = 0) {
        App& a = app();
        a.now = 100000;
        a.play.thrown_at = a.play.slide_start = a.play.result_at = 0;
        a.play.slide_steps = 0;
        a.play.paused = a.play.menu_open = a.play.view_board = a.in_lesson = 0;
        a.play.hover_from = -1;
        a.play.key_pick = 0;
        ASSERT_TRUE(game_setup(a.table.game, variant, light, dark, turn, throws));
        a.table.players[SIDE_LIGHT] = {"Ann", light_computer ? 1 : 0, 2, 2};
        a.table.players[SIDE_DARK] = {"Bel", dark_computer ? 1 : 0, 3, 1};
        a.table.game_on = 1;
        a.screen = SCREEN_PLAY;
        a.play.turn_clock = a.now;
    }
    void clear() {
        SDL_SetRenderDrawColor(app().renderer, 0, 0, 0, 255);
        SDL_RenderClear(app().renderer);
    }
};
