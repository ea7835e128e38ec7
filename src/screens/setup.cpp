// The new game setup: both players' names, who plays them, the computer's level, the pieces'
// look, and the rule set. The choices live in the App so they survive leaving the screen.
#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "board/board.h"
#include "core/app.h"
#include "draw/button.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "screens/play/play.h"
#include "screens/screens.h"
#include "sound/sound.h"

namespace {

constexpr const char* VARIANT_LINES[VARIANT_COUNT][3] = {
    // TRANSLATORS: three lines under each rule set's tile, each at most 380 units wide.
    {N_("Seven pieces each, over 14 squares."), N_("Eight of them are shared. The classic game,"),
     N_("from a Babylonian tablet.")},
    {N_("Seven pieces each, over 16 squares, round"),
     N_("the far end of the board. Twelve are shared,"), N_("so no piece is safe for long.")},
    {N_("Five pieces each on the long-tailed board"), N_("that was played from Egypt to Iran."),
     N_("The quickest of the three.")},
};

// TRANSLATORS: who plays a side: a person or the computer.
constexpr const char* PLAYS_AS[] = {N_("Human"), N_("Computer")};

constexpr Rgba FIELD_FILL = 0xFF1A0D0C;
constexpr float PANEL_X[2] = {80, 1040}; // left edge of each side's panel content
constexpr float FIELD_Y = 214, FIELD_W = 800, FIELD_H = 64;
constexpr float NAME_SCALE = 2.6f;
constexpr float LABEL_ROOM_W = 182; // "Plays as" and "Level", short of their rows at x0 + 190
constexpr float FIELD_PAD = 20;     // the text's inset from the field's left and right edges
constexpr float FIELD_CLIP = 8;     // nothing typed is drawn nearer the field's edges
constexpr float FIELD_TEXT_Y = 234; // the name's line box
constexpr float UNDERLINE_Y = 267, UNDERLINE_H = 3; // under a composition, clear of the letters
constexpr uint64_t CARET_MS = 500;                  // on, then off, for as long

bool is_utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Editing ends with whatever an input method was composing in it dropped, unused.
void stop_editing(App& app) {
    if (app.name_edit == 0) return;
    app.name_edit = 0;
    app.input.composing[0] = '\0';
    SDL_ClearComposition(app.window);
    SDL_StopTextInput(app.window);
}

bool ends_editing(const Input& in) {
    return key_pressed(in, SDLK_RETURN) || key_pressed(in, SDLK_KP_ENTER) ||
           key_pressed(in, SDLK_TAB) || key_pressed(in, SDLK_ESCAPE);
}

// The first `characters` whole characters of text, in bytes.
size_t prefix_bytes(const char* text, int characters) {
    size_t n = 0;
    for (int c = 0; c < characters && text[n]; ++c) {
        ++n;
        while (text[n] && is_utf8_continuation(text[n])) ++n;
    }
    return n;
}

// Tells SDL where the field and its caret are in the window, so that an input method's
// candidates open beside the caret, wherever the canvas is scaled to. Only a change is
// passed on: the input method moves its window for each.
void place_input_area(App& app, float x0, float caret_x) {
    float left = 0, top = 0, right = 0, bottom = 0, caret = 0, ignored = 0;
    SDL_RenderCoordinatesToWindow(app.renderer, x0, FIELD_Y, &left, &top);
    SDL_RenderCoordinatesToWindow(app.renderer, x0 + FIELD_W, FIELD_Y + FIELD_H, &right, &bottom);
    SDL_RenderCoordinatesToWindow(app.renderer, caret_x, FIELD_Y, &caret, &ignored);
    const SDL_Rect area = {int(SDL_floorf(left)), int(SDL_floorf(top)),
                           int(SDL_ceilf(right - left)), int(SDL_ceilf(bottom - top))};
    const int cursor = int(SDL_roundf(caret - float(area.x)));
    SDL_Rect was{};
    int was_cursor = -1;
    if (SDL_GetTextInputArea(app.window, &was, &was_cursor) && SDL_RectsEqual(&was, &area) &&
        was_cursor == cursor)
        return;
    SDL_SetTextInputArea(app.window, &area, cursor);
}

// The field being typed in: the name, then what an input method is composing at the caret,
// underlined; a composition too long for the field scrolls it so that the caret shows, and
// nothing is drawn past its edges.
void draw_editing_field(App& app, const char* name, float x0) {
    const Input& in = app.input;
    fill_round_rect(app.renderer, x0 - 2, FIELD_Y - 2, FIELD_W + 4, FIELD_H + 4, 12,
                    COLOUR_HIGHLIGHT);
    fill_round_rect(app.renderer, x0, FIELD_Y, FIELD_W, FIELD_H, 10, FIELD_FILL);
    char before[COMPOSE_BYTES]; // the composition before its caret
    const size_t cut = prefix_bytes(in.composing, in.composing_caret);
    SDL_memcpy(before, in.composing, cut);
    before[cut] = '\0';
    const float name_w = measure_text(name, NAME_SCALE);
    const float composed_w = in.composing[0] ? measure_text(in.composing, NAME_SCALE) : 0;
    const float caret = name_w + (before[0] ? measure_text(before, NAME_SCALE) : 0);
    float scroll = SDL_max(0.0f, name_w + composed_w - (FIELD_W - 2 * FIELD_PAD));
    if (caret < scroll) scroll = caret;
    const float x = x0 + FIELD_PAD - scroll;
    const SDL_Rect clip = {int(x0 + FIELD_CLIP), int(FIELD_Y), int(FIELD_W - 2 * FIELD_CLIP),
                           int(FIELD_H)};
    SDL_SetRenderClipRect(app.renderer, &clip);
    text_bounds_push(SDL_FRect{x0, FIELD_Y, FIELD_W, FIELD_H});
    draw_text(app.renderer, x, FIELD_TEXT_Y, NAME_SCALE, COLOUR_TEXT, "%s", name);
    if (in.composing[0]) {
        draw_text(app.renderer, x + name_w, FIELD_TEXT_Y, NAME_SCALE, COLOUR_TEXT, "%s",
                  in.composing);
        fill_rect(app.renderer, x + name_w, UNDERLINE_Y, composed_w, UNDERLINE_H, COLOUR_TEXT);
    }
    text_bounds_pop();
    frame_wake_at(app, (app.now / CARET_MS + 1) * CARET_MS); // the caret blinks
    if ((app.now / CARET_MS) % 2 == 0)
        fill_rect(app.renderer, x + caret + 2, 228, 3, 36, COLOUR_TEXT);
    SDL_SetRenderClipRect(app.renderer, nullptr);
    place_input_area(app, x0, x + caret + 2);
}

void name_field(App& app, int side, float x0) {
    char* name = app.setup_players[side].name;
    const FocusTake focus = focus_take(
        frame_of(app), SDL_FRect{x0 - 2, FIELD_Y - 2, FIELD_W + 4, FIELD_H + 4}, 12, true, false);
    if (app.name_edit == side + 1) {
        Input& in = app.input;
        name_append(name, in.text);
        // While something is being composed, the keys are the input method's: Escape drops
        // the composition, and the rest never edit the name behind it.
        if (in.composing[0] != '\0') {
            if (key_pressed(in, SDLK_ESCAPE)) {
                in.composing[0] = '\0';
                SDL_ClearComposition(app.window);
            }
            if (ends_editing(in)) in.key = 0;
        } else {
            for (int i = 0; i < in.backspaces; i++) name_backspace(name);
        }
        if (ends_editing(in)) {
            in.key = 0;
            stop_editing(app);
        } else {
            draw_editing_field(app, name, x0);
            return;
        }
    }
    const bool hover = hit_rect(app.input, x0, FIELD_Y, FIELD_W, FIELD_H);
    fill_round_rect(app.renderer, x0 - 2, FIELD_Y - 2, FIELD_W + 4, FIELD_H + 4, 12,
                    hover ? COLOUR_BUTTON_HOVER : COLOUR_FRAME);
    fill_round_rect(app.renderer, x0, FIELD_Y, FIELD_W, FIELD_H, 10, FIELD_FILL);
    text_bounds_push(SDL_FRect{x0, FIELD_Y, FIELD_W, FIELD_H});
    draw_text(app.renderer, x0 + FIELD_PAD, FIELD_TEXT_Y, NAME_SCALE, COLOUR_TEXT, "%s", name);
    if (name[0] == '\0')
        draw_text(app.renderer, x0 + FIELD_PAD, FIELD_TEXT_Y, NAME_SCALE, COLOUR_TEXT_DIM, "%s",
                  tr("Type a name"));
    text_bounds_pop();
    const bool clicked =
        control_active(app.input, control_id("name", x0, FIELD_Y, FIELD_W, FIELD_H), x0, FIELD_Y,
                       FIELD_W, FIELD_H) &&
        hover && app.input.released;
    if (clicked || focus.pressed) {
        if (clicked) app.input.released = 0;
        stop_editing(app);
        app.name_edit = side + 1;
        // A default name is replaced rather than extended; the player's own stays to edit.
        if (is_default_name(name)) name[0] = '\0';
        app.input.composing[0] = '\0';
        place_input_area(app, x0, x0 + FIELD_PAD + measure_text(name, NAME_SCALE) + 2);
        SDL_StartTextInput(app.window);
    }
}

void look_tiles(App& app, int side, float x0) {
    PlayerSetup& p = app.setup_players[side];
    for (int i = 0; i < LOOK_COUNT; i++) {
        const float tx = x0 + 205.0f * float(i);
        const bool hover = hit_rect(app.input, tx, 466, 185, 232);
        const bool chosen = i == p.look;
        const FocusTake focus =
            focus_take(frame_of(app), SDL_FRect{tx - 4, 462, 193, 240}, 16, true, false);
        if (chosen) {
            fill_round_rect(app.renderer, tx - 4, 462, 193, 240, 16, COLOUR_HIGHLIGHT);
            fill_round_rect(app.renderer, tx, 466, 185, 232, 13, COLOUR_BUTTON);
        } else {
            if (hover) fill_round_rect(app.renderer, tx - 4, 462, 193, 240, 16, COLOUR_FRAME);
            fill_round_rect(app.renderer, tx, 466, 185, 232, 13, COLOUR_TILE);
        }
        draw_piece(app.renderer, side, i, tx + 92.5f, 562, 150, 0, 255);
        text_bounds_push(SDL_FRect{tx, 466, 185, 232});
        draw_text_centred(app.renderer, tx + 92.5f, 660, 1.9f,
                          chosen ? COLOUR_TEXT : COLOUR_TEXT_DIM, "%s",
                          tr(PIECE_SETS[side].look_names[i]));
        text_bounds_pop();
        const bool clicked =
            control_active(app.input, control_id("look", tx, 466, 185, 232), tx, 466, 185, 232) &&
            hover && app.input.released;
        if (clicked || focus.pressed) {
            if (clicked) app.input.released = 0;
            p.look = i;
            sound_play(SOUND_PLACE);
        }
    }
}

void player_panel(App& app, int side) {
    const Frame frame = frame_of(app);
    const float x0 = PANEL_X[side];
    PlayerSetup& p = app.setup_players[side];
    const int look = clamp_look(p.look);
    draw_panel(app.renderer, x0 - 30, 124, 860, 600, COLOUR_PANEL, COLOUR_FRAME);
    fill_round_rect(app.renderer, x0 - 30, 124, 860, 10, 4, PIECE_SETS[side].look_colours[look]);
    text_bounds_push(SDL_FRect{x0 - 30, 124, 860, 600});
    if (side == 0)
        // TRANSLATORS: %s is the pieces' look (Shell, Gold, ...); at most 800 units wide.
        draw_text(app.renderer, x0, 154, 3.4f, COLOUR_TEXT, tr("%s pieces, below the board"),
                  tr(PIECE_SETS[side].look_names[look]));
    else
        draw_text(app.renderer, x0, 154, 3.4f, COLOUR_TEXT, tr("%s pieces, above the board"),
                  tr(PIECE_SETS[side].look_names[look]));

    name_field(app, side, x0);

    text_bounds_push(SDL_FRect{x0, 298, LABEL_ROOM_W, 56}); // left of its choices
    draw_text(app.renderer, x0, 312, 2.4f, COLOUR_TEXT, "%s", tr("Plays as"));
    text_bounds_pop();
    const char* plays_as[2];
    tr_each(PLAYS_AS, 2, plays_as);
    if (option_row(frame, x0 + 190, 298, 610, 56, plays_as, 2, &p.computer, true))
        stop_editing(app);

    // Perfect is offered only where its table is ready; elsewhere the row is as it always was.
    const int offered = setup_levels_offered(app);
    const char* levels[LEVEL_COUNT];
    for (int i = 0; i < LEVEL_COUNT; i++) levels[i] = tr(LEVEL_NAMES[i]);
    text_bounds_push(SDL_FRect{x0, 372, LABEL_ROOM_W, 56});
    draw_text(app.renderer, x0, 386, 2.4f, p.computer ? COLOUR_TEXT : COLOUR_TEXT_DIM, "%s",
              // TRANSLATORS: the computer player's strength, a label left of its choices.
              tr("Level"));
    text_bounds_pop();
    option_row(frame, x0 + 190, 372, 610, 56, levels, offered, &p.level, p.computer != 0);

    look_tiles(app, side, x0);
    text_bounds_pop();
}

void variant_tiles(App& app) {
    for (int i = 0; i < VARIANT_COUNT; i++) {
        const float x = 50.0f + 404.0f * float(i);
        const bool hover = hit_rect(app.input, x, 776, 380, 148);
        const bool chosen = i == app.setup_variant;
        const FocusTake focus =
            focus_take(frame_of(app), SDL_FRect{x - 7, 769, 394, 162}, 12, true, false);
        if (chosen)
            fill_round_rect(app.renderer, x - 7, 769, 394, 162, 12, COLOUR_HIGHLIGHT);
        else if (hover)
            fill_round_rect(app.renderer, x - 7, 769, 394, 162, 12, COLOUR_FRAME);
        draw_board_preview(app.renderer, i, x, 776, 380);
        text_bounds_push(SDL_FRect{x - 7, 931, 394, 149}); // the rule set's column, to the foot
        draw_text_centred(app.renderer, x + 190, 946, 2.4f,
                          chosen ? COLOUR_HIGHLIGHT : COLOUR_TEXT_DIM, "%s", tr(VARIANTS[i].name));
        for (int line = 0; line < 3; line++)
            draw_text_centred(app.renderer, x + 190, 982.0f + 25.0f * float(line), 1.6f,
                              COLOUR_TEXT_DIM, "%s", tr(VARIANT_LINES[i][line]));
        text_bounds_pop();
        const bool clicked =
            control_active(app.input, control_id("rules", x, 776, 380, 148), x, 776, 380, 148) &&
            hover && app.input.released;
        if (clicked || focus.pressed) {
            if (clicked) app.input.released = 0;
            app.setup_variant = i;
            sound_play(SOUND_CLICK);
        }
    }
}

} // namespace

void name_append(char* name, const char* text) {
    size_t length = std::strlen(name);
    for (const char* p = text; *p;) {
        size_t n = 1;
        while (p[n] && is_utf8_continuation(p[n])) ++n;
        // A character that does not fit is dropped with the rest of this frame's text, so
        // the name never ends in half a character.
        if (length + n > NAME_TEXT_BYTES) break;
        std::memcpy(name + length, p, n);
        length += n;
        p += n;
    }
    name[length] = '\0';
}

void name_backspace(char* name) {
    size_t length = std::strlen(name);
    while (length > 0 && is_utf8_continuation(name[length - 1])) --length;
    if (length > 0) --length;
    name[length] = '\0';
}

int setup_levels_offered(const App& app) {
    return tables_ready(app.tables, app.setup_variant) ? LEVEL_COUNT : LEVEL_PERFECT;
}

void setup_screen(App& app) {
    const Frame frame = frame_of(app);
    // A rule set without a table takes Perfect away: its players go back to Expert.
    for (PlayerSetup& p : app.setup_players)
        if (p.level >= setup_levels_offered(app)) p.level = LEVEL_EXPERT;
    draw_background(app.renderer);
    draw_text_centred(app.renderer, 960, 46, 5.5f, COLOUR_TEXT, "%s", tr("New Game"));
    ensure_default_names(app);

    // A click outside the edited field ends the editing and still presses what it lands on.
    if (app.input.released && app.name_edit != 0 &&
        !hit_rect(app.input, PANEL_X[app.name_edit - 1], FIELD_Y, FIELD_W, FIELD_H))
        stop_editing(app);

    player_panel(app, 0);
    player_panel(app, 1);
    variant_tiles(app);

    focus_main(frame);
    if (button(frame, 1320, 780, 550, 110, tr("Start game"), true)) {
        stop_editing(app);
        start_new_game(app);
        return;
    }
    draw_hint_line(app, 1320 + 275, 1008);
    const bool escape = app.name_edit == 0 && key_pressed(app.input, SDLK_ESCAPE);
    if (button(frame, 1320, 920, 550, 70, tr("Back"), true) || escape) {
        app.input.key = 0;
        stop_editing(app);
        app.screen = app.table.game_on ? SCREEN_PLAY : SCREEN_TITLE;
    }
}
