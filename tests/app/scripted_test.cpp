// Scripted screenshot runs of the real program, end to end: a prepared position, the clicks,
// the clock; then what the picture shows, what the autosave holds and the exit code.

#include "app/shot.h"
#include "board/board.h"
#include "harness/catalogue.h"
#include "program.h"
#include "saves/saves.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The picture and the autosave one run left.
struct Shot {
    RunResult run;
    SDL_Surface* picture = nullptr;
    bool autosave_read = false;
    Game game{};
    StartPosition start{};
    std::vector<std::string> moves; // the autosave's "moves" as written

    ~Shot() { SDL_DestroySurface(picture); }

    // Mean of each channel over a square of side 2r around a canvas point.
    struct Mean {
        float r, g, b;
        float brightness() const { return (r + g + b) / 3; }
    };
    Mean mean(BoardPoint at, int radius = 8) const {
        Mean m{0, 0, 0};
        int n = 0;
        for (int y = int(at.y) - radius; y < int(at.y) + radius; ++y)
            for (int x = int(at.x) - radius; x < int(at.x) + radius; ++x) {
                const uint32_t p = pixel(picture, x, y);
                m.r += float(p & 0xFF);
                m.g += float(p >> 8 & 0xFF);
                m.b += float(p >> 16 & 0xFF);
                ++n;
            }
        return {m.r / float(n), m.g / float(n), m.b / float(n)};
    }
    // What stands at a piece's place, told by a few pixels just below its centre, where a
    // light piece is white, a dark one blue, an empty slot near black and a board cell cream.
    enum Look { EMPTY, LIGHT, DARK, OTHER };
    Look look_at(BoardPoint at) const {
        const Mean m = mean({at.x, at.y + 21}, 1);
        if (std::min({m.r, m.g, m.b}) > 190) return LIGHT;
        if (m.b > m.r + 60) return DARK;
        if (m.brightness() < 60) return EMPTY;
        return OTHER;
    }
    // Pixels (of every fourth row and column) unlike the other picture's.
    int differing(const Shot& other) const {
        int n = 0;
        for (int y = 0; y < 1080; y += 4)
            for (int x = 0; x < 1920; x += 4)
                n += pixel(picture, x, y) != pixel(other.picture, x, y);
        return n;
    }
    // Rows of the picture that differ in any pixel from the other picture's.
    int differing_rows(const Shot& other) const {
        if (picture->w != other.picture->w || picture->h != other.picture->h ||
            picture->format != other.picture->format)
            return picture->h;
        const size_t bytes = size_t(picture->w) * SDL_BYTESPERPIXEL(picture->format);
        int n = 0;
        for (int y = 0; y < picture->h; ++y) {
            const auto* a = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
            const auto* b =
                static_cast<const uint8_t*>(other.picture->pixels) + y * other.picture->pitch;
            n += std::memcmp(a, b, bytes) != 0;
        }
        return n;
    }
    // Pixels of a rectangle near a colour (each channel within 40).
    int near(int x0, int y0, int w, int h, Rgba colour) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const uint32_t p = pixel(picture, x, y);
                bool close = true;
                for (int shift = 0; shift < 24; shift += 8)
                    close = close &&
                            std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) < 40;
                n += close;
            }
        return n;
    }
};

void read_autosave(const std::string& path, Shot& shot) {
    PlayerSetup players[2];
    SaveSummary summary;
    shot.autosave_read = save_read(path.c_str(), shot.game, players, &summary, nullptr, 0);
    shot.start = summary.start;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    cJSON* root = cJSON_Parse(text.str().c_str());
    const cJSON* list = cJSON_GetObjectItem(root, "moves");
    for (const cJSON* m = list ? list->child : nullptr; m; m = m->next)
        shot.moves.push_back(cJSON_IsString(m) ? m->valuestring : "?");
    cJSON_Delete(root);
}

// One scripted run in a fresh data folder.
void scripted(const std::string& arguments, Shot& shot) {
    TempDir dir;
    const std::string saves = dir.str() + "/saves", png = dir.str() + "/out.png";
    std::filesystem::create_directories(saves);
    shot.run = run_pellani(dir, "--shot '" + png + "' --saves '" + saves + "' " + arguments);
    shot.picture = IMG_Load(png.c_str());
    read_autosave(saves + "/autosave.json", shot);
}

constexpr Rgba STUCK_TEXT = 0xFF78A0FF; // the status line of a lost turn
constexpr float BRIGHT = 150;           // a light piece; empty slots and dark pieces are far below
BoardPoint light_square(int square) {
    Game game{};
    game.turn = SIDE_LIGHT;
    return square_click_point(game, square);
}

struct ScriptCase {
    const char* name;
    const char* arguments;
    std::vector<std::string> moves; // the autosave's record
    int winner;
    std::function<void(const Shot&)> look; // what the picture must show
};

const ScriptCase SCRIPT_CASES[] = {
    {"a throw of 2 takes 13 home",
     "--light '13 10' --rolls 2 --first 0 --clicks 't 13'",
     {"2/13"},
     -1,
     [](const Shot& s) {
         EXPECT_EQ(s.look_at(tray_point(SIDE_LIGHT, true, 0)), Shot::LIGHT);
         EXPECT_EQ(s.look_at(tray_point(SIDE_LIGHT, true, 1)), Shot::EMPTY);
         EXPECT_EQ(s.look_at(light_square(10)), Shot::LIGHT); // the other piece stays
         EXPECT_EQ(s.look_at(light_square(13)), Shot::OTHER);
     }},
    // Tokens with no square (home is 15 in royal, and -1) are dropped; the list goes on.
    {"tokens without a square are skipped",
     "--light 13 --rolls 2 --first 0 --clicks 't 15 -1 13'",
     {"2/13"},
     -1,
     nullptr},
    {"a throw of 0 shows before it passes",
     "--rolls 0 --first 0 --clicks t --anim 1000",
     {},
     -1,
     [](const Shot& s) {
         EXPECT_EQ(s.game.roll, 0);
         EXPECT_GT(s.near(40, 990, 300, 45, STUCK_TEXT), 50) << "no \"Threw nothing\"";
     }},
    {"a throw of 0 passes",
     "--rolls 0 --first 0 --clicks t",
     {"0/-"},
     -1,
     [](const Shot& s) {
         EXPECT_EQ(s.game.turn, SIDE_DARK);
         EXPECT_EQ(s.near(40, 990, 300, 45, STUCK_TEXT), 0);
     }},
    {"a capture in flight",
     "--light 5 --dark 7 --rolls 2 --first 0 --clicks 't 5' --anim 540",
     {"2/5"},
     -1,
     [](const Shot& s) {
         EXPECT_EQ(s.game.squares[SIDE_DARK][0], 7);
         EXPECT_EQ(s.look_at(light_square(7)), Shot::LIGHT);
         EXPECT_EQ(s.look_at(tray_point(SIDE_DARK, false, 6)), Shot::EMPTY) << "landed early";
     }},
    {"a capture landed",
     "--light 5 --dark 7 --rolls 2 --first 0 --clicks 't 5'",
     {"2/5"},
     -1,
     [](const Shot& s) {
         EXPECT_EQ(s.look_at(tray_point(SIDE_DARK, false, 6)), Shot::DARK)
             << "the taken piece is not back in its row";
     }},
    {"the winning move",
     "--light '15 15 15 15 15 15 13' --rolls 2 --first 0 --clicks 't 13'",
     {"2/13"},
     SIDE_LIGHT,
     [](const Shot& s) {
         EXPECT_GT(s.near(546, 425, 400, 60, COLOUR_HIGHLIGHT), 500) << "no result panel";
     }},
    {"the winning move as it starts",
     "--light '15 15 15 15 15 15 13' --rolls 2 --first 0 --clicks 't 13' --anim 0",
     {"2/13"},
     SIDE_LIGHT,
     [](const Shot& s) { EXPECT_LT(s.near(546, 425, 400, 60, COLOUR_HIGHLIGHT), 50); }},
    {"the picture at the throw",
     "--light 13 --rolls 3 --first 0 --clicks t --anim 0",
     {},
     -1,
     [](const Shot& s) { EXPECT_EQ(s.game.roll, 3); }},
};

TEST(ScriptedRun, PositionsAndClicks) {
    for (const ScriptCase& c : SCRIPT_CASES) {
        SCOPED_TRACE(c.name);
        Shot shot;
        scripted(c.arguments, shot);
        ASSERT_EQ(shot.run.exit_code, 0) << shot.run.log;
        ASSERT_NE(shot.picture, nullptr);
        ASSERT_TRUE(shot.autosave_read) << "the autosave does not read back";
        EXPECT_EQ(shot.moves, c.moves);
        EXPECT_EQ(shot.game.winner, c.winner);
        const bool pieces = std::strstr(c.arguments, "--light") != nullptr;
        EXPECT_EQ(shot.start.set, pieces ? 1 : 0) << "the position is not recorded";
        if (c.look) c.look(shot);
    }
}

// The position fails at its second number: logged, and the run goes on with the piece it
// placed, which the autosave records as its start.
TEST(ScriptedRun, AnImpossiblePositionIsLoggedAndStillPictured) {
    Shot shot;
    scripted("--light '3 3' --rolls 2 --first 0", shot);
    EXPECT_EQ(shot.run.exit_code, 0);
    EXPECT_NE(shot.run.log.find("not a possible position"), std::string::npos) << shot.run.log;
    ASSERT_NE(shot.picture, nullptr);
    ASSERT_TRUE(shot.autosave_read);
    EXPECT_EQ(shot.game.squares[SIDE_LIGHT][3], 1);
    EXPECT_STREQ(shot.start.light, "3");
    EXPECT_EQ(shot.look_at(light_square(3)), Shot::LIGHT);
}

// The menu dims the whole screen under its panel; the board shows through, darker.
TEST(ScriptedRun, TheMenuScreenOpensThePlayScreenWithTheMenu) {
    Shot play, menu;
    scripted("--players hh --screen play", play);
    scripted("--players hh --screen menu", menu);
    ASSERT_EQ(play.run.exit_code, 0) << play.run.log;
    ASSERT_EQ(menu.run.exit_code, 0) << menu.run.log;
    ASSERT_TRUE(play.picture && menu.picture);
    const BoardPoint cell = light_square(5); // outside the menu's panel
    EXPECT_LT(menu.mean(cell).brightness(), 0.6f * play.mean(cell).brightness());
}

// A lesson opens the tutorial on its position; a lesson is never autosaved.
TEST(ScriptedRun, ALessonOpensTheTutorial) {
    Shot lesson, title;
    scripted("--lesson 1", lesson);
    scripted("--screen title", title);
    ASSERT_EQ(lesson.run.exit_code, 0) << lesson.run.log;
    ASSERT_TRUE(lesson.picture && title.picture);
    EXPECT_FALSE(lesson.autosave_read);
    EXPECT_GT(lesson.differing(title), 100000) << "the lesson looks like the title";
}

// A click at a canvas point presses and releases there, on any screen: the title's buttons
// lead where their screens by name open. A point off the canvas, or one missing a number,
// clicks nothing.
TEST(ScriptedRun, ClicksAtCanvasPoints) {
    const struct {
        const char* clicks;
        const char* looks_like; // the screen by name that shows the same picture
    } cases[] = {
        {"@1625,533", "settings"},             // "Settings"
        {"@1625,625", "rules"},                // "How to play"
        {"@1625,441 @960,1025", "title"},      // "Load game", then its "Back"
        {"@1625,533x @1625 @-4,533", "title"}, // malformed, half a point, off the canvas
        {"@1920,533 @1625,1080", "title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicks);
        Shot clicked, named;
        scripted(std::string("--screen title --clicks '") + c.clicks + "'", clicked);
        scripted(std::string("--screen ") + c.looks_like, named);
        ASSERT_EQ(clicked.run.exit_code, 0) << clicked.run.log;
        ASSERT_TRUE(clicked.picture && named.picture);
        EXPECT_EQ(clicked.differing(named), 0);
    }
}

// `h` presses Hint as a click on its button does, and the hint shows.
TEST(ScriptedRun, HPressesHint) {
    const std::string position = "--players hh --light '5 10' --dark 6 --rolls 3 --first 0 ";
    Shot by_letter, by_point, none;
    scripted(position + "--clicks 't h'", by_letter);
    scripted(position + "--clicks 't @1725,867'", by_point);
    scripted(position + "--clicks 't'", none);
    ASSERT_EQ(by_letter.run.exit_code, 0) << by_letter.run.log;
    ASSERT_TRUE(by_letter.picture && by_point.picture && none.picture);
    EXPECT_EQ(by_letter.differing(by_point), 0);
    EXPECT_GT(by_letter.differing(none), 1000) << "the hint's panel and rings";
}

// Keys in a click list press as the keyboard does: Tab rings the title's main action, the
// arrows walk on, Return presses and Escape backs out; an unknown key token presses nothing,
// and a ring alone changes the picture.
TEST(ScriptedRun, KeysInTheClickList) {
    const struct {
        const char* clicks;
        const char* looks_like;
        bool same;
    } cases[] = {
        {"k kd kd kd ke", "settings", true}, // New game, Tutorial, Load game, Settings
        {"k kd kd kd kd ke", "rules", true}, // How to play
        {"k kd kd ke kx", "title", true},    // Load game, then Escape
        {"kq kk ktab", "title", true},       // no such keys
        {"k", "title", false},               // the ring on New game
        {"k kb kr ke", "setup", true},       // Quit, then on over the wrap to New game
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicks);
        Shot keyed, named;
        scripted(std::string("--screen title --clicks '") + c.clicks + "'", keyed);
        scripted(std::string("--screen ") + c.looks_like, named);
        ASSERT_EQ(keyed.run.exit_code, 0) << keyed.run.log;
        ASSERT_TRUE(keyed.picture && named.picture);
        if (c.same)
            EXPECT_EQ(keyed.differing(named), 0);
        else
            EXPECT_GT(keyed.differing(named), 100);
    }
}

// The same command gives the same pixels and the same game: the run's clock starts from a
// fixed origin, not from the wall clock at start-up, and its random draws from a fixed seed.
// Each case shows something that moves with the clock or comes from a draw.
TEST(ScriptedRun, TheSameCommandGivesTheSamePixels) {
    const struct {
        const char* what;
        const char* arguments;
    } cases[] = {
        {"pulsing hint rings", "--players hh --light '5 10' --rolls 3 --first 0 --clicks t"},
        {"tumbling dice", "--players hh --light 5 --rolls 2 --first 0 --clicks t --anim 150"},
        {"a blinking caret", "--screen setup --clicks '@480,246'"},
        {"the lot and the dice of a new game", "--players hh --screen play --clicks t"},
        {"the computer's throw", "--light '13 10' --rolls 2 --first 0 --clicks 't 13'"},
        {"the coach's estimate", "--players hh --light '5 10' --rolls 3 --first 0 --clicks 't h'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shot first, second;
        scripted(c.arguments, first);
        scripted(c.arguments, second);
        ASSERT_EQ(first.run.exit_code, 0) << first.run.log;
        ASSERT_EQ(second.run.exit_code, 0) << second.run.log;
        ASSERT_TRUE(first.picture && second.picture);
        EXPECT_EQ(first.differing_rows(second), 0);
        EXPECT_EQ(first.autosave_read, second.autosave_read);
        EXPECT_EQ(first.game.seed, second.game.seed);
        EXPECT_EQ(first.moves, second.moves);
    }
}

// Every screen by name, and a negative wait that must not hang the run.
TEST(ScriptedRun, EveryScreenByName) {
    for (const char* screen : {"title", "setup", "play", "saves", "settings", "rules"}) {
        SCOPED_TRACE(screen);
        Shot shot;
        scripted(std::string("--screen ") + screen + " --wait -50", shot);
        EXPECT_EQ(shot.run.exit_code, 0) << shot.run.log;
        ASSERT_NE(shot.picture, nullptr);
        EXPECT_EQ(shot.picture->w, 1920);
        // Only the play screen needs a game, and makes one when none was prepared.
        EXPECT_EQ(shot.autosave_read, std::string(screen) == "play");
    }
}

// What a person at a terminal asks first: printed to standard output, exit 0, and no SDL
// (a video driver that does not exist would make any start-up fail).
TEST(CommandLine, HelpAndVersionPrintWithoutStartingSdl) {
    const struct {
        const char* word;
        std::vector<std::string> expected;
    } cases[] = {
        {"--version", {"Pellani 0.1.0\n"}},
        {"--help",
         {"--shot", "--screen", "--saves", "--rolls", "--light", "--dark", "--first", "--clicks",
          "--variant", "--demo", "--lesson", "--players", "--wait", "--anim", "--mouse"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        TempDir dir;
        const std::string out = dir.str() + "/out.txt", err = dir.str() + "/err.txt";
        const std::string command = "env -u DISPLAY SDL_VIDEODRIVER=no-such-video HOME='" +
                                    dir.str() + "' '" + PELLANI_BINARY + "' " + c.word + " >'" +
                                    out + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        if (std::string(c.word) == "--version") {
            EXPECT_EQ(text.str(), c.expected[0]);
        }
        for (const std::string& word : c.expected)
            EXPECT_NE(text.str().find(word), std::string::npos) << word;
        EXPECT_EQ(std::filesystem::file_size(err), 0u);
    }
}

// --help in the system's language: the program, copied into a folder of its own whose
// share/locale-like neighbour holds a German catalogue of its help, prints it in German
// under LANG=de_DE.UTF-8, and in English when LANGUAGE asks for English or there is none.
TEST(CommandLine, HelpSpeaksTheSystemsLanguage) {
    if (!msgfmt_available()) GTEST_SKIP() << "no msgfmt";
    TempDir dir;
    const std::filesystem::path bin = dir.path / "bin";
    std::filesystem::create_directories(bin / "assets" / "fonts");
    std::ofstream(bin / "assets" / "fonts" / "Nunito-Bold.ttf"); // marks the folder of assets
    std::filesystem::copy_file(PELLANI_BINARY, bin / "pellani");
    std::filesystem::permissions(bin / "pellani", std::filesystem::perms::owner_all);
    auto help = [&](const std::string& language) {
        const std::string out = dir.str() + "/out.txt";
        const std::string command = "env -u DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE " +
                                    language + " '" + (bin / "pellani").string() + "' --help >'" +
                                    out + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string english = help("LANG=de_DE.UTF-8");
    ASSERT_EQ(english.rfind("Usage: pellani", 0), 0u) << english;

    // As a .po writes a text: its quotes, backslashes and line ends escaped.
    auto quoted = [](const std::string& plain) {
        std::string out = "\"";
        for (char c : plain) {
            if (c == '\n')
                out += "\\n";
            else if (c == '"' || c == '\\')
                out += std::string("\\") + c;
            else
                out += c;
        }
        return out + "\"";
    };
    const std::string german = "Aufruf: pellani" + english.substr(14);
    ASSERT_TRUE(make_catalogue((dir.path / "locale").string(), "de",
                               po_header("nplurals=2; plural=(n != 1);") + "msgid " +
                                   quoted(english) + "\nmsgstr " + quoted(german) + "\n"));
    EXPECT_EQ(help("LANG=de_DE.UTF-8").rfind("Aufruf: pellani", 0), 0u);
    EXPECT_EQ(help("LANG=de_DE.UTF-8 LANGUAGE=en"), english);
    EXPECT_EQ(help("LANG=fr_FR.UTF-8"), english);
}

} // namespace
