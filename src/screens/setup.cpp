#include "app/app.h"
#include "board/board.h"
#include "screens/screens.h"

// Until the screen is built it shows the table alone.
void setup_screen(App& app) {
    draw_background(app);
}

void ensure_default_names(App&) {}
