// The fixed positions that the bench searches; their total node count is the search's
// signature, pinned by a test.
#include <cstdio>

#include "ai/ai.h"

// The earlier extern declarations in ai/ai.h give this table and its count external linkage; a
// constexpr at namespace scope would otherwise be private to this file. Changing a row, its roll
// or its side to move changes the node total.
constexpr BenchPosition BENCH_POSITIONS[] = {
    {VARIANT_ROYAL, "1", "2", SIDE_LIGHT, 3, "opening"},
    {VARIANT_ROYAL, "4 2", "6", SIDE_LIGHT, 3, "early"},
    {VARIANT_ROYAL, "5 7 9 13", "6 8 10 3", SIDE_LIGHT, 2, "contested"},
    {VARIANT_ROYAL, "1 4 6 11 14", "2 5 7 9 12 13", SIDE_DARK, 1, "crowded"},
    {VARIANT_ROYAL, "5 6 7", "8 13 14", SIDE_LIGHT, 2, "blocked"},
    {VARIANT_ROYAL, "13 14 15 15 15", "12 14 15 15", SIDE_LIGHT, 1, "race"},
    {VARIANT_ROYAL, "15 15 15 15 15 14 12", "15 15 15 15 11 10", SIDE_LIGHT, 1, "bearing off"},
    {VARIANT_ROYAL, "15 15 15 15 15 15 9", "12 5", SIDE_LIGHT, 2, "forced"},
    {VARIANT_MASTERS, "1", "2", SIDE_LIGHT, 3, "opening"},
    {VARIANT_MASTERS, "5 7 12 14", "6 9 13 3", SIDE_LIGHT, 2, "contested"},
    {VARIANT_MASTERS, "1 4 6 8 10 11", "2 5 7 9 12", SIDE_DARK, 3, "crowded"},
    {VARIANT_MASTERS, "15 16 17 17 17", "15 16 17 17 17", SIDE_LIGHT, 1, "race"},
    {VARIANT_MASTERS, "17 17 17 17 17 16 14", "17 17 17 15 13 11", SIDE_DARK, 1, "bearing off"},
    {VARIANT_MASTERS, "17 17 17 17 17 17 10", "9 3", SIDE_LIGHT, 2, "forced"},
    {VARIANT_TWENTY, "2", "1", SIDE_LIGHT, 4, "opening"},
    {VARIANT_TWENTY, "5 9 13", "6 10 14 2", SIDE_LIGHT, 2, "contested"},
    {VARIANT_TWENTY, "3 7 11 12", "4 8 10 16", SIDE_DARK, 1, "crowded"},
    {VARIANT_TWENTY, "15 16 17", "12 14 17", SIDE_LIGHT, 1, "race"},
    {VARIANT_TWENTY, "17 17 17 11", "17 17 15 14 13", SIDE_DARK, 2, "bearing off"},
    {VARIANT_TWENTY, "17 17 17 17 9", "10 5", SIDE_LIGHT, 1, "forced"},
};
// Other files see the array without its length, so they need this count to walk it; it follows the
// rows by itself, now 8 + 6 + 6 = 20.
constexpr int BENCH_POSITION_COUNT = int(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);

// Scripts the throw as a one-character string, so a roll of 3 becomes "3"; this works only for
// single digits. The last comparison rejects a game whose throw did not come out as the row asks.
// On false, `out` should not be used.
bool bench_game(const BenchPosition& b, Game& out) {
    const char throws[2] = {char('0' + b.roll), '\0'};
    if (!game_setup(out, b.variant, b.light, b.dark, b.turn, throws)) return false;
    game_throw(out);
    return out.roll == b.roll;
}
