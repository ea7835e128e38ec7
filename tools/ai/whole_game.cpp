/*
 * Plays both sides of one game from a constant seed, with the turn number as noise for each
 * choice.
 */
#include "whole_game.h"

#include <cstdint>

#include "ai/ai.h"

std::unique_ptr<Game> whole_game(int variant) {
    auto g = std::make_unique<Game>();
    game_new(*g, variant, 20261231);
    while (g->winner < 0 && g->moves_played < 600) {
        game_throw(*g);
        game_play(*g, choose_move(*g, 1, uint64_t(g->moves_played), nullptr, 1));
    }
    return g;
}
