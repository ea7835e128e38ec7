// Reads a save file the way the game does (every move replayed through the rules) and prints
// what a test driving the real window needs: the game's state, and for each legal move of the
// side to move where on the 1920x1080 canvas its piece is clicked, and what the move does.
//
//   save_check FILE  ->  "moves N", "winner W", "turn T", "roll R",
//                        "move FROM X Y TO AGAIN CAPTURED OPEN"...
// TO is the square reached, AGAIN 1 when it throws again, CAPTURED 1 when it takes a piece,
// OPEN 1 when it ends on a shared square where the rival can take it.
// Exit code 0 when the file reads, else 1 with the reader's message on stderr.

#include "app/shot.h"
#include "rules/rules.h"
#include "saves/saves.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_check FILE\n");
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
    static Game after;
    for (int i = 0; i < count; i++) {
        const BoardPoint at = square_click_point(game, moves[i]);
        after = game;
        game_play(after, moves[i]);
        const Move& made = after.last_move;
        const bool open =
            rival_square(game.variant, made.to) != 0 && !is_safe_square(game.variant, made.to);
        std::printf("move %d %.0f %.0f %d %d %d %d\n", moves[i], at.x, at.y, made.to, made.again,
                    made.captured != 0, open);
    }
    return 0;
}
