// A second, deliberately naive reading of the move rules for the tests: it asks which board
// cell a piece would reach and who stands there, instead of trusting rival_square and the
// numbering shortcuts that the library uses.
#pragma once

#include "rules/rules.h"

#include <cstring>

struct OracleMove {
    int from;
    int to;
    int captured; // rival's square number of the piece taken, 0 when none
};

inline bool same_cell(BoardCell a, BoardCell b) {
    return a.column == b.column && a.row == b.row;
}

// Target of the mover's piece on `from` with the game's throw, or -1; fills *captured.
inline int oracle_target(const Game& g, int from, int* captured) {
    *captured = 0;
    const int v = g.variant;
    const int length = VARIANTS[v].path_length;
    const int s = g.turn;
    const int r = 1 - s;
    if (g.roll <= 0 || g.winner >= 0 || from < 0 || from > length) return -1;
    if (g.squares[s][from] == 0) return -1;
    const int to = from + g.roll;
    if (to > length + 1) return -1;
    if (to == length + 1) return to;
    if (g.squares[s][to] != 0) return -1;
    const BoardCell cell = path_cell(v, s, to);
    for (int q = 1; q <= length; ++q) {
        if (g.squares[r][q] == 0 || !same_cell(path_cell(v, r, q), cell)) continue;
        if (is_rosette(v, to)) return -1;
        *captured = q;
        return to;
    }
    return to;
}

inline int oracle_moves(const Game& g, OracleMove out[MAX_LEGAL]) {
    int n = 0;
    for (int from = 0; from <= VARIANTS[g.variant].path_length; ++from) {
        int captured = 0;
        const int to = oracle_target(g, from, &captured);
        if (to >= 0) out[n++] = {from, to, captured};
    }
    return n;
}

// Empty when every invariant of a game record holds, else what broke.
inline const char* broken_invariant(const Game& g) {
    const int v = g.variant;
    if (v < 0 || v >= VARIANT_COUNT) return "variant out of range";
    if (g.roll < -1 || g.roll > 4) return "roll out of range";
    if (g.winner < -1 || g.winner > 1) return "winner is no side";
    if (g.given_count < 0 || g.given_count > 16) return "given_count out of range";
    for (int i = 0; i < g.given_count; ++i)
        if (g.given_throws[i] < 0 || g.given_throws[i] > 4) return "imposed throw out of range";
    const int length = VARIANTS[v].path_length;
    for (int s = 0; s < 2; ++s) {
        int sum = 0;
        for (int q = 0; q < SQUARE_SLOTS; ++q) {
            if (g.squares[s][q] < 0) return "negative count";
            if (q > length + 1 && g.squares[s][q] != 0) return "count beyond home";
            if (q >= 1 && q <= length && g.squares[s][q] > 1)
                return "two pieces of a side on a square";
            sum += g.squares[s][q];
        }
        if (sum != VARIANTS[v].pieces) return "counts do not add up to the pieces";
    }
    for (int a = 1; a <= length; ++a)
        for (int b = 1; b <= length; ++b)
            if (g.squares[0][a] && g.squares[1][b] &&
                same_cell(path_cell(v, 0, a), path_cell(v, 1, b)))
                return "both sides on one cell";
    if (g.winner >= 0 && g.roll != -1) return "a throw is pending after the win";
    if (g.moves_played < 0 || g.moves_played > MAX_MOVES) return "moves_played out of range";
    if (g.turn != 0 && g.turn != 1) return "turn is no side";
    for (int i = 0; i < g.moves_played; ++i) {
        const LogEntry e = g.move_log[i];
        if (e.roll > 4) return "recorded throw out of range";
        if (e.from != LOST_TURN && e.from > length) return "recorded square out of range";
        if (g.move_sides[i] > 1) return "recorded side is no side";
    }
    return "";
}
