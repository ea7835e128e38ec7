// Reads a save file the way the game does (every move replayed through the rules) and prints
// what a test driving the real window needs: the game's state, and for each legal move of the
// side to move where on the 1920x1080 canvas its piece is clicked.
//
//   save_check FILE  ->  "moves N", "winner W", "turn T", "roll R", "move FROM X Y"...
//   save_check FILE best  ->  the same, then "best FROM": Hard's choice for the side to move,
//                             for a test that wants its person's game over soon
// Exit code 0 when the file reads, else 1 with the reader's message on stderr.

#include "ai/ai.h"
#include "app/shot.h"
#include "rules/rules.h"
#include "saves/saves.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool best = argc == 3 && std::strcmp(argv[2], "best") == 0;
    if (argc != 2 && !best) {
        std::fprintf(stderr, "usage: save_check FILE [best]\n");
        return 2;
    }
    static Game game;
    PlayerSetup players[2];
    char error[128] = "";
    if (!save_read(argv[1], game, players, nullptr, error, sizeof error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error);
        return 1;
    }
    std::printf("moves %d\nwinner %d\nturn %d\nroll %d\n", game.moves_played, game.winner,
                game.turn, game.roll);
    int moves[MAX_LEGAL];
    const int count = game.roll >= 0 && game.winner < 0 ? legal_moves(game, moves) : 0;
    for (int i = 0; i < count; i++) {
        const BoardPoint at = square_click_point(game, moves[i]);
        std::printf("move %d %.0f %.0f\n", moves[i], at.x, at.y);
    }
    if (best && count > 0) std::printf("best %d\n", choose_move(game, 2, 1, nullptr, 1));
    return 0;
}
