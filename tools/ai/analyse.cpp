// pellani-analyse: the values the computer player gives every legal move of one position, and
// the move it would choose. The search runs without a deadline, so the output is repeatable.
// With --review, the coach's review of a saved game instead: a row a turn, the summary last, in
// the system's language, or one JSON document (its keys English).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ai/ai.h"
#include "coach/coach.h"
#include "i18n/i18n.h"
#include "options.h"
#include "perfect.h"
#include "saves/saves.h"

namespace {

constexpr const char* USAGE =
    "usage: pellani-analyse --variant KEY --light TEXT --dark TEXT --turn 0|1 --roll N"
    " --level L [--depth D, Expert's default 7] [--seed S] [--perfect TABLE]"
    " | --review FILE.json [--perfect TABLE] [--json]\n";

// Without a cap Expert would deepen to its full depth with no clock, which does not end in
// any useful time; 7 is about the depth it reaches in its 2 s on a middle game.
constexpr long EXPERT_DEFAULT_DEPTH = 7;

// The review of a save: by the table when one of its rule set is given, else by the estimate.
int review_main(int argc, char** argv) {
    const char* path = nullptr;
    const char* perfect = nullptr;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (std::strcmp(opt, "--json") == 0) {
            json = true;
            continue;
        }
        const bool valued = std::strcmp(opt, "--review") == 0 || std::strcmp(opt, "--perfect") == 0;
        if (!valued) {
            std::fprintf(stderr, "unknown option %s\n%s", opt, USAGE);
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n%s", opt, USAGE);
            return 2;
        }
        (std::strcmp(opt, "--review") == 0 ? path : perfect) = argv[++i];
    }
    if (path == nullptr) {
        std::fprintf(stderr, "--review needs a file\n%s", USAGE);
        return 2;
    }
    auto game = std::make_unique<Game>();
    PlayerSetup players[2];
    SaveSummary summary;
    char error[200];
    if (!save_read(path, *game, players, &summary, error, sizeof error)) {
        std::fprintf(stderr, "%s: %s\n", path, error);
        return 1;
    }
    auto start = std::make_unique<Game>();
    const StartPosition& from = summary.start;
    if (from.set && !game_setup(*start, game->variant, from.light, from.dark, from.turn, "")) {
        std::fprintf(stderr, "%s: the start position is not possible\n", path);
        return 1;
    }
    TableView table;
    if (perfect && !perfect_load(perfect, table)) return 1;
    if (perfect && table.index.variant != game->variant) {
        std::fprintf(stderr, "%s holds another rule set\n", perfect);
        table_close(table);
        return 1;
    }
    Review review;
    const bool ok = review_game(perfect ? &table : nullptr, *game, from.set ? start.get() : nullptr,
                                players, summary.hints, nullptr, nullptr, review);
    table_close(table);
    if (!ok) {
        std::fprintf(stderr, "%s: the moves do not replay\n", path);
        return 1;
    }
    if (!json) {
        // The review is read by a player: in the system's language where the build has its
        // catalogue (the messages above are for whoever runs the tool, in English).
        i18n_folders(PELLANI_LOCALE_FOLDER, "");
        review_print(stdout, review);
        return 0;
    }
    char* text = review_json(review);
    if (text == nullptr) {
        std::fprintf(stderr, "out of memory\n");
        return 1;
    }
    std::printf("%s\n", text);
    std::free(text);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--review") == 0) return review_main(argc, argv);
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
