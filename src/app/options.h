#pragma once
// The command line: option pairs ("--word value"), read once before SDL starts.
//
// Arguments pair up from the first: a last argument without a partner is ignored, and so
// is a pair whose word is unknown (its value goes with it). A later pair overrides an
// earlier one of the same word. Texts point into argv, which outlives the run.

struct App;

struct Options {
    const char* shot;    // PNG path: a screenshot run; null for an interactive run
    const char* screen;  // screen name to start on, or null
    const char* saves;   // data folder instead of the per-user one, or null
    const char* rolls;   // imposed throws of a prepared position, or null
    const char* light;   // light's pieces of a prepared position, or null
    const char* dark;    // dark's pieces of a prepared position, or null
    int first;           // side to move of the prepared position (lowest bit); -1 by lot
    const char* clicks;  // screenshot run: clicks to play, or null
    const char* variant; // rule-set key, or null
    int demo;            // non-zero: two computer players
    int lesson;          // non-zero: open tutorial lesson n (from 1)
    const char* players; // two characters, "c" for a computer side, or null
    int wait_ms;         // screenshot run: live frames before the clicks, 0 or more
    int anim_ms;         // screenshot run: clock advance after the last click; -1 default
    float mouse_x;       // screenshot run: pointer for the wait and the picture; -1 default
    float mouse_y;
};

int print_info(int argc, char** argv);        // "--help" or "--version" as the first argument:
                                              // printed to stdout, the exit code; else -1
Options parse_options(int argc, char** argv); // never fails; bad numbers read as 0
int leading_int(const char* text);            // leading decimal number, 0 if none, clamped
int screen_from_name(const char* name, int* menu_open);      // Screen, or -1 for an unknown name
void prepare_from_options(App& app, const Options& options); // rule set, players, game,
                                                             // --screen, --lesson
