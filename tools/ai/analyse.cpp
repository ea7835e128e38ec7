// pellani-analyse: the values the computer player gives every legal move of one position, and
// the move it would choose. The search runs without a deadline, so the output is repeatable.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "options.h"
#include "perfect.h"

namespace {

constexpr const char* USAGE =
    "usage: pellani-analyse --variant KEY --light TEXT --dark TEXT --turn 0|1 --roll N"
    " --level L [--depth D, Expert's default 7] [--seed S] [--perfect TABLE]\n";

// Without a cap Expert would deepen to its full depth with no clock, which does not end in
// any useful time; 7 is about the depth it reaches in its 2 s on a middle game.
constexpr long EXPERT_DEFAULT_DEPTH = 7;

} // namespace

int main(int argc, char** argv) {
    const char* variant_key = "royal";
    const char* light = "";
    const char* dark = "";
    long turn = 0, roll = -1, level = 3, depth = 0;
    uint64_t seed = 1;
    const char* perfect = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n%s", opt, USAGE);
            return 2;
        }
        const char* val = argv[++i];
        bool ok = true;
        if (std::strcmp(opt, "--variant") == 0)
            variant_key = val;
        else if (std::strcmp(opt, "--light") == 0)
            light = val;
        else if (std::strcmp(opt, "--dark") == 0)
            dark = val;
        else if (std::strcmp(opt, "--turn") == 0)
            ok = read_long(val, 0, 1, turn);
        else if (std::strcmp(opt, "--roll") == 0)
            ok = read_long(val, 0, 4, roll);
        else if (std::strcmp(opt, "--level") == 0)
            ok = read_long(val, -1000, 1000, level);
        else if (std::strcmp(opt, "--depth") == 0)
            ok = read_long(val, 1, 100, depth);
        else if (std::strcmp(opt, "--seed") == 0)
            ok = read_seed(val, seed);
        else if (std::strcmp(opt, "--perfect") == 0)
            perfect = val;
        else {
            std::fprintf(stderr, "unknown option %s\n%s", opt, USAGE);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "bad value for %s: %s\n%s", opt, val, USAGE);
            return 2;
        }
    }
    const int variant = variant_from_key(variant_key);
    if (variant < 0) {
        std::fprintf(stderr, "unknown rule set: %s\n%s", variant_key, USAGE);
        return 2;
    }
    if (roll < 0) {
        std::fprintf(stderr, "--roll is needed\n%s", USAGE);
        return 2;
    }
    Game* game = new Game;
    const char throws[2] = {char('0' + roll), '\0'};
    if (!game_setup(*game, variant, light, dark, int(turn), throws)) {
        std::fprintf(stderr, "not a possible position\n");
        delete game;
        return 1;
    }
    game_throw(*game);
    if (depth == 0) depth = EXPERT_DEFAULT_DEPTH;

    SearchTrace trace;
    // Two threads where there are two cores: the same values, sooner.
    const ChooseOptions options = {false, int(depth), 1, false, 0, usable_cores() >= 2};
    choose_move_with(*game, int(level), seed, nullptr, options, &trace);
    if (perfect) {
        TableView table;
        const bool ok = perfect_load(perfect, table);
        if (ok && table.index.variant != variant)
            std::fprintf(stderr, "%s holds another rule set\n", perfect);
        if (ok && table.index.variant == variant) perfect_print_moves(table, *game, trace);
        const bool shown = ok && table.index.variant == variant;
        table_close(table);
        delete game;
        return shown ? 0 : 1;
    }
    for (int i = 0; i < trace.count; ++i)
        std::printf("move %d %.9g\n", trace.from[i], double(trace.value[i]));
    std::printf("choice %d\n", trace.choice);
    delete game;
    return 0;
}
