// pellani-train: learns an evaluation row by self-play and prints it as table source.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"

int main(int argc, char** argv) {
    const char* variant_key = "royal";
    long games = 10000;
    unsigned long long seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--variant") == 0)
            variant_key = argv[i + 1];
        else if (std::strcmp(argv[i], "--games") == 0)
            games = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 0);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: pellani-train --variant KEY --games N --seed S\n");
        return 2;
    }
    const int variant = variant_from_key(variant_key);
    if (variant < 0 || games < 1) {
        std::fprintf(stderr, "need a rule set key and at least one game\n");
        return 2;
    }
    train_weights(variant, int(games), seed, stdout);
    return 0;
}
