// pellani_art: writes one SVG picture of the game's artwork. The build runs it once per
// picture and renders the result with rsvg-convert.
//
//   pellani_art board <key> <width> large|small <out.svg>
//   pellani_art piece light|dark <look 1-4> <size> <out.svg>
//   pellani_art die up|down <image 1-2> <size> <out.svg>
//   pellani_art table <width> <height> <out.svg>
//   pellani_art icon <size> <out.svg>
#include "art.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Returns 2 so that main can pass it straight on as the exit status for a bad command line; a
// failed write gives 1 instead.
int usage() {
    fprintf(stderr, "usage: pellani_art board <key> <width> large|small <out.svg>\n"
                    "       pellani_art piece light|dark <look 1-4> <size> <out.svg>\n"
                    "       pellani_art die up|down <image 1-2> <size> <out.svg>\n"
                    "       pellani_art table <width> <height> <out.svg>\n"
                    "       pellani_art icon <size> <out.svg>\n");
    return 2;
}

// Accepts text only if strtod consumes all of it and the value lies in lo to hi, both ends
// included. On failure *out keeps its old value.
bool number(const char* text, double lo, double hi, double* out) {
    char* end = nullptr;
    double v = strtod(text, &end);
    // "12px" fails because end stops at the p, and empty text because end never moves. The range
    // test is negated so that NaN, which strtod can parse and which fails both comparisons, is
    // refused too.
    if (end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const char* what = argv[1];
    Svg svg;
    const char* out = nullptr;
    double a = 0, b = 0;
    if (strcmp(what, "board") == 0 && argc == 6) {
        bool small = strcmp(argv[4], "small") == 0;
        if (!number(argv[3], 16, 20000, &a) || (!small && strcmp(argv[4], "large") != 0))
            return usage();
        if (!art_board(svg, argv[2], a, small)) {
            fprintf(stderr, "pellani_art: no board named %s\n", argv[2]);
            return 2;
        }
        out = argv[5];
    } else if (strcmp(what, "piece") == 0 && argc == 6) {
        int side = strcmp(argv[2], "light") == 0 ? 0 : strcmp(argv[2], "dark") == 0 ? 1 : -1;
        if (side < 0 || !number(argv[3], 1, 4, &a) || !number(argv[4], 16, 8192, &b))
            return usage();
        // The look is 1-based on the command line but indexes four-entry tables from 0, so 4
        // becomes 3. art_piece does no range check of its own and relies on the tests above.
        art_piece(svg, side, (int)a - 1, b);
        out = argv[5];
    } else if (strcmp(what, "die") == 0 && argc == 6) {
        bool up = strcmp(argv[2], "up") == 0;
        if ((!up && strcmp(argv[2], "down") != 0) || !number(argv[3], 1, 2, &a) ||
            !number(argv[4], 16, 8192, &b))
            return usage();
        // Unlike the look, the image number stays 1-based, since art_die compares it with 2.
        art_die(svg, up, (int)a, b);
        out = argv[5];
    } else if (strcmp(what, "table") == 0 && argc == 5) {
        if (!number(argv[2], 16, 20000, &a) || !number(argv[3], 16, 20000, &b)) return usage();
        art_table(svg, a, b);
        out = argv[4];
    } else if (strcmp(what, "icon") == 0 && argc == 4) {
        if (!number(argv[2], 16, 4096, &a)) return usage();
        art_icon(svg, a);
        out = argv[3];
    } else {
        // A known picture name with the wrong number of arguments also ends here.
        return usage();
    }
    // Each branch that gets this far has set out, and nothing is saved before the drawing is
    // complete.
    if (!svg_save(svg, out)) {
        fprintf(stderr, "pellani_art: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
