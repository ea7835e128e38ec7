// The lookup of texts in msgfmt's catalogues: texts, contexts and plural forms by each
// language's own rule, English for whatever a catalogue lacks or cannot give, and the language
// the environment asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "harness/catalogue.h"
#include "harness/temp_dir.h"
#include "i18n/i18n.h"

namespace {

const std::string GERMAN = po_header("nplurals=2; plural=(n != 1);") + R"(
msgid "Quit"
msgstr "Beenden"

msgctxt "button"
msgid "Throw"
msgstr "Werfen"

msgctxt "heading"
msgid "Throw"
msgstr "Wurf"

msgid "Untranslated"
msgstr ""

#, fuzzy
msgid "Unsure"
msgstr "Unsicher"

msgid "All %d piece home"
msgid_plural "All %d pieces home"
msgstr[0] "%d Stein im Ziel"
msgstr[1] "Alle %d Steine im Ziel"

msgid "%s threw %d"
msgstr "%2$d geworfen von %1$s"
)";

// French: one form for 0 and 1. A rule of three forms, as the Slavic languages have, shows
// that the header's expression is read, not assumed; it is compiled into Italian's folder.
const std::string FRENCH = po_header("nplurals=2; plural=(n > 1);") + R"(
msgid "All %d piece home"
msgid_plural "All %d pieces home"
msgstr[0] "%d pion arrivé"
msgstr[1] "%d pions arrivés"
)";
const std::string THREE_FORMS =
    po_header("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) "
              "? 1 : 2);") +
    R"(
msgid "All %d piece home"
msgid_plural "All %d pieces home"
msgstr[0] "one %d"
msgstr[1] "few %d"
msgstr[2] "many %d"
)";

class Lookup : public testing::Test {
  protected:
    TempDir dir;
    void SetUp() override {
        if (!msgfmt_available()) GTEST_SKIP() << "no msgfmt";
        ASSERT_TRUE(make_catalogue(dir.str(), "de", GERMAN));
        ASSERT_TRUE(make_catalogue(dir.str(), "fr", FRENCH));
        ASSERT_TRUE(make_catalogue(dir.str(), "it", THREE_FORMS));
        i18n_folders(dir.str().c_str(), "");
    }
    void TearDown() override {
        i18n_folders("", "");
        i18n_use(LANGUAGE_ENGLISH);
    }
};

TEST_F(Lookup, TextsAndContextsInTheLanguageAndEnglishForTheRest) {
    ASSERT_EQ(i18n_use(LANGUAGE_GERMAN), LANGUAGE_GERMAN);
    struct Case {
        const char* context; // null: none
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {nullptr, "Quit", "Beenden"},
        {"button", "Throw", "Werfen"},
        {"heading", "Throw", "Wurf"},
        {nullptr, "Throw", "Throw"}, // a context of its own is another message
        {"chart", "Throw", "Throw"}, // and so is a context the catalogue lacks
        {nullptr, "Untranslated", "Untranslated"},
        {nullptr, "Unsure", "Unsure"}, // msgfmt leaves out what is fuzzy
        {nullptr, "Not in it", "Not in it"},
        {nullptr, "", ""}, // never the catalogue's header
        {nullptr, "Quit ", "Quit "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(c.context ? trc(c.context, c.text) : tr(c.text), c.shown);
    }
    const char* table[] = {"Quit", "Not in it"};
    const char* shown[2];
    tr_each(table, 2, shown);
    EXPECT_STREQ(shown[0], "Beenden");
    EXPECT_STREQ(shown[1], "Not in it");

    // English is the source: the same texts, whatever is in the folder.
    ASSERT_EQ(i18n_use(LANGUAGE_ENGLISH), LANGUAGE_ENGLISH);
    EXPECT_STREQ(tr("Quit"), "Quit");
    EXPECT_STREQ(trc("button", "Throw"), "Throw");
}

TEST_F(Lookup, PluralFormsByEachLanguagesRule) {
    struct Case {
        int language;
        long n;
        const char* shown;
    };
    const Case cases[] = {
        {LANGUAGE_ENGLISH, 0, "All %d pieces home"},
        {LANGUAGE_ENGLISH, 1, "All %d piece home"},
        {LANGUAGE_ENGLISH, 2, "All %d pieces home"},
        {LANGUAGE_GERMAN, 0, "Alle %d Steine im Ziel"},
        {LANGUAGE_GERMAN, 1, "%d Stein im Ziel"},
        {LANGUAGE_GERMAN, 7, "Alle %d Steine im Ziel"},
        {LANGUAGE_FRENCH, 0, "%d pion arrivé"},
        {LANGUAGE_FRENCH, 1, "%d pion arrivé"},
        {LANGUAGE_FRENCH, 2, "%d pions arrivés"},
        {LANGUAGE_ITALIAN, 1, "one %d"},
        {LANGUAGE_ITALIAN, 3, "few %d"},
        {LANGUAGE_ITALIAN, 5, "many %d"},
        {LANGUAGE_ITALIAN, 12, "many %d"},
        {LANGUAGE_ITALIAN, 22, "few %d"},
        {LANGUAGE_ITALIAN, 0, "many %d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(LANGUAGES[c.language].code) + " " + std::to_string(c.n));
        ASSERT_EQ(i18n_use(c.language), c.language);
        EXPECT_STREQ(trn("All %d piece home", "All %d pieces home", c.n), c.shown);
    }
}

TEST_F(Lookup, ALanguageWithoutItsCatalogueShowsEnglish) {
    EXPECT_EQ(i18n_use(LANGUAGE_SPANISH), LANGUAGE_ENGLISH);
    EXPECT_EQ(i18n_shown(), LANGUAGE_ENGLISH);
    EXPECT_STREQ(tr("Quit"), "Quit");
    EXPECT_EQ(i18n_decimal_mark(), '.');
    EXPECT_EQ(i18n_use(LANGUAGE_GERMAN), LANGUAGE_GERMAN);
    EXPECT_EQ(i18n_decimal_mark(), ',');
    EXPECT_EQ(i18n_use(99), i18n_system_language()); // out of range: the system's
}

TEST_F(Lookup, TextsStayValidAfterTheLanguageChanges) {
    ASSERT_EQ(i18n_use(LANGUAGE_GERMAN), LANGUAGE_GERMAN);
    const char* quit = tr("Quit");
    i18n_use(LANGUAGE_FRENCH);
    i18n_use(LANGUAGE_ENGLISH);
    i18n_use(LANGUAGE_GERMAN);
    EXPECT_STREQ(quit, "Beenden");
    EXPECT_EQ(tr("Quit"), quit); // read once, kept
}

// Files that are not catalogues, or cut or lying about their tables, give English.
TEST_F(Lookup, ABrokenCatalogueGivesEnglish) {
    const std::string good = dir.file("de/LC_MESSAGES/pellani.mo");
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 28u);
    auto with_word = [&](size_t at, uint32_t w) {
        std::string b = bytes;
        std::memcpy(b.data() + at, &w, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"the header cut", bytes.substr(0, 20)},
        {"the texts cut", bytes.substr(0, bytes.size() - 10)},
        {"not a catalogue", std::string(bytes.size(), 'x')},
        {"an unknown major revision", with_word(4, 0x00010000)},
        {"more entries than the file holds", with_word(8, 0x7FFFFFFF)},
        {"the originals' table past the end", with_word(12, 0xFFFFFFF0)},
        {"the translations' table past the end", with_word(16, uint32_t(bytes.size()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(good, std::ios::binary | std::ios::trunc) << c.bytes;
        i18n_folders(dir.str().c_str(), "");
        EXPECT_EQ(i18n_use(LANGUAGE_GERMAN), LANGUAGE_ENGLISH);
        EXPECT_STREQ(tr("Quit"), "Quit");
    }
}

TEST_F(Lookup, TheSecondFolderServesWhatTheFirstLacks) {
    TempDir other;
    ASSERT_TRUE(make_catalogue(other.str(), "es",
                               po_header("nplurals=2; plural=(n != 1);") +
                                   "msgid \"Quit\"\nmsgstr \"Salir\"\n"));
    i18n_folders(dir.str().c_str(), other.str().c_str());
    EXPECT_EQ(i18n_use(LANGUAGE_SPANISH), LANGUAGE_SPANISH);
    EXPECT_STREQ(tr("Quit"), "Salir");
    EXPECT_EQ(i18n_use(LANGUAGE_GERMAN), LANGUAGE_GERMAN); // the first folder's
    EXPECT_STREQ(tr("Quit"), "Beenden");
}

// The variables as gettext reads them: LANGUAGE's list (not in the C locale), else the locale
// of LC_ALL, LC_MESSAGES or LANG, the first set; a language without a catalogue is passed by.
TEST(SystemLanguage, TheEnvironmentAsGettextReadsIt) {
    const unsigned all = 0x7Eu;
    const unsigned no_french = all & ~(1u << LANGUAGE_FRENCH);
    struct Case {
        const char *language, *lc_all, *lc_messages, *lang;
        unsigned available;
        int picked;
    };
    const Case cases[] = {
        {"", "", "", "de_DE.UTF-8", all, LANGUAGE_GERMAN},
        {nullptr, nullptr, nullptr, "fr_CA", all, LANGUAGE_FRENCH},
        {"", "", "", "pt_BR.UTF-8", all, LANGUAGE_PORTUGUESE},
        {"", "", "", "es_ES@euro", all, LANGUAGE_SPANISH},
        {"", "", "", "it", all, LANGUAGE_ITALIAN},
        {"", "", "", "pt_PT.UTF-8", all, LANGUAGE_ENGLISH}, // Brazil's is no other's
        {"", "", "", "ja_JP.UTF-8", all, LANGUAGE_ENGLISH},
        {"", "", "", "en_GB.UTF-8", all, LANGUAGE_ENGLISH},
        {"", "", "", "", all, LANGUAGE_ENGLISH},
        {nullptr, nullptr, nullptr, nullptr, all, LANGUAGE_ENGLISH},
        {"", "", "", "C.UTF-8", all, LANGUAGE_ENGLISH},
        {"de", "C", "", "fr_FR", all, LANGUAGE_ENGLISH}, // the C locale translates nothing
        {"", "", "it_IT", "de_DE", all, LANGUAGE_ITALIAN},
        {"", "es_ES", "it_IT", "de_DE", all, LANGUAGE_SPANISH},
        {"fr:de", "", "", "it_IT", all, LANGUAGE_FRENCH},
        {"fr:de", "", "", "it_IT", no_french, LANGUAGE_GERMAN},
        {"ja:fr", "", "", "it_IT", no_french, LANGUAGE_ENGLISH},
        {"en:de", "", "", "de_DE", all, LANGUAGE_ENGLISH},
        {"", "", "", "de_DE", 0, LANGUAGE_ENGLISH}, // no catalogue at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " +
                     (c.lc_all ? c.lc_all : "-") + " " + (c.lc_messages ? c.lc_messages : "-") +
                     " " + (c.lang ? c.lang : "-"));
        EXPECT_EQ(i18n_pick_language(c.language, c.lc_all, c.lc_messages, c.lang, c.available),
                  c.picked);
    }
}

// The variables as they were, again when the test ends.
struct KeptEnvironment {
    static constexpr const char* NAMES[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::string values[4];
    bool set[4] = {};
    KeptEnvironment() {
        for (int i = 0; i < 4; ++i)
            if (const char* v = std::getenv(NAMES[i])) {
                values[i] = v;
                set[i] = true;
            }
    }
    ~KeptEnvironment() {
        for (int i = 0; i < 4; ++i) {
            if (set[i])
                setenv(NAMES[i], values[i].c_str(), 1);
            else
                unsetenv(NAMES[i]);
        }
    }
};

TEST_F(Lookup, LangOfGermanWithNoSettingGivesGerman) {
    const KeptEnvironment kept;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(i18n_system_language(), LANGUAGE_GERMAN);
    EXPECT_EQ(i18n_use(LANGUAGE_SYSTEM), LANGUAGE_GERMAN);
    EXPECT_STREQ(tr("Quit"), "Beenden");
    setenv("LANG", "xx_YY.UTF-8", 1); // a language nobody has
    EXPECT_EQ(i18n_use(LANGUAGE_SYSTEM), LANGUAGE_ENGLISH);
    EXPECT_STREQ(tr("Quit"), "Quit");
}

} // namespace
