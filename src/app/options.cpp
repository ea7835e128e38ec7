#include "app/options.h"

#include "app/app.h"
#include "i18n/i18n.h"
#include "screens/play/play.h"
#include "screens/screens.h"
#include "tutorial/tutorial.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct ScreenName {
    const char* name;
    int screen;
    int menu_open;
};

constexpr ScreenName SCREEN_NAMES[] = {
    {"title", SCREEN_TITLE, 0}, {"setup", SCREEN_SETUP, 0},       {"play", SCREEN_PLAY, 0},
    {"saves", SCREEN_SAVES, 0}, {"settings", SCREEN_SETTINGS, 0}, {"rules", SCREEN_RULES, 0},
    {"menu", SCREEN_PLAY, 1},   {"review", SCREEN_REVIEW, 0},
};

// Reads "%f,%f"; a coordinate that cannot be read keeps what it had.
void read_point(const char* text, float& x, float& y) {
    float a = 0.0f, b = 0.0f;
    const int n = std::sscanf(text, "%f,%f", &a, &b);
    if (n >= 1) x = a;
    if (n >= 2) y = b;
}

// A --players value of any other length is ignored as a whole: it neither sets the players
// nor starts a game.
bool two_players(const Options& options) {
    return options.players && std::strlen(options.players) == 2;
}

constexpr PlayerSetup DEMO_PLAYERS[2] = {
    {"Computer 1", 1, 2, 0},
    {"Computer 2", 1, 2, 0},
};

// A game asked for on the command line: started as a new game would be, its toast cleared,
// then set to the given position when there is one.
void prepare_game(App& app, const Options& options) {
    const bool position = options.rolls || options.light || options.dark;
    if (!position && !options.demo && !two_players(options)) return;
    if (options.demo) {
        app.setup_players[0] = DEMO_PLAYERS[0];
        app.setup_players[1] = DEMO_PLAYERS[1];
    }
    start_new_game(app);
    app.toast_since = 0;
    if (!position && options.first < 0) return;
    const int side = options.first >= 0 ? (options.first & 1) : app.table.game.turn;
    if (!game_setup(app.table.game, app.setup_variant, options.light ? options.light : "",
                    options.dark ? options.dark : "", side, options.rolls ? options.rolls : ""))
        SDL_Log("not a possible position");
    // Saves replay the moves from this position, and the autosave must match the board
    // from the start, so that "Continue" finds this game and not the one it replaced.
    note_start(app, app.table.game);
    resume_play(app);
    autosave_write(app);
}

constexpr const char* HELP_TEXT =
    // TRANSLATORS: keep the options' words (--saves, royal, title, ...) and the letters of
    // --players and --clicks as they are; the descriptions start in column 22.
    N_("Usage: pellani [--option value]...\n"
       "Options come in pairs, a word and its value; a later pair overrides an earlier one.\n"
       "  --saves FOLDER     settings and saves in FOLDER instead of the per-user folder\n"
       "  --variant KEY      rule set: royal, masters or twenty\n"
       "  --players XY       two characters, light then dark: c a computer, else a person\n"
       "  --demo 1           two computers play each other\n"
       "  --light SQUARES    light's pieces of a prepared position, as \"13 10\"\n"
       "  --dark SQUARES     dark's pieces of a prepared position\n"
       "  --rolls DIGITS     throws imposed on the prepared position, as \"21\"\n"
       "  --first N          side to move there: 0 light, 1 dark (lowest bit); else by lot\n"
       "  --screen NAME      title, setup, play, saves, settings, rules, menu, or review\n"
       "  --lesson N         open tutorial lesson N of the rule set\n"
       "  --shot FILE.png    hidden run: play the clicks, write the last frame as PNG\n"
       "  --clicks LIST      with --shot: t the Throw button, h the Hint button,\n"
       "                     0 a waiting piece, n square n,\n"
       "                     @X,Y a click at X,Y in canvas units of 1920x1080; keys: k Tab,\n"
       "                     kb Shift+Tab, ku kd kl kr the arrows, ke Return, ks Space, kx Esc\n"
       "  --wait MS          with --shot: live frames for MS before the clicks\n"
       "  --anim MS          with --shot: the clock's advance after the last click\n"
       "  --mouse X,Y        with --shot: the pointer, in canvas units of 1920x1080\n"
       "  --help, --version  print this or the version and stop (as the first argument)\n");

} // namespace

int print_info(int argc, char** argv) {
    if (argc < 2) return -1;
    if (std::strcmp(argv[1], "--help") == 0)
        std::fputs(tr(HELP_TEXT), stdout);
    else if (std::strcmp(argv[1], "--version") == 0)
        std::printf("Pellani %s\n", PELLANI_VERSION);
    else
        return -1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int leading_int(const char* text) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

int screen_from_name(const char* name, int* menu_open) {
    for (const ScreenName& s : SCREEN_NAMES) {
        if (std::strcmp(s.name, name) == 0) {
            if (menu_open) *menu_open = s.menu_open;
            return s.screen;
        }
    }
    return -1;
}

Options parse_options(int argc, char** argv) {
    Options o{};
    o.first = -1;
    o.anim_ms = -1;
    o.mouse_x = -1.0f;
    o.mouse_y = -1.0f;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* word = argv[i];
        const char* value = argv[i + 1];
        if (std::strcmp(word, "--shot") == 0)
            o.shot = value;
        else if (std::strcmp(word, "--screen") == 0)
            o.screen = value;
        else if (std::strcmp(word, "--saves") == 0)
            o.saves = value;
        else if (std::strcmp(word, "--rolls") == 0)
            o.rolls = value;
        else if (std::strcmp(word, "--light") == 0)
            o.light = value;
        else if (std::strcmp(word, "--dark") == 0)
            o.dark = value;
        else if (std::strcmp(word, "--first") == 0)
            o.first = leading_int(value);
        else if (std::strcmp(word, "--clicks") == 0)
            o.clicks = value;
        else if (std::strcmp(word, "--variant") == 0)
            o.variant = value;
        else if (std::strcmp(word, "--demo") == 0)
            o.demo = leading_int(value);
        else if (std::strcmp(word, "--lesson") == 0)
            o.lesson = leading_int(value);
        else if (std::strcmp(word, "--players") == 0)
            o.players = value;
        else if (std::strcmp(word, "--wait") == 0) {
            // A negative wait would never end; it means no wait.
            const int ms = leading_int(value);
            o.wait_ms = ms < 0 ? 0 : ms;
        } else if (std::strcmp(word, "--anim") == 0)
            o.anim_ms = leading_int(value);
        else if (std::strcmp(word, "--mouse") == 0) {
            o.mouse_x = -1.0f;
            o.mouse_y = -1.0f;
            read_point(value, o.mouse_x, o.mouse_y);
        }
    }
    return o;
}

void prepare_from_options(App& app, const Options& options) {
    if (options.variant) {
        const int v = variant_from_key(options.variant);
        if (v >= 0) app.setup_variant = v;
    }
    if (two_players(options)) {
        for (int side = 0; side < 2; ++side)
            app.setup_players[side].computer = options.players[side] == 'c' ? 1 : 0;
    }
    prepare_game(app, options);
    if (options.screen) {
        int menu = 0;
        const int s = screen_from_name(options.screen, &menu);
        if (s == SCREEN_PLAY && !app.table.game_on) {
            // The play screen shows a game: without one prepared, the unfinished autosave,
            // which a new game would overwrite, else a new one of the setup.
            if (!autosave_resumable(app) || !load_game(app, "autosave.json")) start_new_game(app);
            app.toast_since = 0;
        }
        if (s == SCREEN_REVIEW) {
            // The game prepared, else the autosave's, finished or not; a file that does not
            // read says so and the screen stays.
            if (app.table.game_on)
                review_open(app, app.table.game, app.table.start, app.table.players,
                            app.table.hints);
            else
                review_save(app, "autosave.json");
        } else if (s >= 0) {
            app.screen = s;
            app.play.menu_open = menu;
        }
    }
    // Lessons count from 1 here; tutorial_start limits the index to the lessons there are.
    if (options.lesson != 0)
        tutorial_start(app, app.setup_variant, options.lesson > 0 ? options.lesson - 1 : 0);
}
