#pragma once
// Shared helpers of the save tests: games played at random, a comparison of the fields that
// define a game, and a private temporary folder per test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/rules.h"
#include "saves/saves.h"

namespace fixtures {

inline constexpr const char* NOT_A_SAVE = "not a Pellani save file";
inline constexpr const char* BAD_MOVE = "the save file holds a move that is not allowed";
inline constexpr const char* CANNOT_WRITE = "cannot write the save file";

enum class Stop { unfinished, finished, pending_throw };

// Plays random legal moves from a new game; turns counts throws. Stops early at a winner
// unless asked to finish; pending_throw leaves a throw made but not played.
inline void random_game(Game& game, int variant, uint64_t seed, int turns, Stop stop) {
    game_new(game, variant, seed);
    Rng rng;
    rng_seed(rng, seed * 31 + 7);
    for (int i = 0; game.winner < 0 && (stop == Stop::finished || i < turns); i++) {
        game_throw(game);
        int moves[MAX_LEGAL];
        int n = legal_moves(game, moves);
        int from = n == 0 ? -1 : moves[rng_below(rng, static_cast<uint32_t>(n))];
        ASSERT_TRUE(game_play(game, from));
    }
    if (stop == Stop::pending_throw) game_throw(game);
}

inline bool has_lost_turn(const Game& game) {
    for (int i = 0; i < game.moves_played; i++)
        if (game.move_log[i].from == LOST_TURN) return true;
    return false;
}

// The fields that define a game; record entries beyond moves_played are never read.
inline void expect_same_game(const Game& a, const Game& b) {
    EXPECT_EQ(a.variant, b.variant);
    EXPECT_EQ(0, memcmp(a.squares, b.squares, sizeof a.squares));
    EXPECT_EQ(a.turn, b.turn);
    EXPECT_EQ(a.roll, b.roll);
    EXPECT_EQ(a.winner, b.winner);
    EXPECT_EQ(0, memcmp(&a.last_move, &b.last_move, sizeof a.last_move));
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.moves_played, b.moves_played);
    ASSERT_EQ(a.moves_played, b.moves_played);
    EXPECT_EQ(0, memcmp(a.move_log, b.move_log, a.moves_played * sizeof a.move_log[0]));
    EXPECT_EQ(0, memcmp(a.move_sides, b.move_sides, a.moves_played * sizeof a.move_sides[0]));
}

inline PlayerSetup player(const char* name, int computer, int level, int look) {
    PlayerSetup p{};
    snprintf(p.name, sizeof p.name, "%s", name);
    p.computer = computer;
    p.level = level;
    p.look = look;
    return p;
}

inline void expect_same_player(const PlayerSetup& a, const PlayerSetup& b) {
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.computer, b.computer);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.look, b.look);
}

// A fresh folder under the test temporary directory, removed with everything in it.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "pellani-saves-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::string read_file(const std::string& p) const {
        std::string text;
        if (FILE* f = fopen(p.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            fclose(f);
        }
        return text;
    }
    void write_file(const std::string& p, const std::string& text) const {
        FILE* f = fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(text.data(), 1, text.size(), f), text.size());
        ASSERT_EQ(fclose(f), 0);
    }
    // Names in the folder, sorted, so a stray temporary file shows up in a comparison.
    std::string listing() const {
        std::string names;
        std::vector<std::string> all;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            all.push_back(e.path().filename().string());
        std::sort(all.begin(), all.end());
        for (const auto& n : all) names += n + " ";
        return names;
    }
    std::filesystem::path dir_;
};

} // namespace fixtures
