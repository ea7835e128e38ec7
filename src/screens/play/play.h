#pragma once
// The play screen: the game on the board, its turn flow, panels, dice tray and menu.
//
// A turn has no state variable of its own: each frame reads it from the Game (throw,
// winner, side to move, last move) and from the App's time stamps against `now`. The
// operations here are the only ones that change the game on the screen; the tutorial uses
// the same throw, move, timing and sound steps on its lesson games. The computer player's
// search runs on at most one worker thread, which owns a copy of the game without its seed,
// or without threads in slices between frames; everything that replaces or rewinds the game
// stops the worker first. Main thread only.

#include <cstdint>

#include "board/board.h"
#include "draw/shapes.h"

struct App;
struct Game;

// ---- Timings (ms of frame time; STEP_MS, CAPTURE_MS and SETTLE_MS are in board.h) ----------

constexpr uint64_t PASS_MS = 2050;         // a lost turn passes this long after its throw
constexpr uint64_t AUTO_THROW_MS = 450;    // auto_throw: a human's dice go after turn_clock
constexpr uint64_t RESULT_DELAY_MS = 500;  // result panel after the winning slide ends
constexpr uint64_t COMPUTER_WAIT_MS = 350; // a computer's wait when it plays a human
constexpr int AI_DELAY_COUNT = 7;
inline constexpr uint64_t AI_DELAY_MS[AI_DELAY_COUNT] = {0, 500, 1000, 2000, 3000, 5000, 8000};

// ---- Where the board stands (the tutorial's lessons use the same place) ------------------

constexpr float PLAY_BOARD_X = 30, PLAY_BOARD_Y = 540, PLAY_BOARD_W = 1500;

// ---- The frame ------------------------------------------------------------------------------

void play_screen(App& app); // one frame of the game on the board
// The board's part of a frame, the tutorial's too: before drawing, the piece the pointer
// offers; after, the move of that piece when the click's press began on it.
void board_hover(App& app, const BoardLayout* layout, bool may_choose); // sets play.hover_from
bool board_click(App& app, const BoardLayout* layout); // true when a clicked piece moved

// ---- Changing the game on the screen --------------------------------------------------------

void start_new_game(App& app);      // from setup_players and setup_variant; opens the play screen
void resume_play(App& app);         // opens the play screen on the Game now in the App
void throw_dice(App& app);          // throws for the side to move; nothing if thrown or won
void play_move(App& app, int from); // the move of the piece on `from`, -1 a lost turn

// ---- Predicates and timings -----------------------------------------------------------------

bool both_computers(const App& app); // the computer plays both sides of the table
bool lost_turn_pending(App& app);    // thrown and nothing can move; passes the turn when due
int slide_ms(const App& app);        // slide_steps * STEP_MS
int slide_total_ms(const App& app);  // slide_ms, plus CAPTURE_MS after a capture
bool slide_running(const App& app);  // the last move's animation is still on
bool throw_settled(const App& app);  // a throw is made and its dice have stopped
void move_sounds(App& app);          // the sounds due for the move animation; once a frame
void drive_computer(App& app);       // the computer player's turn; at the end of each frame

// ---- The computer's worker ------------------------------------------------------------------

void start_thinking(App& app, int level, uint64_t seed); // search a seedless copy on
                                                         // "pellani-ai", else in slices here
                                                         // (think_slice), else at once here
bool think_slice(App& app, double ms); // resumes a search in slices for about `ms`: true while
                                       // it has more to do; false at once for any other
bool thinking(const App& app);         // a search is on, on its thread or in slices, its
                                       // answer perhaps in and not yet taken
void join_thinking(App& app);          // a search whose answer is in: its thread joined or
                                       // its fiber freed
void stop_thinking(App& app);          // cancel and join a running worker; drop an untaken answer

// ---- The coach: hint, win-chance bar, tutor ------------------------------------------------

void coach_play_reset(App& app);            // drops both asks, closes the hint, lets a held move
                                            // go: the game is replaced or opened again
bool coach_play_thinking(const App& app);   // an ask of the game on the board is being answered
bool coach_play_slice(App& app, double ms); // resumes its asks in slices for about `ms` in all:
                                            // true while they have more to do
bool hint_available(const App& app);        // the person to move may ask for a hint now
void ask_hint(App& app);            // the hint of the position now, counted once for the mover;
                                    // again for the same position puts it away or back
bool tutor_holding(const App& app); // the tutor holds a picked move until it is answered

// ---- Side panels and dice tray --------------------------------------------------------------

struct StatusLine {
    const char* text; // a constant text, "" for none
    Rgba colour;
};

struct PieceRowCounts {
    int waiting; // pieces shown in the waiting row
    int home;    // pieces shown in the home row
};

struct TrayMetrics {
    float die;          // a die's size
    float number_scale; // text scale of the number thrown
};

void panel_backing(App& app, int side);            // the frame and the panel alone
void panel_contents(App& app, int side);           // the rest, over the backing
Rgba panel_frame_colour(const App& app, int side); // the frame round the panel; 0 for none
StatusLine status_text(const App& app, int side);  // the panel's status line
void piece_rows(App& app, int side);               // waiting and home rows, slides allowed for
PieceRowCounts piece_row_counts(const App& app, int side); // the rows' pieces, less those
                                                           // still sliding or flying to them
void dice_tray(App& app, float top, float height,
               bool interactive);       // dice, number and Throw button; throws when asked
bool can_throw(const App& app);         // the human to move may throw now
TrayMetrics tray_metrics(float height); // die size and number scale of a tray this high

// ---- Undo -----------------------------------------------------------------------------------

int undo_count(const App& app); // record entries Undo takes back now; 0: not possible

// ---- Saving ---------------------------------------------------------------------------------

bool autosave_write(App& app); // the game to "autosave.json"; failures are logged only
bool save_named(App& app);     // "save-<stamp>.json", with the "Game saved" toast or an error
bool load_game(App& app, const char* file_name); // a data-folder file onto the board, or a
                                                 // "Could not load" toast and no change
bool autosave_resumable(App& app);               // the autosave reads and its game is not won
void note_start(App& app, const Game& game);     // the game on the board begins at game's pieces
                                                 // (set up from text); saves record them. A new
                                                 // game clears it
const Game* game_start(const App& app);          // where that game began, for undo to replay from;
                                                 // null for the standard start
