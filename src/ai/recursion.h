// The search's recursion as the choice of a move calls it, for each rule set. For the search's
// own files.
#pragma once

#include "ai/compact.h"

namespace search_detail {

// chance_value on a compact position: side s about to throw, d throws ahead.
template <int V> float chance_at(Search& S, const Pos& p, int s, int d);
// after_move_value on a compact position: side s has just moved a piece to `to`.
template <int V> float after_move_at(Search& S, const Pos& p, int s, int to, int d);

} // namespace search_detail
