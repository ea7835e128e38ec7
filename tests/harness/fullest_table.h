// Twenty Squares' fullest layers (both sides with three or more pieces home) solved into values
// in memory once for the test binary: an exact table in a moment, for positions late in a game.
#pragma once

#include <vector>

#include "solve/solve.h"

inline constexpr int FULLEST_MIN_HOME = 3;

inline const TableView& twenty_fullest() {
    static TableView* view = [] {
        auto* index = new SolveIndex;
        auto* values = new std::vector<float>;
        auto* v = new TableView;
        if (solve_index_init(*index, VARIANT_TWENTY) &&
            solve_table(*index, *values, FULLEST_MIN_HOME, 2, 1e-9, nullptr))
            table_view_of(*v, *index, values->data());
        return v;
    }();
    return *view;
}
