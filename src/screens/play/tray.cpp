// The dice tray: the four dice of the last throw, their tumble, the number thrown and the
// Throw button.

#include <SDL3/SDL.h>

#include <cmath>

#include "board/board.h"
#include "core/app.h"
#include "core/settings.h"
#include "draw/button.h"
#include "draw/text.h"
#include "i18n/i18n.h"
#include "rules/rules.h"
#include "screens/play/play.h"

namespace {
constexpr float TRAY_X = 1560, TRAY_W = 330, TRAY_CX = 1725;
constexpr float MAX_DIE = 118;
constexpr Rgba NUMBER_SPENT = 0xFF827E82; // the last throw, once its move is made

// What the tray shows: the throw in hand, else the last move's spent throw, dimmed, until the
// next one; nothing before the first. Read from the game alone, so that a game loaded, or put
// aside for the tutorial and brought back, shows its own dice.
struct TrayState {
    int faces[4]; // 1 marked tip up
    int number;
};

TrayState tray_shown(const Game& game) {
    TrayState shown{};
    if (game.roll >= 0) {
        dice_faces(game, shown.faces);
        shown.number = game.roll;
    } else if (game.moves_played > 0) {
        const int spent = game.moves_played - 1;
        shown.number = game.move_log[spent].roll;
        throw_faces(game.seed, spent, shown.number, shown.faces);
    }
    return shown;
}

// The dice in two columns and two rows from `top` (the tray's top plus its margin).
void draw_dice(App& app, const TrayState& shown, float top, float c, bool tumbling) {
    const Game& game = app.table.game;
    // While tumbling m falls from 1 to 0: a bounce that dies away and a spin that slows.
    const float m = tumbling ? 1.0f - float(app.now - app.play.thrown_at) / float(SETTLE_MS) : 0.0f;
    // Every die flickers together, marked for one 90 ms slot in three.
    const bool flicker_up = (app.now / 90) % 3 == 0;
    for (int i = 0; i < 4; i++) {
        float cx = i % 2 ? TRAY_CX + 0.62f * c : TRAY_CX - 0.62f * c;
        float cy = top + 0.6f * c + float(i / 2) * 1.12f * c;
        // A fixed slant that changes from move to move.
        float a = float((71 * i + 47 * game.moves_played) % 60 - 30);
        bool up = shown.faces[i] != 0;
        if (tumbling) {
            cy -= 0.5f * c * std::fabs(std::sin(3 * PI * m + float(i))) * m;
            a += (i % 2 ? 900.0f : -900.0f) * m * m;
            up = flicker_up;
        }
        draw_die(app.renderer, up, i, cx, cy, c, a);
    }
}
} // namespace

TrayMetrics tray_metrics(float height) {
    const float c = 0.2f * height;
    if (c > MAX_DIE) return {MAX_DIE, 8};
    return {c, height < 450 ? 5.5f : 8.0f};
}

bool can_throw(const App& app) {
    const Game& game = app.table.game;
    if (!app.table.game_on || game.winner != -1 || app.play.menu_open || game.roll != -1)
        return false;
    if (game.turn < 0 || game.turn > 1 || app.table.players[game.turn].computer) return false;
    return !slide_running(app);
}

void dice_tray(App& app, float top, float h, bool interactive) {
    const Frame frame = frame_of(app);
    const Game& game = app.table.game;
    const TrayMetrics size = tray_metrics(h);
    const float c = size.die, d = size.number_scale;

    const bool falling = game.roll != -1 && app.now < app.play.thrown_at + SETTLE_MS;
    // Reduced motion shows the faces at once; the pause before a piece is picked stays.
    const bool tumbling = falling && g_settings.motion != 1;
    if (tumbling) frame_wake_at(app, 0);
    if (falling && !tumbling) frame_wake_at(app, app.play.thrown_at + SETTLE_MS);
    const TrayState shown = tray_shown(game);

    draw_panel(app.renderer, TRAY_X, top, TRAY_W, h, COLOUR_PANEL, COLOUR_FRAME);
    const float e = top + 0.05f * h;
    draw_dice(app, shown, e, c, tumbling);

    const float b = top + h - 104;
    app.play.throw_button_y = b + 40;
    if (!tumbling && (game.roll >= 0 || game.moves_played > 0))
        draw_text_centred(app.renderer, TRAY_CX, ((2.35f * c + e) + b) / 2 - 4 * d, d,
                          game.roll >= 0 ? COLOUR_HIGHLIGHT : NUMBER_SPENT, "%d", shown.number);

    bool asked = false;
    if (interactive && can_throw(app)) {
        fill_round_rect(app.renderer, 1579, b - 5, 292, 90, 15, COLOUR_HIGHLIGHT);
        const bool clicked = button(frame, 1584, b, 282, 80, trc("button", "Throw"), true);
        const bool auto_due = g_settings.auto_throw && !app.in_lesson &&
                              app.now >= app.play.turn_clock + AUTO_THROW_MS;
        if (g_settings.auto_throw && !app.in_lesson)
            frame_wake_at(app, app.play.turn_clock + AUTO_THROW_MS);
        asked = clicked || key_pressed(app.input, SDLK_SPACE) ||
                key_pressed(app.input, SDLK_RETURN) || auto_due;
    } else {
        button(frame, 1584, b, 282, 80, trc("button", "Throw"), false);
    }
    if (!asked) return;
    // The key is spent on the throw, so nothing later in the frame acts on it too.
    app.input.key = 0;
    if (game.roll == -1 && game.winner == -1) throw_dice(app);
}
