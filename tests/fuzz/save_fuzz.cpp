// The save reader against any bytes: a refused file leaves the caller's game and players as
// they were; an accepted one is a game the rules could reach, and writing it and reading it
// again gives the same game, players and starting position.
#include "fuzz/fuzz.h"
#include "rules/oracle.h"
#include "saves/saves.h"

#include <cstring>

namespace {

// These outlive a single run, and again is not reset between inputs, so it may still hold the
// previous accepted game when the second read starts.
Game game, again, before;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A non-zero fill makes a stray write of zeros show up in the byte comparison after a refusal.
    std::memset(&game, 0x5a, sizeof game);
    before = game;
    PlayerSetup players[2], players_before[2];
    std::memset(players, 0x5a, sizeof players);
    std::memcpy(players_before, players, sizeof players);
    SaveSummary summary;
    char error[128] = "";
    const bool ok = save_read_text(reinterpret_cast<const char*>(data), size, game, players,
                                   &summary, error, sizeof error);
    if (!ok) {
        fuzz_require(std::memcmp(&game, &before, sizeof game) == 0,
                     "a refused save changed the game");
        fuzz_require(std::memcmp(players, players_before, sizeof players) == 0,
                     "a refused save changed the players");
        // The buffer starts empty, so a refusal that writes no reason fails here too.
        fuzz_require(std::strcmp(error, "not a Pellani save file") == 0 ||
                         std::strcmp(error, "the save file holds a move that is not allowed") == 0,
                     "a refused save gave no known reason");
        return 0;
    }
    // An empty string means the rules hold; otherwise its text becomes the reason printed before
    // the abort.
    fuzz_require(*broken_invariant(game) == 0, broken_invariant(game));
    fuzz_require(summary.moves == game.moves_played, "summary counts other moves");
    fuzz_require(summary.variant == game.variant, "summary names another rule set");
    for (const PlayerSetup& p : players) {
        // The search is bounded by the array, so a name without a terminator is caught without
        // reading past its end.
        fuzz_require(std::memchr(p.name, 0, sizeof p.name) != nullptr, "name not terminated");
        fuzz_require(p.level >= 0 && p.level < LEVEL_COUNT && p.look >= 0 && p.look <= 3,
                     "level or look out of range");
    }
    // The saved time and starting position are handed back from the first read, so that the
    // comparisons at the end can expect them unchanged.
    char* text = save_print(game, players, summary.saved, &summary.start);
    fuzz_require(text != nullptr, "an accepted game could not be written");
    PlayerSetup players_again[2];
    SaveSummary summary_again;
    const bool ok_again =
        save_read_text(text, std::strlen(text), again, players_again, &summary_again, nullptr, 0);
    save_print_free(text);
    fuzz_require(ok_again, "a written save was refused");
    fuzz_require(std::memcmp(&game, &again, sizeof game) == 0,
                 "a written save reads as another game");
    // players_again was never initialised, so equality needs the reader to set every byte,
    // including those after a short name's terminator.
    fuzz_require(std::memcmp(players, players_again, sizeof players) == 0,
                 "a written save reads with other players");
    fuzz_require(std::strcmp(summary.saved, summary_again.saved) == 0, "the saved time changed");
    fuzz_require(std::memcmp(&summary.start, &summary_again.start, sizeof summary.start) == 0,
                 "a written save starts from another position");
    return 0;
}
