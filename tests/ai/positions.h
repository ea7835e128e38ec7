// Positions met in random games, each with its throw pending, for tests that need many.
#pragma once

#include <vector>

#include "rules/rules.h"

// Plays random games of the rule set from `seed` and keeps every `stride`-th position at which
// a throw with at least `min_moves` legal moves is pending, until `count` are kept.
inline std::vector<Game> random_positions(int variant, uint64_t seed, int count, int stride = 3,
                                          int min_moves = 1) {
    std::vector<Game> out;
    out.reserve(size_t(count));
    Rng pick;
    rng_seed(pick, seed ^ 0x5eed);
    Game* g = new Game;
    uint64_t game_seed = seed;
    int step = 0;
    while (int(out.size()) < count) {
        game_new(*g, variant, game_seed++);
        while (g->winner < 0 && int(out.size()) < count) {
            game_throw(*g);
            int moves[MAX_LEGAL];
            const int n = legal_moves(*g, moves);
            if (n >= min_moves && n > 0 && ++step % stride == 0) out.push_back(*g);
            game_play(*g, n == 0 ? -1 : moves[rng_below(pick, uint32_t(n))]);
        }
    }
    delete g;
    return out;
}
