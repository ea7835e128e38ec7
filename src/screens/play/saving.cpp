// The autosave, named saves and loading: the game on the board mirrored on disk.

#include "screens/play/play.h"

#include "core/app.h"
#include "i18n/i18n.h"
#include "saves/saves.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int ERROR_BYTES = 128;
constexpr const char* AUTOSAVE_FILE = "autosave.json";

bool write_game(App& app, const char* file_name, char* error) {
    char path[FILE_PATH_BYTES];
    if (!data_file(app, file_name, path, sizeof(path))) {
        std::snprintf(error, ERROR_BYTES, "%s", N_("the file's path is too long"));
        return false;
    }
    char saved[STAMP_BYTES];
    time_stamp(saved, 0);
    if (!save_write(path, app.table.game, app.table.players, saved, error, ERROR_BYTES,
                    &app.table.start, app.table.hints))
        return false;
    data_folder_flush();
    return true;
}

} // namespace

void note_start(App& app, const Game& game) {
    start_position_of(game, app.table.start);
}

const Game* game_start(const App& app) {
    const StartPosition& start_at = app.table.start;
    if (!start_at.set) return nullptr;
    // Built from what the saves record, so that undo replays from the very start a file of
    // this game names; the seed and imposed throws are the game's own.
    static Game start;
    if (!game_setup(start, app.table.game.variant, start_at.light, start_at.dark, start_at.turn,
                    ""))
        return nullptr;
    return &start;
}

bool autosave_write(App& app) {
    char error[ERROR_BYTES] = "";
    if (write_game(app, AUTOSAVE_FILE, error)) return true;
    SDL_Log("autosave: %s", error);
    return false;
}

bool save_named(App& app) {
    char stamp[STAMP_BYTES];
    time_stamp(stamp, 1);
    char name[STAMP_BYTES + 16];
    std::snprintf(name, sizeof(name), "save-%s.json", stamp);
    char error[ERROR_BYTES] = "";
    if (!write_game(app, name, error)) {
        toast_show(app, tr("Could not save: %s"), tr(error));
        return false;
    }
    toast_show(app, "%s", tr("Game saved"));
    return true;
}

bool load_game(App& app, const char* file_name) {
    char path[FILE_PATH_BYTES];
    if (!data_file(app, file_name, path, sizeof(path))) {
        toast_show(app, "%s", tr("Could not load: the file's path is too long"));
        return false;
    }
    // Read into scratch records, so a bad file leaves the board and a running search alone.
    static Game loaded;
    PlayerSetup players[2];
    SaveSummary summary;
    char error[ERROR_BYTES] = "";
    if (!save_read(path, loaded, players, &summary, error, sizeof(error))) {
        toast_show(app, tr("Could not load: %s"), tr(error));
        return false;
    }
    stop_thinking(app);
    app.table.game = loaded;
    app.table.start = summary.start;
    app.table.hints[0] = summary.hints[0];
    app.table.hints[1] = summary.hints[1];
    for (int side = 0; side < 2; ++side) {
        app.table.players[side] = players[side];
        app.setup_players[side] = players[side];
    }
    app.setup_variant = app.table.game.variant;
    resume_play(app);
    // Said once, here: the worker quietly searches as Expert for as long as the table is away.
    for (int side = 0; side < 2; ++side) {
        const PlayerSetup& p = app.table.players[side];
        if (p.computer && p.level == LEVEL_PERFECT &&
            !tables_ready(app.tables, app.table.game.variant)) {
            toast_show(app, tr("No perfect-play table for %s: playing as Expert"),
                       tr(VARIANTS[app.table.game.variant].name));
            break;
        }
    }
    // The autosave mirrors the board: "Continue" after a quit must find this game, not the
    // one it replaced.
    if (std::strcmp(file_name, AUTOSAVE_FILE) != 0 && !app.in_lesson) autosave_write(app);
    return true;
}

bool autosave_resumable(App& app) {
    char path[FILE_PATH_BYTES];
    if (!data_file(app, AUTOSAVE_FILE, path, sizeof(path))) return false;
    static Game scratch;
    PlayerSetup players[2];
    return save_read(path, scratch, players, nullptr, nullptr, 0) && scratch.winner < 0;
}
