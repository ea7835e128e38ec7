/*
 * Holds the lesson table and answers questions about it by rule set and slot, keeping no state
 * that changes. Setting up hands a slot's position and throws to the rules; from then on, progress
 * is read from the Game alone. The judge takes the number of moves played as its place in the
 * slot's list of from-squares, and combines that with what the last move did. So a Game must have
 * been set up from the same slot that it is later judged against. Texts are only marked for
 * translation here, and the caller passes them through tr.
 */
#include "tutorial/lessons.h"

#include <cstdlib>

#include "i18n/i18n.h"

namespace {

// Rows are indexed by the same number as VARIANTS, so their order must match it. Lessons fill a
// row from the front, and an empty slot ends it. Positions, throws and from-squares must agree: in
// royal's "Send a rival back" the throw 3 takes the piece on 6 to the rival on 9. Dark's numbers
// follow dark's own path: in masters the rival on 15 is caught by light going from 11 with a 2, on
// light's 13.
constexpr Lesson LESSONS[VARIANT_COUNT][LESSON_SLOTS] = {
    // royal
    {
        {N_("Throw and enter"),
         N_("Press Throw. Each of the four dice shows a white tip half of the time, and the white "
            "tips are counted: that is how far one piece must go. Your pieces wait below the "
            "board. Click one to bring it on."),
         N_("It came on at the lower left corner of the four squares that are yours alone, and "
            "went as far as you threw."),
         GOAL_FROM_SQUARE, "", "", "2", "0"},
        {N_("The path"),
         N_("Your pieces first run left along your own row, then right along the whole middle "
            "row, which both players share, and then turn back into your own row to leave the "
            "board. Throw, and move the piece on the board."),
         N_("Round the corner and into the middle row, where a rival can reach you."),
         GOAL_FROM_SQUARE, "3", "", "3", "3"},
        {N_("The rosette"),
         N_("The squares with a flower are rosettes. Whoever lands on one throws again. Throw, "
            "and see which of your two pieces can reach a rosette."),
         N_("A rosette! You would throw again now. In a real game, always look for one."),
         GOAL_ROSETTE, "2 5", "", "2", "2"},
        {N_("Send a rival back"),
         N_("In the middle row you may land on a rival's piece. It goes back to the start and has "
            "to come all the way round again. Throw, and land on the rival."),
         N_("Back to the start with it! The further a piece has come, the more it hurts."),
         GOAL_CAPTURE, "4 6", "9", "3", "6"},
        {N_("The safe square"),
         N_("The rosette in the middle row is the safest place on it: nobody may land on a piece "
            "there. Throw, and bring a piece to safety."),
         N_("There it is safe, it blocks the way, and you throw again. Three good things in one "
            "move."),
         GOAL_ROSETTE, "6 3", "5 7", "2", "6"},
        {N_("Bringing a piece home"),
         N_("A piece leaves the board only by an exact throw: from the last square it needs a 1, "
            "from the one before it a 2. Throw, and bring a piece home."),
         N_("Home and safe for good."), GOAL_BEAR_OFF, "13 10", "", "2", "13"},
        {N_("Winning"),
         N_("The first to bring all seven pieces home wins. Only one of yours is left. Throw and "
            "move until it is home."),
         N_("All seven are home, and you win!"), GOAL_WIN, "15 15 15 15 15 15 12", "9 10", "21",
         "12 14"},
    },
    // masters
    {
        {N_("Throw and enter"),
         N_("Press Throw, and the white tips on the dice are counted: that is how far one piece "
            "must go. Your pieces wait below the board. Click one to bring it on."),
         N_("It runs left along your own row first, as in the Royal Game."), GOAL_FROM_SQUARE, "",
         "", "3", "0"},
        {N_("Round the far end"),
         N_("Here your path does not stop at the end of the middle row. It dips into your own "
            "row, round the far edge, and then through your rival's corner. Throw, and move the "
            "piece that is furthest on."),
         N_("The rosettes come after every four squares, and each gives another throw."),
         GOAL_ROSETTE, "11 6", "", "1", "11"},
        {N_("Coming the other way"),
         N_("Your rival goes round the far end the other way, through your corner. Everything "
            "after your first four squares is shared. Throw, and catch the rival that is almost "
            "home."),
         N_("So near, and back to the start! Nothing is safe here except on a rosette."),
         GOAL_CAPTURE, "11 5", "15", "2", "11"},
        {N_("Hide on a rosette"),
         N_("A piece on a rosette cannot be sent back. Rivals are close behind you. Throw, and "
            "bring the piece in danger to a rosette."),
         N_("Safe, and you throw again."), GOAL_ROSETTE, "9 2", "7 8", "3", "9"},
        {N_("The last step"),
         N_("Your last square is the rosette in your rival's corner, and you must leave the board "
            "by an exact throw. Throw, and bring a piece home."),
         N_("Home at last, after sixteen squares."), GOAL_BEAR_OFF, "15 9", "", "2", "15"},
        {N_("Winning"),
         N_("The first to bring all seven pieces home wins. Throw and move until your last piece "
            "is home."),
         N_("All seven are home, and you win!"), GOAL_WIN, "17 17 17 17 17 17 14", "9", "21",
         "14 16"},
        {},
    },
    // twenty
    {
        {N_("Throw and enter"),
         N_("Press Throw, and the white tips on the dice are counted: that is how far one piece "
            "must go. Each player has five pieces here. Yours wait below the board. Click one to "
            "bring it on."),
         N_("The first four squares are yours alone. No rival can reach you there."),
         GOAL_FROM_SQUARE, "", "", "3", "0"},
        {N_("Rosettes"),
         N_("Every fourth square of your path is a rosette. Landing on one gives you another "
            "throw. Throw, and land on a rosette."),
         N_("You would throw again now. Try to go from rosette to rosette."), GOAL_ROSETTE, "3 6",
         "", "1", "3"},
        {N_("Send a rival back"),
         N_("The long middle row is shared. Land on a rival's piece there, and it goes back to "
            "the start. Throw, and catch the rival."),
         N_("All that way for nothing! On the long tail there is nowhere to hide but the "
            "rosettes."),
         GOAL_CAPTURE, "7 9", "11", "2", "9"},
        {N_("A safe place"),
         N_("Nobody may land on a piece that stands on a rosette. The rival behind you is in "
            "reach. Throw, and bring the piece in danger to a rosette."),
         N_("Safe, and you throw again."), GOAL_ROSETTE, "9 2", "7", "3", "9"},
        {N_("Bringing a piece home"),
         N_("A piece leaves at the end of the tail, by an exact throw: from the last square it "
            "needs a 1. Throw, and bring a piece home."),
         N_("One home, and four to go."), GOAL_BEAR_OFF, "14 10", "", "3", "14"},
        {N_("Winning"),
         N_("The first to bring all five pieces home wins. Throw and move until your last piece "
            "is home."),
         N_("All five are home, and you win!"), GOAL_WIN, "17 17 17 17 15", "9 12", "11", "15 16"},
        {},
    },
};

// A bad rule set has a count of 0, so this one test guards both subscripts of LESSONS.
bool slot_exists(int variant, int index) {
    return index >= 0 && index < lesson_count(variant);
}

// Whether the last move reached the goal; `expected` is the from-square listed for it.
bool goal_reached(const Game& game, int goal, int expected) {
    const Move& m = game.last_move;
    switch (goal) {
    case GOAL_FROM_SQUARE:
        // A lost turn (from -1) must not match "nothing listed" (-1).
        return expected >= 0 && m.from == expected;
    // This goal and those below ignore the listed from-square: whichever piece achieves the result
    // counts.
    case GOAL_CAPTURE:
        return m.captured > 0;
    case GOAL_ROSETTE:
        return m.again != 0;
    case GOAL_BEAR_OFF:
        // Home is a position past the last square: in royal's lesson the piece on 13 goes home
        // with a 2, to 15.
        return m.to > VARIANTS[game.variant].path_length;
    case GOAL_WIN:
        return game.winner == SIDE_LIGHT;
    // Reached with the goal -1, which lesson_judge passes for a slot that holds no lesson.
    default:
        return false;
    }
}

} // namespace

// Counts up to the first null title, so a lesson placed after an empty slot would never be found.
// The bound on n matters too: royal fills all its slots and has no empty one to stop at.
int lesson_count(int variant) {
    if (variant < 0 || variant >= VARIANT_COUNT) return 0;
    int n = 0;
    while (n < LESSON_SLOTS && LESSONS[variant][n].title) ++n;
    return n;
}

// An unused slot within range gives the same empty record as an index out of range. Its goal is
// then 0, which is also GOAL_FROM_SQUARE, so tell an empty lesson by its null title.
Lesson lesson_get(int variant, int index) {
    if (variant < 0 || variant >= VARIANT_COUNT || index < 0 || index >= LESSON_SLOTS) return {};
    return LESSONS[variant][index];
}

bool lesson_setup(Game& game, int variant, int index) {
    // Keeps the null strings of an empty slot away from game_setup, and leaves the game untouched.
    if (!slot_exists(variant, index)) return false;
    const Lesson& l = LESSONS[variant][index];
    return game_setup(game, variant, l.light, l.dark, SIDE_LIGHT, l.throws);
}

// Reads the list from its start on each call. With "12 14", n = 0 gives 12, n = 1 gives 14 and n =
// 2 gives -1. A listed 0 is a real answer, a waiting piece brought on, so callers must test for
// negative, not for zero.
int lesson_expected(int variant, int index, int n) {
    if (!slot_exists(variant, index) || n < 0) return -1;
    const char* p = LESSONS[variant][index].expected;
    for (int i = 0;; ++i) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // No number was left to read. This is the loop's only way out when n is past the end of
        // the list.
        if (end == p) return -1;
        if (i == n) return int(v);
        p = end;
    }
}

// After k moves the last one has index k - 1 in the list and the one still wanted has index k.
// Royal's "Winning" lists "12 14" with throws 2 and 1: after the first move 14 is still wanted and
// light is to throw again, so the answer is 0; after the second nothing is wanted and light has
// won, so it is 1.
int lesson_judge(const Game& game, int index) {
    const int k = game.moves_played;
    if (k == 0) return 0;
    const int variant = game.variant;
    const int next = lesson_expected(variant, index, k);
    const int goal = slot_exists(variant, index) ? LESSONS[variant][index].goal : -1;
    // Reaching the goal is not enough while a listed move remains. This test must come before the
    // next one, which would never report success.
    if (goal_reached(game, goal, lesson_expected(variant, index, k - 1)) && next < 0) return 1;
    if (game.turn == SIDE_LIGHT && game.winner < 0 && next >= 0) return 0;
    // Either the listed moves are used up without the goal, or the turn or the game has ended too
    // early. In royal's "The rosette", moving 5 to 7 instead of 2 to 4 ends here.
    return -1;
}
