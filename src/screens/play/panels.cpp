// Side panels and the status line.

#include "screens/play/play.h"

#include "app/app.h"

// Placeholders until the panels are drawn.
void side_panel(App&, int) {}
StatusLine status_text(const App&, int) {
    return {"", COLOUR_TEXT};
}
void piece_rows(App&, int) {}
