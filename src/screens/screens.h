#pragma once
// The screens around the game: each is one frame function that draws the whole screen and
// reacts to the frame's input in the same call. A screen leaves by writing app.screen.
// The play screen lives in its own library (screens/play/play.h).

struct App;

void title_screen(App& app);    // the first screen: new game, continue, load, settings, quit
void setup_screen(App& app);    // players and rule set of the next game
void saves_screen(App& app);    // the saved games to load
void settings_screen(App& app); // the seven settings
void rules_screen(App& app);    // how to play
void tutorial_screen(App& app); // the lesson on the board

// ---- Shared with the play screen ----
void ensure_default_names(App& app); // default names follow who plays each side
