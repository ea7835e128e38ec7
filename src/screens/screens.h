#pragma once
// The screens around the game: each is one frame function that draws the whole screen and
// reacts to the frame's input in the same call. A screen leaves by writing app.screen.
// The play screen lives in its own library (screens/play/play.h).
//
// Module state: the title remembers whether the autosave can be resumed, and the load screen
// keeps its list of saved games, rebuilt on entry and after a deletion. The setup choices
// live in the App. Main thread only.

#include "core/setup.h"
#include "rules/players.h"

struct App;

void title_screen(App& app);    // the first screen: new game, continue, load, settings, quit
void setup_screen(App& app);    // players and rule set of the next game
void saves_screen(App& app);    // the saved games to load
void settings_screen(App& app); // the seven settings a player sets on screen, and perfect play
void rules_screen(App& app);    // how to play

// ---- Perfect play on the setup and settings screens ----
int setup_levels_offered(const App& app); // levels the setup offers for its rule set: Perfect
                                          // only where that table is ready
void perfect_play_line(App& app, int variant, char* out,
                       int size); // the settings' state line of a rule set's table
const char* perfect_play_button(App& app, int variant,
                                bool* enabled); // its button's label; null for none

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
