#pragma once
// The tutorial's lessons: for each rule set a few prepared positions, each with fixed
// throws, a text that asks for one thing, the moves that do it and a text of praise.
//
// The table is constant; the operations set a Game up for a lesson, say which from-square
// the lesson wants next, and judge the moves made so far. The learner always plays light,
// and every lesson ends, well or badly, as soon as the turn would pass to dark. Needs only
// the rules, so the whole table can be checked without a window.

#include "rules/rules.h"

// ---- The table ------------------------------------------------------------------------------

enum LessonGoal : int {
    GOAL_FROM_SQUARE = 0, // the last move left the expected from-square of that move
    GOAL_CAPTURE = 1,     // the last move sent a rival piece back
    GOAL_ROSETTE = 2,     // the last move ended on a rosette
    GOAL_BEAR_OFF = 3,    // the last move took a piece home
    GOAL_WIN = 4,         // light has won
};

struct Lesson {
    const char* title;       // list entry and heading; null in a slot without a lesson
    const char* instruction; // what to do, shown until a verdict
    const char* success;     // shown when the lesson is done
    int goal;                // a LessonGoal: what the decisive move must achieve
    const char* light;       // light's pieces, position text ("" none on the board)
    const char* dark;        // dark's pieces in dark's own numbering
    const char* throws;      // throws imposed on the first moves, one digit each
    const char* expected;    // from-squares of the solving moves, in order ("12 14")
};

constexpr int LESSON_SLOTS = 7; // slots per rule set

// ---- Operations -----------------------------------------------------------------------------

int lesson_count(int variant);             // lessons of the rule set, 0..7; 0 for a bad one
Lesson lesson_get(int variant, int index); // the slot; an empty one (null texts) out of range
bool lesson_setup(Game& game, int variant,
                  int index); // the lesson's position, light to move; false when
                              // the slot is empty or its position is impossible
int lesson_expected(int variant, int index,
                    int n);                    // from-square of the lesson's move n (from 0), or
                                               // -1 when fewer are listed
int lesson_judge(const Game& game, int index); // the game's rule set: 0 no verdict yet, 1 done,
                                               // -1 the moves made do not solve it
