// A whole game for the coach's benchmarks to review: the same game on every run, so that a
// review's time can be compared from one build to the next.
#pragma once

#include <memory>

#include "rules/rules.h"

std::unique_ptr<Game> whole_game(int variant); // two Medium players from a fixed seed, to its
                                               // end or 600 turns
