// Move strings: a refused one leaves the outputs alone; an accepted one has a throw 0..4 and
// a square 0..16 or the lost-turn mark, and written back it parses to the same move.
#include "fuzz/fuzz.h"
#include "rules/rules.h"
#include "saves/saves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz_text(data, size);
    int roll = -77, from = -77;
    if (!move_parse(text.c_str(), &roll, &from)) {
        fuzz_require(roll == -77 && from == -77, "a refused move changed its outputs");
        return 0;
    }
    fuzz_require(roll >= 0 && roll <= 4, "throw out of range");
    fuzz_require((from >= 0 && from <= 16) || from == LOST_TURN, "square out of range");
    char out[8];
    move_text(roll, from, out);
    int roll2 = -1, from2 = -1;
    fuzz_require(move_parse(out, &roll2, &from2) && roll2 == roll && from2 == from,
                 "a written move reads back differently");
    return 0;
}
