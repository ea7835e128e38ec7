#pragma once
// What the tests of the buttons, menu, pause, undo and result share: seeded games that undo
// can replay, the places of the buttons around the board, a chord pressed as SDL delivers
// it, and the computer's answer awaited in real time.

#include "harness/screen_harness.h"

#include "core/settings.h"
#include "rules/rules.h"

#include <cstring>

constexpr PlayerSetup HUMAN = {"Ann", 0, 1, 2};
constexpr PlayerSetup OTHER_HUMAN = {"Bel", 0, 1, 1};
constexpr PlayerSetup EASY = {"Cyd", 1, 0, 3};
constexpr PlayerSetup OTHER_EASY = {"Dot", 1, 0, 0};

// Button centres, canvas units.
struct Spot {
    float x, y;
};
constexpr Spot UNDO_WIDE = {1560 + 165, 130 + 32};  // Undo beside no second button
constexpr Spot UNDO_NARROW = {1560 + 78, 130 + 32}; // Undo beside Pause or Result
constexpr Spot SECOND = {1733 + 78, 130 + 32};      // Pause, Resume or Result
constexpr Spot MENU = {1560 + 165, 980 + 32};
constexpr Spot REMATCH = {386 + 92, 601 + 32};
constexpr Spot RESULT_NEW_GAME = {587 + 92, 601 + 32};
constexpr Spot VIEW_BOARD = {788 + 92, 601 + 32};
constexpr Spot RESULT_MAIN_MENU = {989 + 92, 601 + 32};
constexpr Spot RESULT_REVIEW = {587 + 193, 681 + 32};

class GameFixture : public ScreenHarness {
  protected:
    // A royal game of `seed` from its start, opened on the play screen.
    void seeded(uint64_t seed, PlayerSetup light, PlayerSetup dark, int variant = VARIANT_ROYAL) {
        app().table.players[SIDE_LIGHT] = light;
        app().table.players[SIDE_DARK] = dark;
        game_new(app().table.game, variant, seed);
        note_start(app(), app().table.game);
        resume_play(app());
    }
    // The game of `seed` played by its first legal moves to the end, won.
    static Game won_game(uint64_t seed, int variant = VARIANT_ROYAL) {
        Game g;
        game_new(g, variant, seed);
        while (g.winner < 0 && g.moves_played < 3000) {
            game_throw(g);
            int from[MAX_LEGAL];
            game_play(g, legal_moves(g, from) > 0 ? from[0] : -1);
        }
        return g;
    }
    // That won game on the board, its start (the standard one) noted, as a game played
    // there from its first throw has it: undo and saves replay from it.
    void put_won(uint64_t seed, int variant = VARIANT_ROYAL) {
        game_new(app().table.game, variant, seed);
        note_start(app(), app().table.game);
        app().table.game = won_game(seed, variant);
    }
    void click_at(Spot s) { click(s.x, s.y); }
    // A key with its modifiers as one real key event, the modifier state held for the frame.
    void chord(SDL_Keycode key, SDL_Keymod mods) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = key;
        e.key.mod = mods;
        e.key.down = true;
        SDL_SetModState(mods);
        input_event(app(), e);
        frame();
        SDL_SetModState(SDL_KMOD_NONE);
    }
    // The human to move throws, waits for the dice and plays the first legal move, or loses
    // the turn.
    void human_turn() {
        throw_dice(app());
        app().now += SETTLE_MS;
        frame();
        if (app().table.game.roll >= 0 && app().table.game.winner < 0)
            play_move(app(), first_legal());
    }
    static bool same_game(const Game& a, const Game& b) {
        return std::memcmp(a.squares, b.squares, sizeof a.squares) == 0 && a.turn == b.turn &&
               a.roll == b.roll && a.winner == b.winner && a.moves_played == b.moves_played &&
               a.seed == b.seed && a.variant == b.variant;
    }
};
