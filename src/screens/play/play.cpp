#include "screens/play/play.h"

#include "app/app.h"
#include "board/board.h"

// Until the turn flow is built the play screen shows the table alone.
void play_screen(App& app) {
    draw_background(app);
}
void start_new_game(App&) {}
void resume_play(App&) {}
void throw_dice(App&) {}
void play_move(App&, int) {}
bool lost_turn_pending(App&) {
    return false;
}
int slide_ms(const App&) {
    return 0;
}
int slide_total_ms(const App&) {
    return 0;
}
bool slide_running(const App&) {
    return false;
}
bool throw_settled(const App&) {
    return false;
}
void move_sounds(App&) {}
void drive_computer(App&) {}
void start_thinking(App&, int, uint64_t) {}
void stop_thinking(App&) {}
int undo_count(const App&) {
    return 0;
}
bool autosave_write(App&) {
    return false;
}
bool save_named(App&) {
    return false;
}
bool load_game(App&, const char*) {
    return false;
}
bool autosave_resumable(App&) {
    return false;
}
