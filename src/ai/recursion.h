// The search's recursion as the choice of a move calls it, for each rule set, and the pieces of
// a node that the two ways of walking it share: alone (search.cpp), or with a second thread
// that values the tree (pipeline.cpp). For the search's own files.
#pragma once

#include "ai/compact.h"

namespace search_detail {

// chance_value on a compact position: side s about to throw, d throws ahead.
template <int V> float chance_at(Search& S, const Pos& p, int s, int d);
// after_move_value on a compact position: side s has just moved a piece to `to`.
template <int V> float after_move_at(Search& S, const Pos& p, int s, int to, int d);

// Sets S.aborted when the cancel flag is up or the deadline has passed.
void check_stop(Search& S);
// The value of side s about to throw at depth 1, its count, check and probe done: its leaves
// valued on the leaf path in use and counted into S.nodes.
template <int V> float expand_any(Search& S, const Pos& p, int s);

struct Child {
    Pos p;
    uint64_t key; // of the child's position and side to throw; 0 for a winning move
    int8_t side;  // side to throw in the child
    int8_t flip;  // 1: the node takes 1 - the child's value
};

// The replies of side s for throws 1..4 in the plain rules' order, throw t's in
// kids[first[t]] up to kids[first[t + 1]]; returns how many.
template <int V> inline int list_children(const Pos& p, int s, Child* kids, int first[6]) {
    using B = Board<V>;
    const int r = 1 - s;
    int n = 0;
    for (int t = 1; t <= 4; ++t) {
        first[t] = n;
        for_each_move<V>(p, s, t, [&](const Pos& q, int to) {
            Child& k = kids[n++];
            k.p = q;
            if (k.p.home[s] == B::PIECES) {
                k.key = 0;
            } else {
                const bool again = B::rosette(to);
                k.side = int8_t(again ? s : r);
                k.flip = !again;
                k.key = pos_key<V>(k.p, k.side);
            }
        });
    }
    first[5] = n;
    return n;
}

// The leaves below side s about to throw at depth 1, as expand_any counts them: for each throw
// its moves (a winning move ends the game and is not a leaf), or the pass when it has none,
// and the pass of throw 0. The four throws' landing squares are counted together, sixteen bits
// each (a path has at most 16 squares), with no instruction a baseline x86 lacks.
template <int V> inline uint64_t leaf_count(const Pos& p, int s) {
    using B = Board<V>;
    using M = Masks<V>;
    static_assert(B::L <= 16, "a throw's landing squares fit in sixteen bits");
    const uint32_t own = p.m[s];
    const uint32_t open = ~own & ~(rival_view<V>(p.m[1 - s]) & M::SAFE);
    uint64_t x = uint64_t((own >> 1) & open) | uint64_t((own >> 2) & open) << 16 |
                 uint64_t((own >> 3) & open) << 32 | uint64_t((own >> 4) & open) << 48;
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    x = (x + (x >> 8)) & 0x00ff00ff00ff00ffull; // lane t - 1: throw t's path moves
    uint64_t leaves = 1;
    for (int t = 1; t <= 4; ++t) {
        int listed = int(x >> (16 * (t - 1)) & 0xff);
        listed += p.wait[s] != 0 && (own & B::bit(t)) == 0;
        const bool goes_home = own & (1u << (t - 1));
        const bool wins = goes_home && p.home[s] + 1 == B::PIECES;
        listed += goes_home && !wins;
        leaves += listed == 0 && !wins ? 1 : uint64_t(listed);
    }
    return leaves;
}

// chance_at of a search with a pipe (search_pipe_start): walked on this thread, valued on the
// pipe's; key is that of p and s.
template <int V> float piped_chance(Search& S, const Pos& p, int s, int d, uint64_t key);

} // namespace search_detail
