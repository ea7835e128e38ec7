#pragma once
// The setup choices of the next game (in the App): reset at start-up, and the names given out
// by default, which follow who plays each side until a person types one of their own.

#include "rules/players.h"

struct App;

void setup_defaults(App& app);          // "Player 1" against the Medium "Computer", royal
void ensure_default_names(App& app);    // default names follow who plays each side
bool is_default_name(const char* name); // empty, or a name given out, in any language
