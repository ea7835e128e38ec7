// Formatting as the language writes numbers: in English byte for byte what snprintf writes,
// elsewhere the decimal comma in %f, %e and %g alone, and arguments by position wherever a
// translation puts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "harness/catalogue.h"
#include "harness/temp_dir.h"
#include "i18n/i18n.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... Args> std::string formatted(const char* format, Args... args) {
    char out[256];
    i18n_format(out, sizeof out, format, args...);
    return out;
}
template <typename... Args> std::string printed(const char* format, Args... args) {
    char out[256];
    std::snprintf(out, sizeof out, format, args...);
    return out;
}
#pragma GCC diagnostic pop

TEST(Formatting, EnglishIsWhatSnprintfWrites) {
    i18n_use(LANGUAGE_ENGLISH);
    EXPECT_EQ(formatted("%.1f %%", 12.345), printed("%.1f %%", 12.345));
    EXPECT_EQ(formatted("%+.1f%%", -0.04), printed("%+.1f%%", -0.04));
    EXPECT_EQ(formatted("%.*f %%", 2, 3.14159), printed("%.*f %%", 2, 3.14159));
    EXPECT_EQ(formatted("%6.1f|%-6d|%06.2f", 2.5, 42, 2.5),
              printed("%6.1f|%-6d|%06.2f", 2.5, 42, 2.5));
    EXPECT_EQ(formatted("%*d", 5, 3), printed("%*d", 5, 3));
    EXPECT_EQ(formatted("%s  vs  %s", "Ann", "Bo"), printed("%s  vs  %s", "Ann", "Bo"));
    EXPECT_EQ(formatted("%.40s won", "a name"), printed("%.40s won", "a name"));
    EXPECT_EQ(formatted("%04d-%02d-%02d %02d:%02d", 2026, 1, 5, 9, 7), "2026-01-05 09:07");
    EXPECT_EQ(formatted("%ld %lld %zu %x %c", 7L, 8LL, size_t(9), 255, 'q'),
              printed("%ld %lld %zu %x %c", 7L, 8LL, size_t(9), 255, 'q'));
    EXPECT_EQ(formatted("%e %g", 12345.678, 0.5), printed("%e %g", 12345.678, 0.5));
    EXPECT_EQ(formatted("100%% sure"), "100% sure");
    // The sums of many values, as the panels show them, agree at every rounding edge.
    for (int i = -2000; i <= 2000; ++i) {
        const double v = i * 0.0125;
        ASSERT_EQ(formatted("%.1f %%", v), printed("%.1f %%", v)) << v;
    }
}

TEST(Formatting, ArgumentsByPosition) {
    i18n_use(LANGUAGE_ENGLISH);
    EXPECT_EQ(formatted("%2$d threw %1$s", "Ann", 3), "3 threw Ann");
    EXPECT_EQ(formatted("%3$02d.%2$02d.%1$04d %4$02d:%5$02d", 2026, 12, 31, 14, 5),
              "31.12.2026 14:05");
    EXPECT_EQ(formatted("%2$.1f %% (%1$s)", "exact", 61.25), "61.2 % (exact)");
    EXPECT_EQ(formatted("%1$s and %1$s", "twice"), "twice and twice");
}

TEST(Formatting, CutsAsSnprintfDoesAndSaysTheLength) {
    i18n_use(LANGUAGE_ENGLISH);
    char small[8];
    EXPECT_EQ(i18n_format(small, sizeof small, "%s %d", "abcdef", 12345), 12);
    EXPECT_STREQ(small, "abcdef ");
    const std::string long_text(2000, 'x'); // longer than any one piece's buffer
    char big[4096];
    EXPECT_EQ(i18n_format(big, sizeof big, "<%s>", long_text.c_str()), 2002);
    EXPECT_EQ(std::string(big), "<" + long_text + ">");
    EXPECT_EQ(i18n_format(nullptr, 0, "%d", 123), 3);
}

// A cut that would split a letter of two, three or four bytes stops before it, as a drawn
// text must be whole UTF-8; a letter that fits, and a cut between letters, stay as they were.
TEST(Formatting, ACutNeverSplitsALetter) {
    i18n_use(LANGUAGE_ENGLISH);
    struct Case {
        const char* text;
        int size;
        const char* kept;
    };
    constexpr Case CASES[] = {
        {"Entr\u00e9e", 6, "Entr"},
        {"Entr\u00e9e", 7, "Entr\u00e9"},
        {"ab\u2192cd", 4, "ab"},
        {"ab\u2192cd", 5, "ab"},
        {"ab\u2192cd", 6, "ab\u2192"},
        {"a\U0001F3B2b", 5, "a"},
        {"a\U0001F3B2b", 6, "a\U0001F3B2"},
        {"abcdef", 4, "abc"},
        {"\u00e9", 2, ""},
    };
    for (const Case& c : CASES) {
        char out[16];
        EXPECT_EQ(i18n_format(out, c.size, "%s", c.text), int(std::strlen(c.text))) << c.text;
        EXPECT_STREQ(out, c.kept) << c.text << " in " << c.size;
    }
}

TEST(Formatting, TheLanguagesDecimalMarkInFractionsOnly) {
    if (!msgfmt_available()) GTEST_SKIP() << "no msgfmt";
    TempDir dir;
    ASSERT_TRUE(make_catalogue(dir.str(), "de", po_header("nplurals=2; plural=(n != 1);")));
    i18n_folders(dir.str().c_str(), "");
    ASSERT_EQ(i18n_use(LANGUAGE_GERMAN), LANGUAGE_GERMAN);
    EXPECT_EQ(formatted("%.1f %%", 12.345), "12,3 %");
    EXPECT_EQ(formatted("%s%.*f %%", "+", 2, 0.5), "+0,50 %");
    EXPECT_EQ(formatted("%2$.1f GB, %1$s", "v1.2", 3.25), "3,2 GB, v1.2"); // text keeps its dots
    EXPECT_EQ(formatted("%d.%d", 1, 2), "1.2");                            // whole numbers too
    i18n_folders("", "");
    i18n_use(LANGUAGE_ENGLISH);
    EXPECT_EQ(formatted("%.1f", 12.345), "12.3");
}

} // namespace
