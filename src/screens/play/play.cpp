#include "screens/play/play.h"

#include "app/app.h"
#include "board/board.h"

// Until the turn flow is built the play screen shows the table alone.
void play_screen(App& app) {
    draw_background(app);
}
