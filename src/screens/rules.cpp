// How to play: a fixed page of the rules and the keys.
#include "board/board.h"
#include "core/app.h"
#include "draw/button.h"
#include "draw/shapes.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "screens/screens.h"

namespace {

// A line starting with # is a heading (shown without the #), an empty line a gap, any other
// a paragraph line drawn as it stands, at most 1,490 canvas units wide at text scale 2.
constexpr const char* RULES_TEXT[] = {
    // TRANSLATORS: a heading of How to play; keep the # in front.
    N_("#The race"),
    N_("Both players race their pieces along a path over the board and home again. The first to "
       "bring all of them home wins."),
    N_("Throw the four dice. Each shows a white tip half of the time; the number of white tips, 0 "
       "to 4, is how far one piece must go."),
    N_("A piece enters with the same count, so a throw of 2 brings it to your second square. It "
       "leaves the board only by an exact throw."),
    N_("You must move if you can. If nothing can move, the turn is lost. Two of your own pieces "
       "never share a square."),
    "",
    // TRANSLATORS: a heading of How to play; keep the # in front.
    N_("#Meeting the other player"),
    N_("Your first four squares are yours alone. Then the paths meet. Land on a rival's piece and "
       "it goes back to the start."),
    N_("The rosettes, the squares with a flower, do two things: landing on one gives you another "
       "throw, and a piece on one is safe."),
    "",
    // TRANSLATORS: a heading of How to play; keep the # in front.
    N_("#The three games"),
    N_("The Royal Game: seven pieces, 14 squares. Along your own row, down the middle row, and "
       "back into your own row to leave."),
    N_("The Long Way Round: the same board, but past the middle row you go round the far end and "
       "leave through your rival's corner."),
    N_("Twenty Squares: five pieces on the long-tailed board. Up your own row and down the whole "
       "tail."),
    N_("The rules of the first come from a tablet written in Babylon in 177 BC. The other two are "
       "played by the same ones here."),
    "",
    // TRANSLATORS: a heading of How to play; keep the # in front.
    N_("#Playing"),
    N_("Press Throw (or the space bar), then click a piece with a green ring. Rest the mouse on it "
       "first to see where it would go."),
    N_("Space throw, or pause two computers  \xC2\xB7  Ctrl+Z undo  \xC2\xB7  Ctrl+S save  "
       "\xC2\xB7  "
       "Esc menu  \xC2\xB7  F11 full screen"),
    N_("Tab or the arrows ring a button, Return presses it  \xC2\xB7  Gamepad: D-pad, A press, B "
       "back, "
       "Start menu, X throw"),
};

constexpr float TEXT_X = 225, FIRST_Y = 156, LINE_WIDTH = 1490;
constexpr float HEADING_STEP = 46, GAP_STEP = 20, LINE_STEP = 37;

} // namespace

void rules_screen(App& app) {
    const Frame frame = frame_of(app);
    draw_background(app.renderer);
    draw_text_centred(app.renderer, 960, 40, 5.5f, COLOUR_TEXT, "%s", tr("How to Play"));
    draw_panel(app.renderer, 180, 130, 1560, 836, COLOUR_PANEL, COLOUR_FRAME);
    text_bounds_push(SDL_FRect{180, 130, 1560, 836});

    float y = FIRST_Y;
    for (const char* line : RULES_TEXT) {
        if (line[0] == '#') {
            draw_text(app.renderer, TEXT_X, y, 2.8f, COLOUR_HIGHLIGHT, "%s", tr(line) + 1);
            y += HEADING_STEP;
        } else if (line[0] == '\0') {
            y += GAP_STEP;
        } else {
            // A translation longer than the panel's room is drawn smaller, never past its edge.
            const char* text = tr(line);
            draw_text(app.renderer, TEXT_X, y, fit_scale(text, 2.0f, LINE_WIDTH), COLOUR_TEXT, "%s",
                      text);
            y += LINE_STEP;
        }
    }
    text_bounds_pop();

    if (button(frame, 760, 990, 400, 70, tr("Back"), true) || key_pressed(app.input, SDLK_ESCAPE)) {
        app.input.key = 0;
        app.screen = app.back_screen;
    }
}
