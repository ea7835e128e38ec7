// Positions from text. Input: a byte for the rule set, a byte for the side, then the light,
// dark and throws texts separated by newlines. An accepted position holds every invariant of
// a game, imposes exactly the throw digits it was given (at most 16), and lists its pieces
// back as texts that set up the same position.
#include "fuzz/fuzz.h"
#include "rules/oracle.h"

#include <cstring>

namespace {

Game game, again;

std::string squares_text(const Game& g, int side) {
    std::string out;
    const int home = VARIANTS[g.variant].path_length + 1;
    for (int q = 1; q <= home; ++q)
        for (int n = 0; n < g.squares[side][q]; ++n) out += std::to_string(q) + " ";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int variant = data[0] % VARIANT_COUNT;
    const int side = data[1] & 1;
    std::string texts[3];
    int part = 0;
    for (size_t i = 2; i < size; ++i) {
        if (data[i] == '\n' && part < 2)
            ++part;
        else if (data[i] != 0)
            texts[part] += char(data[i]);
    }
    const bool ok =
        game_setup(game, variant, texts[0].c_str(), texts[1].c_str(), side, texts[2].c_str());
    // Even a refused position must not have put more pieces out than a side has.
    for (int s = 0; s < 2; ++s) {
        int sum = 0;
        for (int q = 0; q < SQUARE_SLOTS; ++q) sum += game.squares[s][q];
        fuzz_require(sum == VARIANTS[variant].pieces, "pieces appeared or vanished");
    }
    if (!ok) return 0;
    fuzz_require(*broken_invariant(game) == 0, broken_invariant(game));
    fuzz_require(game.turn == side && game.roll == -1 && game.winner == -1 &&
                     game.moves_played == 0 && game.seed == 1,
                 "set-up decided more than the position");
    int digits = 0;
    for (char c : texts[2])
        if (c >= '0' && c <= '4' && digits < 16) {
            fuzz_require(game.given_throws[digits] == c - '0', "an imposed throw differs");
            ++digits;
        }
    fuzz_require(game.given_count == digits, "imposed throws miscounted");
    fuzz_require(game_setup(again, variant, squares_text(game, 0).c_str(),
                            squares_text(game, 1).c_str(), side, texts[2].c_str()),
                 "the position listed back was refused");
    fuzz_require(std::memcmp(game.squares, again.squares, sizeof game.squares) == 0,
                 "the position listed back is another position");
    return 0;
}
