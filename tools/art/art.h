// The game's own artwork, drawn as SVG documents that rsvg-convert turns into the PNG files
// the program loads. Every picture is a pure function of its arguments (fixed seeds), so a
// build always makes the same files. Board pictures put their cells exactly where the
// program's board layout puts them: cells a fixed fraction of the picture's width, the grid
// centred horizontally, the middle row on the horizontal centre line.
#pragma once

#include "svg.h"

// What the program loads
bool art_board(Svg& svg, const char* key, double width, bool small); // false: unknown key
void art_piece(Svg& svg, int side, int look, double size);           // side 0 light, 1 dark
void art_die(Svg& svg, bool up, int image, double size);             // image 1 or 2
void art_table(Svg& svg, double width, double height);               // the table under all
void art_icon(Svg& svg, double size);                                // the window icon

// Pieces of drawing shared between pictures
void art_inlay_defs(Svg& svg); // gradients bevel, shell, lapis, carnelian; clip tile (cell units)
void art_rosette(Svg& svg, double cx, double cy, double cell); // the eight-petalled flower
void art_wood_grain(Svg& svg, Rng& rng, double x, double y, double w, double h, Rgb base,
                    double px); // grain lines over a rectangle, px = one output pixel
