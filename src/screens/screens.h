#pragma once
// The screens around the game: each is one frame function that draws the whole screen and
// reacts to the frame's input in the same call. A screen leaves by writing app.screen.
// The play screen lives in its own library (screens/play/play.h).
//
// Module state: the title remembers whether the autosave can be resumed, and the load screen
// keeps its list of saved games, rebuilt on entry and after a deletion. The setup choices
// and the review's game live in the App. Main thread only.

#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_rect.h>

#include "coach/coach.h"
#include "core/setup.h"
#include "draw/shapes.h"
#include "rules/players.h"

struct App;

void title_screen(App& app);    // the first screen: new game, continue, load, settings, quit
void setup_screen(App& app);    // players and rule set of the next game
void saves_screen(App& app);    // the saved games to load
void settings_screen(App& app); // the seven settings a player sets on screen, and perfect play
void rules_screen(App& app);    // how to play
void review_screen(App& app);   // a game's review: the chart, the turns, the summary, the board

// ---- The review (opened with review_open of core/app.h) ----
bool review_save(App& app, const char* file_name); // the review of a data-folder save; false: a
                                                   // "Could not review" toast, nothing opened
void review_leave(App& app); // cancels and joins its computation, back where it came from

// Where the chart puts a turn, for the tests that read its marks: turn i of n at
// x = x + w * (i + 1) / n (the start at x), light's chance c at y = y + h * (1 - c).
inline constexpr SDL_FRect REVIEW_PLOT = {130, 200, 1000, 280};
// The list of turns: the row of turn i (not scrolled) at y = top + height * i.
constexpr float REVIEW_LIST_X = 1190, REVIEW_LIST_W = 690;
constexpr float REVIEW_LIST_TOP = 520, REVIEW_LIST_BOTTOM = 950, REVIEW_ROW_H = 32;
// A move's mark and its name in the list, by MoveClass: Best, Good, Inaccuracy, Mistake, Blunder.
inline constexpr Rgba REVIEW_CLASS_COLOURS[CLASS_COUNT] = {
    0xFF7AD86C, 0xFFE8C88C, 0xFF6EE6F0, 0xFF3C96F5, 0xFF4646E8,
};

// ---- Perfect play on the setup and settings screens ----
int setup_levels_offered(const App& app); // levels the setup offers for its rule set: Perfect
                                          // only where that table is ready
void perfect_play_line(App& app, int variant, char* out,
                       int size); // the settings' state line of a rule set's table
const char* perfect_play_button(App& app, int variant,
                                bool* enabled); // its button's label; null for none

// ---- The hint line of the setup and settings screens ----
// The keys that move, change, choose and go back, or while a pad is in use (Input.pad_used)
// its buttons, by the labels SDL knows for it ("A: choose", "Cross: choose"), else A and B.
void hint_line(const App& app, int screen, char* out, int size); // the line of that screen
void draw_hint_line(App& app, float cx, float y);                // the screen's, centred on cx
const char* pad_button_name(SDL_JoystickID pad, int button);     // its label: "A", "Cross", ...

// ---- Typing a name (the setup choices themselves are core/setup.h) ----
void name_append(char* name, const char* text); // whole UTF-8 characters while they fit 24 bytes
void name_backspace(char* name);                // drops the last UTF-8 character, if any

// ---- The load screen's list ----
constexpr int SAVE_LIST_MAX = 500;

struct SaveEntry {
    char file_name[64]; // within the data folder
    char saved[32];     // the file's "saved" text
    int moves;
    int variant;
    PlayerSetup players[2];
    int winner; // -1 while the game goes on
};

struct SaveList {
    bool rescan; // rebuild before the next drawing
    int count;
    SaveEntry entries[SAVE_LIST_MAX]; // newest first
    char pending_delete[64];          // the entry asking "Delete?", empty for none
    float scroll;                     // canvas units, 0 or more
};

const SaveList& save_list(); // as last built or drawn

// ---- Inspection, for tests only ----
int title_autosave_answer();   // -1 not looked at yet, 1 resumable, 0 not
void title_forget_autosave();  // back to -1, as at start-up
void save_list_reset();        // empty, to be rebuilt, not scrolled, as at start-up
void settings_section_reset(); // the settings open on the game's section, as at start-up
