// A Twenty Squares table over values of the test's own, for screens that want a ready table
// without solving one: zeros, or a pattern that spreads the moves' choices and classes.
#pragma once

#include <cstdint>
#include <vector>

#include "solve/solve.h"

struct MadeUpTable {
    SolveIndex index;
    std::vector<float> values;
    TableView view;
};

// Fills `t` and points its view at the values; false when the index cannot be made.
inline bool made_up_twenty(MadeUpTable& t, bool pattern) {
    if (!solve_index_init(t.index, VARIANT_TWENTY)) return false;
    t.values.assign(t.index.count, 0.0f);
    if (pattern)
        for (uint64_t i = 0; i < t.index.count; ++i)
            t.values[i] = float((i * 2654435761u) % 1009) / 1009.0f;
    table_view_of(t.view, t.index, t.values.data());
    return true;
}
