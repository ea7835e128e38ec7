// The computer player's tools against perfect play: a solved table (made by pellani-solve)
// mapped once, the exact value of each move of one position for pellani-analyse, and every
// level measured against the perfect player for pellani-bench.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/ai.h"
#include "solve/solve.h"

bool perfect_load(const char* path, TableView& out); // false, with the reason on stderr

// One line per legal move of the thrown game: its from square, the search's value from
// `trace`, and its exact value; then the perfect choice.
void perfect_print_moves(const TableView& t, const Game& game, const SearchTrace& trace);

// For each table, every level against its perfect player over `games` games each (sides
// swapped every game): the loss of win chance per decision and the win rate, then the perfect
// player (the Perfect level) against itself. The tables play at once, their reports follow in
// order. Expert searches to `expert_depth` without a clock, or with its budget when 0.
int run_versus_perfect(const std::vector<TableView>& tables, int games, uint64_t seed,
                       int expert_depth);
