// pellani-train: learns an evaluation row by self-play and prints it as table source.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "options.h"

namespace {

constexpr const char* USAGE = "usage: pellani-train --variant KEY --games N --seed S\n";

} // namespace

int main(int argc, char** argv) {
    const char* variant_key = "royal";
    long games = 10000;
    uint64_t seed = 1;
    // Options come in pairs, so a last word without a value is refused before its name is looked
    // at. A repeated option overrides the earlier one.
    for (int i = 1; i < argc; i += 2) {
        const char* opt = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n%s", opt, USAGE);
            return 2;
        }
        const char* val = argv[i + 1];
        bool ok = true;
        if (std::strcmp(opt, "--variant") == 0)
            variant_key = val;
        else if (std::strcmp(opt, "--games") == 0)
            ok = read_long(val, 1, INT_MAX, games);
        else if (std::strcmp(opt, "--seed") == 0)
            ok = read_seed(val, seed);
        else {
            std::fprintf(stderr, "unknown option %s\n%s", opt, USAGE);
            return 2;
        }
        // read_long and read_seed leave their target unchanged on failure, and the run ends here
        // with status 2 before any training.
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
    // The cast keeps the value, since read_long has limited games to INT_MAX. The learned row goes
    // to stdout and errors to stderr, so the output can be redirected alone.
    train_weights(variant, int(games), seed, stdout);
    return 0;
}
