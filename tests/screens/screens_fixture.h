#pragma once
// The harness plus what the screens around the game keep between frames, set back to its
// start-up values for every test, and small helpers for save files and pixels.

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "harness/screen_harness.h"
#include "saves/saves.h"
#include "screens/screens.h"

class ScreensTest : public ScreenHarness {
  protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        title_forget_autosave();
        save_list_reset();
        settings_section_reset();
    }
    void TearDown() override {
        if (app_holder && app_holder->window) SDL_StopTextInput(app_holder->window);
        ScreenHarness::TearDown();
    }

    // A game of `variant` after `moves` turns (every throw taken, the first legal move
    // played), or played to its end when moves is -1.
    static Game played_game(int variant, int moves, uint64_t seed = 7) {
        Game g;
        game_new(g, variant, seed);
        for (int i = 0; (moves < 0 || i < moves) && g.winner == -1 && g.moves_played < 3000; i++) {
            game_throw(g);
            int from[MAX_LEGAL];
            game_play(g, legal_moves(g, from) > 0 ? from[0] : -1);
        }
        return g;
    }
    // A save in the data folder; true when written.
    bool write_save(const char* file_name, const Game& game, const char* light = "Ann",
                    const char* dark = "Computer", const char* saved = "2025-01-01 10:00") {
        PlayerSetup players[2] = {{"", 0, 1, 0}, {"", 1, 2, 3}};
        // Names longer than a player's field are cut, as the setup screen would cut them.
        const int most = int(sizeof(players[0].name)) - 1;
        std::snprintf(players[0].name, sizeof(players[0].name), "%.*s", most, light);
        std::snprintf(players[1].name, sizeof(players[1].name), "%.*s", most, dark);
        char error[128] = "";
        return save_write(data.file(file_name).c_str(), game, players, saved, error, sizeof(error));
    }
    void write_file(const char* file_name, const std::string& text) {
        std::ofstream(data.file(file_name), std::ios::binary) << text;
    }
    std::string read_file(const char* file_name) {
        std::ifstream in(data.file(file_name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const char* file_name) { return std::filesystem::exists(data.file(file_name)); }
    // Every file of the data folder with its content.
    std::map<std::string, std::string> folder() {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(data.path))
            if (e.is_regular_file())
                files[e.path().filename().string()] = read_file(e.path().filename().c_str());
        return files;
    }

    using Pixels = Drawn; // the last frame's pixels, read once for many samples
    // Colours match when each channel is within `tolerance`; alpha is not compared.
    static bool near(uint32_t a, uint32_t b, int tolerance = 12) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance) return false;
        }
        return true;
    }
};
