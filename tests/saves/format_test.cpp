// Move strings and level names: the small pieces of the save format.
#include <gtest/gtest.h>

#include <cstring>

#include "saves/saves.h"

namespace {

// The roll and from columns count only in rows with ok set. Refused rows carry 0, 0 as filler,
// because the loop then expects both outputs to keep their starting value.
struct ParseCase {
    const char* text;
    bool ok;
    int roll;
    int from;
};

TEST(MoveParse, AcceptsTheWrittenFormsAndRejectsTheRest) {
    const ParseCase cases[] = {
        {"3/0", true, 3, 0},
        {"4/16", true, 4, 16},
        {"0/-", true, 0, 255},
        {"2/-", true, 2, 255},   // a lost turn with a throw that allowed nothing
        {"1/7junk", true, 1, 7}, // text after the square is ignored
        {" 2/ 5", true, 2, 5},   // white space before a number, as "%d" reads it
        {"+2/+5", true, 2, 5},
        {"0003/00", true, 3, 0},
        {"5/0", false, 0, 0},
        {"-1/0", false, 0, 0},
        {"3/17", false, 0, 0},
        {"3/-1", false, 0, 0},
        {"3/-x", false, 0, 0},
        {"3/--", false, 0, 0},
        {"3/- ", false, 0, 0},
        {"3", false, 0, 0},
        {"3/", false, 0, 0},
        {"/3", false, 0, 0},
        {"3 /0", false, 0, 0},
        {"3-0", false, 0, 0},
        {"", false, 0, 0},
        {"x/0", false, 0, 0},
        // Digits that overflow an int must not wrap round into range (2^32 + 3, 2^32).
        {"4294967299/0", false, 0, 0},
        {"3/4294967296", false, 0, 0},
        {"3/4294967312", false, 0, 0},
        {"99999999999999999999999/1", false, 0, 0},
        {"-4294967296/1", false, 0, 0},
    };
    for (const ParseCase& c : cases) {
        // No accepted row expects -7, so a parse that stores one number and then refuses the text
        // is caught, and so is an accepted parse that leaves an output unset.
        int roll = -7, from = -7;
        EXPECT_EQ(move_parse(c.text, &roll, &from), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(roll, c.roll) << c.text;
            EXPECT_EQ(from, c.from) << c.text;
        } else {
            EXPECT_EQ(roll, -7) << "outputs touched by a refused parse: " << c.text;
            EXPECT_EQ(from, -7) << c.text;
        }
    }
    int roll, from;
    EXPECT_FALSE(move_parse(nullptr, &roll, &from));
}

TEST(MoveText, WritesEveryMoveSoThatItParsesBack) {
    char out[8];
    move_text(3, 0, out);
    EXPECT_STREQ(out, "3/0");
    move_text(0, 255, out);
    EXPECT_STREQ(out, "0/-");
    move_text(2, 255, out);
    EXPECT_STREQ(out, "2/-");
    move_text(4, 16, out);
    EXPECT_STREQ(out, "4/16");
    for (int roll = 0; roll <= 4; roll++) {
        for (int from = 0; from <= 17; from++) {
            // Index 17 stands in for the lost turn, which is passed as 255 and written "-". Each
            // throw from 0 to 4 is thus tried with squares 0 to 16 and the lost turn, 5 * 18 = 90
            // texts.
            int f = from == 17 ? 255 : from;
            move_text(roll, f, out);
            int r2 = -1, f2 = -1;
            ASSERT_TRUE(move_parse(out, &r2, &f2)) << out;
            EXPECT_EQ(r2, roll);
            EXPECT_EQ(f2, f);
        }
    }
    // A damaged record entry still gives a terminated string within the buffer.
    char guarded[9];
    // The guard byte sits just past the eight bytes move_text may fill. In full, "-2147483647/254"
    // has 15 characters, so the text has to be cut, and a length below 8 shows that the terminator
    // landed before the guard.
    guarded[8] = 'Z';
    move_text(-2147483647, 254, guarded);
    EXPECT_EQ(guarded[8], 'Z');
    EXPECT_LT(strlen(guarded), 8u);
}

TEST(LevelFromName, MatchesNamesInAnyCaseAndNothingElse) {
    const struct {
        const char* text;
        int level;
    } cases[] = {
        {"Easy", 0},    {"Medium", 1},  {"Hard", 2},     {"Expert", 3}, {"hard", 2},
        {"HARD", 2},    {"hArD", 2},    {"eXPERT", 3},   {"MEDIUM", 1}, {"Hard ", -1},
        {" Hard", -1},  {"Har", -1},    {"Hardest", -1}, {"", -1},      {"Grandmaster", -1},
        {"Perfect", 4}, {"PERFECT", 4}, {"Perfec", -1},
    };
    // A name must match over its whole length: "Har", "Hardest" and "Hard " with its trailing
    // space all expect -1, while case makes no difference.
    for (const auto& c : cases) EXPECT_EQ(level_from_name(c.text), c.level) << '"' << c.text << '"';
    EXPECT_EQ(level_from_name(nullptr), -1);
}

} // namespace
