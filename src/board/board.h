#pragma once
// The board on the canvas: artwork and piece sets, the layout of squares and trays, and the
// drawing of boards, pieces, dice and the living board of the table's game.
//
// One BoardLayout (left edge, centre line, width, rule set) says where a board goes; the same
// geometry serves drawing and the pointer test, so a piece is clicked where it is drawn.
// Artwork is decoded at start-up on threads of its own into module state and kept for the
// run; a picture becomes a texture when first drawn. Any picture may be missing, and every
// operation that would draw it paints a stand-in from shapes instead. Nothing here changes the game
// or any timing: each function takes what it reads (a renderer, the frame's context, the table
// and the play state, the input) and draws, never the whole App.

#include <cstdint>

#include "draw/shapes.h"
#include "i18n/i18n.h"

struct Frame;
struct Game;
struct Input;
struct PlayState;
struct Table;
struct SDL_Renderer;
struct SDL_Texture;

// ---- Piece sets -----------------------------------------------------------------------------

constexpr int LOOK_COUNT = 4; // looks per side; a Look is an index 0..3

struct PieceSet {
    const char* file_stem;              // "light" or "dark": image names "%s_%d", look + 1
    const char* look_names[LOOK_COUNT]; // shown on the setup screen
    Rgba look_colours[LOOK_COUNT];      // the stand-in piece's paint and the setup swatch
};

inline constexpr PieceSet PIECE_SETS[2] = {
    {"light",
     // TRANSLATORS: the looks of the pieces, their materials, shown under tiles 185 units wide.
     {N_("Shell"), N_("Gold"), N_("Ivory"), N_("Turquoise")},
     {0xFFDCE6EC, 0xFF48B8DE, 0xFFAAD6EE, 0xFFBEC85C}},
    {"dark",
     {N_("Lapis"), N_("Obsidian"), N_("Carnelian"), N_("Malachite")},
     {0xFFC8543A, 0xFF786A6E, 0xFF283ACE, 0xFF5C9622}},
};

int clamp_look(int look); // look 0..3 as given, anything else 0

// ---- Artwork (module state, loaded once) ----------------------------------------------------

SDL_Texture* load_image(SDL_Renderer* renderer, const char* asset_root, const char* subfolder,
                        const char* name); // linear-filtered texture, or null after one log line
void art_begin(const char* asset_root);    // starts decoding every picture on threads of its own;
                                           // each is made on first use (may precede SDL_Init)
void art_attach(SDL_Renderer* renderer);   // where art_begin's pictures are made, on the
                                           // drawing thread
void load_piece_art(SDL_Renderer* renderer, const char* asset_root); // 8 pieces, then 4 dice
void load_board_art(SDL_Renderer* renderer, const char* asset_root); // boards, small, table
void free_piece_art();                                               // pieces and dice
void free_board_art();                                               // boards and table

int die_slot(bool up, int image);               // 0..3: down 1, down 2, up 1, up 2 (low bit)
SDL_Texture* piece_texture(int side, int look); // null when missing; bad look -> look 0
SDL_Texture* die_texture(bool up, int image);   // null when missing
SDL_Texture* board_texture(int variant);        // null when missing or out of range
SDL_Texture* small_board_texture(int variant);  // null when missing or out of range
SDL_Texture* table_texture();                   // null when missing
// ---- Layout ---------------------------------------------------------------------------------

struct BoardLayout {
    float x;     // left edge, canvas units
    float y;     // centre line: the y of the middle row's centres
    float width; // the board's width
    int variant; // rule-set index
};

struct BoardPoint {
    float x;
    float y;
};

inline constexpr float CELL_FACTOR[3] = {0.112f, 0.112f, 0.078f}; // cell / width, by rule set
constexpr float TRAY_PIECE_SIZE = 64;   // pieces in the waiting and home rows
constexpr float TRAY_STEP = 70;         // between neighbouring slots of a row
constexpr float TRAY_WAITING_X = 535;   // centre of waiting slot 0
constexpr float TRAY_HOME_X = 1065;     // centre of home slot 0
constexpr float TRAY_Y[2] = {978, 140}; // light's row below the board, dark's above

float cell_size(const BoardLayout* layout);  // width * CELL_FACTOR
float piece_size(const BoardLayout* layout); // 0.8 of a cell: pieces on the board
BoardPoint square_point(const BoardLayout* layout, int side, int square); // centre, 1..L
BoardPoint tray_point(int side, bool home, int slot);                     // waiting/home slot
BoardPoint piece_point(const BoardLayout* layout, int side, int square,
                       int slot); // square_point on the path, else waiting (<=0) or home slot

// ---- Table and boards -----------------------------------------------------------------------

void draw_background(SDL_Renderer* renderer); // the table over the whole canvas; every screen
                                              // starts with it
void draw_board_substitute(SDL_Renderer* renderer, const BoardLayout* layout); // board of shapes
void draw_board(SDL_Renderer* renderer, const BoardLayout* layout); // image or stand-in, shadowed
void draw_board_preview(SDL_Renderer* renderer, int variant, float x, float y,
                        float width); // small board, top-left at (x, y), no shadow

// ---- Pieces, dice, routes -------------------------------------------------------------------

void draw_piece(SDL_Renderer* renderer, int side, int look, float cx, float cy, float size,
                float lift, int alpha); // centred; lift raises and grows it; alpha 0..255
void draw_die(SDL_Renderer* renderer, bool up, int image, float cx, float cy, float size,
              float angle); // angle in degrees clockwise; image 0/1 picks the drawing
void draw_route(SDL_Renderer* renderer, const BoardLayout* layout, int side, int from,
                int to); // green dotted line over an outline, square by square

// ---- The living board -----------------------------------------------------------------------
// The move timings and the choosing predicate are kept here, below the play screen and the
// tutorial that share them, since the scene needs them and must not depend on its callers.

constexpr uint64_t STEP_MS = 170;    // slide time per square travelled
constexpr uint64_t CAPTURE_MS = 480; // a taken piece's flight after the mover arrives
constexpr uint64_t SETTLE_MS = 750;  // the dice tumble this long; no piece is picked before

// Where the last move's animation stands at the frame's clock: the one answer for the scene,
// the panels, the tray and the turn flow.
struct SlideClock {
    uint64_t elapsed; // ms since the slide began, 0 before it; SLIDE_OVER_MS with none
    uint64_t slide;   // the mover's time: its squares times STEP_MS
    uint64_t flight;  // when a taken piece has landed in its row: slide + CAPTURE_MS
    bool sliding;     // the mover is on its way
    bool flying;      // a taken piece is on its way back to its row
    bool running;     // either: the move's animation is not over
};
constexpr uint64_t SLIDE_OVER_MS = 1000000000; // the elapsed time of no slide: long over

constexpr Rgba HINT_RING = 0x96FF82; // rings on movable pieces and the panel; alpha pulses

SlideClock slide_clock(const Game& game, const PlayState& play,
                       uint64_t now);      // the last move's animation at now
int look_of(const Table& table, int side); // side's piece look on the table, 0..3
bool can_choose(const Table& table, const PlayState& play,
                uint64_t now); // the human to move may pick a piece now (play, tutorial)
int piece_at_pointer(const Input& input, const Game& game,
                     const BoardLayout* layout); // from square of the legal move under the
                                                 // pointer, 0 waiting, -1 none
int piece_at(const Game& game, const BoardLayout* layout, float x, float y); // the same at x, y
int piece_pressed(const Input& input, const Game& game,
                  const BoardLayout* layout); // the same where the press began; -1 unless held
                                              // or just released
void draw_board_scene(const Frame& frame, const Table& table, const PlayState& play,
                      const BoardLayout* layout); // board, pieces, marks, previews, and the
                                                  // move animations; asks for the frames they need
void draw_scene_over_board(const Frame& frame, const Table& table, const PlayState& play,
                           const BoardLayout* layout); // the same, the board drawn
float scene_pulse(uint64_t now);                       // 0..1, about every 1.26 s
