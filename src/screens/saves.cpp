// The load game screen: the named saves in the data folder, newest first, to load or delete.
#include <SDL3/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "core/app.h"
#include "draw/button.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "saves/saves.h"
#include "screens/play/play.h"
#include "screens/screens.h"

namespace {

constexpr const char* SAVE_PATTERN = "save-*.json";
constexpr float ROW_H = 104;
constexpr float LIST_TOP = 140, LIST_BOTTOM = 940; // the visible band of rows
constexpr float LIST_HEIGHT = LIST_BOTTOM - LIST_TOP;
constexpr float WHEEL_STEP = 60; // canvas units per wheel step
constexpr SDL_Rect LIST_CLIP = {250, 140, 1420, 800};
// A row's buttons can be pressed only on their part within the band; their hidden part,
// above or below it, does nothing.
constexpr SDL_FRect LIST_REACH = {0, LIST_TOP, CANVAS_W, LIST_HEIGHT};
constexpr Rgba ODD_ROW = 0xFF422522;
constexpr float QUESTION_RIGHT = 1382; // "Delete?" ends short of its Yes at 1390

SaveList g_list = {true, 0, {}, "", 0};

#ifdef __EMSCRIPTEN__
// In the browser the files live in the page's storage: a row can also be downloaded, and a
// file from the player's disk added to the list.
constexpr int ROW_BUTTONS = 4; // Download, Review, Load, Delete
constexpr float ROW_TEXT_W = 510;

// clang-format off
// The save as a download the browser offers, under its own name.
EM_JS(void, download_save, (const char* path, const char* name), {
    var blob = new Blob([FS.readFile(UTF8ToString(path))], {type: "application/json"});
    var link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    link.click();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
});

// The browser's file chooser. The file picked is copied into the data folder under its own
// name when that is a save's (save-*.json), else under a new one stamped as a named save is,
// and the list is read again; a file that is no save stays out of it, as any that does not read.
EM_JS(void, pick_save, (const char* data_dir), {
    var folder = UTF8ToString(data_dir);
    var input = document.createElement("input");
    input.type = "file";
    input.accept = ".json,application/json";
    input.onchange = function () {
        var file = input.files[0];
        if (!file) return;
        file.arrayBuffer().then(function (bytes) {
            var d = new Date();
            var two = function (n) { return String(n).padStart(2, "0"); };
            var stamp = "" + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + "-" +
                two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds());
            var own = file.name.startsWith("save-") && file.name.endsWith(".json");
            FS.writeFile(folder + (own ? file.name : "save-" + stamp + ".json"), new Uint8Array(bytes));
            _pellani_saves_added();
        });
    };
    input.click();
});
// clang-format on
#else
constexpr int ROW_BUTTONS = 3; // Review, Load, Delete
constexpr float ROW_TEXT_W = 690;
#endif

// The rows that count their buttons in the keyboard focus: those in the band and one beyond
// each edge, where Tab and Shift+Tab lead out of it. Not every row: the focus keeps at most
// FOCUS_PLACES places, and the Back button after the list must stay among them.
struct CountedRows {
    int first, last; // rows counted, first..last; none when last < first
    int first_place; // the focus place of the first row's first button
    int places;      // the places of all of them
};
CountedRows g_counted = {0, -1, 0, 0}; // as counted in the last frame
bool g_focus_after = false;            // the focus was after the list (on Back) then

// The buttons a row counts: its ROW_BUTTONS, or Yes and No while it asks.
int row_places(int i) {
    return std::strcmp(g_list.pending_delete, g_list.entries[i].file_name) == 0 ? 2 : ROW_BUTTONS;
}

CountedRows counted_rows(float scroll, int first_place) {
    CountedRows rows = {std::max(0, int(std::ceil(scroll / ROW_H)) - 2),
                        std::min(g_list.count - 1, int((scroll + LIST_HEIGHT) / ROW_H) + 1),
                        first_place, 0};
    for (int i = rows.first; i <= rows.last; i++) rows.places += row_places(i);
    return rows;
}

// While the focus shows, the row of the focused button is scrolled fully into the band, and
// the focus follows its button (or the control after the list) to its place among the rows
// counted now.
void follow_focus(Focus& focus, int first_place) {
    const int place = focus_place(focus);
    const CountedRows before = g_counted;
    const bool was_after = g_focus_after;
    g_focus_after = false;
    if (place < before.first_place) return;
    int row = -1, offset = place - before.first_place - before.places, p = before.first_place;
    for (int i = before.first; i <= before.last && i < g_list.count; i++) {
        if (place < p + row_places(i)) {
            row = i;
            offset = place - p;
            break;
        }
        p += row_places(i);
    }
    // From Back, Tab wraps round to the list's first row and Shift+Tab goes to its last,
    // wherever the rows counted begin and end.
    if (row >= 0 && was_after && row == before.first && offset == 0) row = 0;
    if (row >= 0 && was_after && row == before.last && offset == row_places(row) - 1) {
        row = g_list.count - 1;
        offset = row_places(row) - 1;
    }
    g_focus_after = row < 0;
    if (row >= 0) {
        g_list.scroll = std::min(g_list.scroll, ROW_H * float(row));
        g_list.scroll = std::max(g_list.scroll, ROW_H * float(row + 1) - LIST_HEIGHT);
    }
    const CountedRows now = counted_rows(g_list.scroll, first_place);
    int at = now.first_place + now.places; // after the list
    if (row >= 0) {
        at = now.first_place;
        for (int i = now.first; i < row; i++) at += row_places(i);
        offset = std::min(offset, row_places(row) - 1); // Delete became Yes and No: on No
    }
    focus.focused = at + offset + 1;
}

// Scratch for reading each file, so a file never reaches the game on the board from here.
Game g_scratch_game;
PlayerSetup g_scratch_players[2];

void rebuild_list(App& app) {
    g_list.count = 0;
    int found = 0;
    char** names = SDL_GlobDirectory(app.data_dir, SAVE_PATTERN, 0, &found);
    for (int i = 0; names && i < found && g_list.count < SAVE_LIST_MAX; i++) {
        SaveEntry& e = g_list.entries[g_list.count];
        // A name too long to keep whole is left out: cut, it would name another file, and
        // Delete would remove that one.
        if (std::strlen(names[i]) >= sizeof(e.file_name)) continue;
        std::snprintf(e.file_name, sizeof(e.file_name), "%s", names[i]);
        char path[FILE_PATH_BYTES];
        if (!data_file(app, e.file_name, path, int(sizeof(path)))) continue;
        SaveSummary summary;
        if (!save_read(path, g_scratch_game, g_scratch_players, &summary, nullptr, 0)) continue;
        std::memcpy(e.saved, summary.saved, sizeof(e.saved));
        e.saved[sizeof(e.saved) - 1] = '\0';
        e.moves = summary.moves;
        e.variant = summary.variant;
        e.players[0] = summary.players[0];
        e.players[1] = summary.players[1];
        e.winner = g_scratch_game.winner;
        g_list.count++;
    }
    SDL_free(names);
    // Named saves carry their compact time stamp, so the greatest name is the newest.
    std::sort(g_list.entries, g_list.entries + g_list.count,
              [](const SaveEntry& a, const SaveEntry& b) {
                  return std::strcmp(a.file_name, b.file_name) > 0;
              });
    g_list.rescan = false;
}

// One row; false when it loaded a game and the frame must end.
// The moment a game was saved, as the language writes a date, from the file's
// "YYYY-MM-DD hh:mm"; any other text as it stands.
void shown_moment(const char* saved, char* out, int size) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    char more = 0;
    if (std::sscanf(saved, "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour, &minute, &more) ==
        5)
        // TRANSLATORS: when a game was saved: year, month, day, hour, minute. Reorder them
        // as the language writes a date, e.g. "%3$02d.%2$02d.%1$04d %4$02d:%5$02d".
        std::snprintf(out, size_t(size), tr("%04d-%02d-%02d %02d:%02d"), year, month, day, hour,
                      minute);
    else
        std::snprintf(out, size_t(size), "%s", saved);
}

bool draw_entry(App& app, int i, float y, bool main) {
    const Frame frame = frame_of(app);
    SaveEntry& e = g_list.entries[i];
    if (i % 2 == 1) fill_round_rect(app.renderer, 260, y, 1400, 98, 10, ODD_ROW);
    draw_piece(app.renderer, 0, e.players[0].look, 302, y + 49, 56, 0, 255);
    draw_piece(app.renderer, 1, e.players[1].look, 358, y + 49, 56, 0, 255);

    char title[128];
    // TRANSLATORS: a saved game's two players' names.
    std::snprintf(title, sizeof(title), tr("%s  vs  %s"), e.players[0].name, e.players[1].name);
    text_bounds_push(SDL_FRect{410, y, ROW_TEXT_W, ROW_H}); // left of the row's buttons
    draw_text(app.renderer, 410, y + 16, 2.6f, COLOUR_TEXT, "%s",
              fit_text(title, 2.6f, ROW_TEXT_W));

    char result[64];
    if (e.winner == 0 || e.winner == 1)
        std::snprintf(result, sizeof(result), tr("%.40s won"), e.players[e.winner].name);
    else
        std::snprintf(result, sizeof(result), "%s", tr("in progress"));
    const char* rule_set =
        e.variant >= 0 && e.variant < VARIANT_COUNT ? tr(VARIANTS[e.variant].name) : "";
    char saved[48];
    shown_moment(e.saved, saved, sizeof saved);
    char line[192];
    std::snprintf(line, sizeof(line),
                  // TRANSLATORS: a saved game's line: its rule set, throws made, when it was
                  // saved, and "in progress" or who won; cut to 690 units (510 in a browser).
                  tr("%s  \xC2\xB7  throws: %d  \xC2\xB7  saved %s  \xC2\xB7  %s"), rule_set,
                  e.moves, saved, result);
    draw_text(app.renderer, 410, y + 62, 1.6f, COLOUR_TEXT_DIM, "%s",
              fit_text(line, 1.6f, ROW_TEXT_W));
    text_bounds_pop();

    if (std::strcmp(g_list.pending_delete, e.file_name) == 0) {
        // The question stays short of its Yes.
        text_bounds_push(
            SDL_FRect{410 + ROW_TEXT_W, y, QUESTION_RIGHT - (410 + ROW_TEXT_W), ROW_H});
        draw_text(app.renderer, 1270, y + 30, 2.0f, COLOUR_HIGHLIGHT, "%s", tr("Delete?"));
        text_bounds_pop();
        if (button_within(frame, 1390, y + 18, 120, 60, tr("Yes"), true, LIST_REACH)) {
            char path[FILE_PATH_BYTES];
            // A file that stays simply shows again in the rebuilt list.
            if (data_file(app, e.file_name, path, int(sizeof(path))) && SDL_RemovePath(path))
                data_folder_flush();
            g_list.pending_delete[0] = '\0';
            g_list.rescan = true;
        }
        if (button_within(frame, 1520, y + 18, 120, 60, tr("No"), true, LIST_REACH))
            g_list.pending_delete[0] = '\0';
        return true;
    }
    if (main) focus_main(frame);
#ifdef __EMSCRIPTEN__
    if (button_within(frame, 940, y + 18, 160, 60, tr("Download"), true, LIST_REACH)) {
        char path[FILE_PATH_BYTES];
        if (data_file(app, e.file_name, path, int(sizeof(path)))) download_save(path, e.file_name);
    }
#endif
    if (button_within(frame, 1120, y + 18, 160, 60, tr("Review"), true, LIST_REACH)) {
        // Finished or not. A file that no longer reads says so, opens nothing, and leaves
        // the list when it is built again, as a failed load does.
        if (review_save(app, e.file_name)) {
            SDL_SetRenderClipRect(app.renderer, nullptr);
            return false;
        }
        g_list.rescan = true;
        return true;
    }
    if (button_within(frame, 1300, y + 18, 160, 60, tr("Load"), true, LIST_REACH)) {
        SDL_SetRenderClipRect(app.renderer, nullptr);
        if (load_game(app, e.file_name)) toast_show(app, "%s", tr("Loaded"));
        g_list.rescan = true;
        return false;
    }
    if (button_within(frame, 1480, y + 18, 160, 60, tr("Delete"), true, LIST_REACH))
        std::snprintf(g_list.pending_delete, sizeof(g_list.pending_delete), "%s", e.file_name);
    return true;
}

} // namespace

#ifdef __EMSCRIPTEN__
// A file from the player's disk was added to the data folder (pick_save): kept in the
// page's storage, and the list shows it from the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void pellani_saves_added() {
    data_folder_flush();
    g_list.rescan = true;
    wake_loop();
}
#endif

const SaveList& save_list() {
    return g_list;
}

void save_list_reset() {
    g_list.rescan = true;
    g_list.count = 0;
    g_list.pending_delete[0] = '\0';
    g_list.scroll = 0;
}

void saves_screen(App& app) {
    const Frame frame = frame_of(app);
    if (g_list.rescan) rebuild_list(app);
    draw_background(app.renderer);
    draw_text_centred(app.renderer, 960, 46, 5.5f, COLOUR_TEXT, "%s", tr("Load Game"));
    draw_panel(app.renderer, 240, 120, 1440, 840, COLOUR_PANEL, COLOUR_FRAME);
    text_bounds_push(SDL_FRect{240, 120, 1440, 840});
    if (g_list.count == 0)
        draw_text_centred(app.renderer, 960, 440, 2.6f, COLOUR_TEXT_DIM, "%s",
                          tr("No saved games yet. Save a game from its Menu or the Save button."));
    text_bounds_pop();

    g_list.scroll -= app.input.wheel * WHEEL_STEP;
    g_list.scroll = std::min(g_list.scroll, ROW_H * float(g_list.count) - LIST_HEIGHT);
    g_list.scroll = std::max(g_list.scroll, 0.0f);
    const int first_place = app.focus.count;
    follow_focus(app.focus, first_place);
    g_counted = counted_rows(g_list.scroll, first_place);

    SDL_SetRenderClipRect(app.renderer, &LIST_CLIP);
    bool main = true; // the first key rings the first button of the first row wholly in view
    for (int i = g_counted.first; i <= g_counted.last; i++) {
        const float y = LIST_TOP + ROW_H * float(i) - g_list.scroll;
        const bool first_in_view = main && y >= LIST_TOP;
        if (first_in_view) main = false;
        if (!draw_entry(app, i, y, first_in_view)) return;
    }
    SDL_SetRenderClipRect(app.renderer, nullptr);

#ifdef __EMSCRIPTEN__
    constexpr float BACK_X = 540;
    if (button(frame, 980, 990, 400, 70, tr("Load from disk"), true)) pick_save(app.data_dir);
#else
    constexpr float BACK_X = 760;
#endif
    if (button(frame, BACK_X, 990, 400, 70, tr("Back"), true) ||
        key_pressed(app.input, SDLK_ESCAPE)) {
        app.input.key = 0;
        g_list.pending_delete[0] = '\0';
        g_list.rescan = true;
        app.screen = app.back_screen;
    }
}
