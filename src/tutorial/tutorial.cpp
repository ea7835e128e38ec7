#include "app/app.h"
#include "board/board.h"
#include "screens/screens.h"

// Until the screen is built it shows the table alone.
void tutorial_screen(App& app) {
    draw_background(app);
}
