#pragma once
// The tutorial screen: the lessons played on the real board, with their text and verdict,
// the rule-set tabs, the lesson list and "Show me".
//
// Entering the tutorial borrows the App's Game for the lessons and puts the game that was
// open aside; leaving (Main menu, Escape, or Play on the last lesson) brings it back as it
// was. Throws, moves, timings, the tray and the sounds are the play screen's own, so a
// lesson behaves like a real turn; with in_lesson set nothing is autosaved and no computer
// plays. Main thread only.

#include <cstdint>

#include "core/app.h"
#include "draw/shapes.h"
#include "tutorial/lessons.h"

// ---- The tutorial's state (module state, zeroed at start, kept for the run) ----------------

// The game open before the tutorial (its table: game, start, players) and whatever the play
// screen shows of it (pause, menu, result view, its time stamps, slide and sound flags), kept
// whole and given back whole. The time stamps come back as they were: the clock has moved on
// meanwhile, as on any other screen, so a slide or tumble is over and a wait has run out,
// while a pause or a menu holds.
struct PutAside {
    Table table;
    PlayState play;
};

struct Tutorial {
    int32_t lesson_variant;                         // rule set of the current lesson
    int32_t lesson_index;                           // its index within the rule set
    int32_t verdict;                                // 0 none yet, 1 done, -1 wrong
    uint64_t verdict_at;                            // now when the verdict was given
    uint64_t started_at;                            // now at set-up, or when Show me began
    bool demonstration;                             // Show me is playing the listed moves
    int32_t failures;                               // wrong verdicts since another lesson
    bool lessons_done[VARIANT_COUNT][LESSON_SLOTS]; // solved by the learner this run
    PutAside saved;                                 // the game open before the tutorial
};

// ---- The frame ------------------------------------------------------------------------------

void tutorial_screen(App& app); // the lesson on the board

// ---- Entering and changing lessons ----------------------------------------------------------

void tutorial_start(App& app, int variant, int index); // puts the open game aside (once) and
                                                       // opens lesson `index`, clamped to the
                                                       // rule set's lessons
void lesson_load(App& app, int variant, int index);    // sets the lesson up afresh, no verdict;
                                                       // every change of lesson and every retry

// ---- Drawing --------------------------------------------------------------------------------

float draw_wrapped(App& app, float y, float scale, Rgba colour,
                   const char* text); // word-wrapped from x 58 within 1444; y below it

// ---- Inspection ------------------------------------------------------------------------------

Tutorial& tutorial_state(); // the module's record; tests read it and may reset it
