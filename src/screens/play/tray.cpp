// The dice tray and its Throw button.

#include "screens/play/play.h"

#include "app/app.h"

// Placeholders until the tray is drawn.
void dice_tray(App&, float, float, bool) {}
bool can_throw(const App&) {
    return false;
}
