// The terminal picture as a pure function: a frame and what the terminal shows now go in,
// the bytes that bring the terminal up to date come out.
//
// Graphics: each cell shows two pixels of the picture one above the other as an upper half
// block, the upper one in the foreground colour and the lower one in the background; each
// half cell holds the average colour of the pixels it covers. The picture keeps 4:3 (or the
// 8:5 of square pixels) and sits in the middle of the terminal on black.
// Text: the 80x25 cells as characters in the colours of their text colours, centred; a
// terminal smaller than that gets a message instead.
//
// Colours in the terminal's depth: 24-bit, the 256-colour cube and grey ramp, the 16
// colours with the shades ░ ▒ ▓ besides the half blocks, or none (the picture by lightness
// in shades and half blocks, the text plain). Without UTF-8 each cell shows one pixel as a
// coloured space and the boxes of the text are drawn in + - |.
//
// Only cells that differ from the last output are written, colours only when they differ
// from the colours last set, and the cursor jumps over unchanged cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "terminal/color_depth.h"
#include "video/frame.h"

namespace chroma {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

// A colour as the terminal is told it: 0xRRGGBB in full colour, else the palette entry.
using Pen = std::uint32_t;

struct ShownCell {
  char32_t glyph = 0;  // 0: not known (anything written will differ)
  Pen fg = 0;
  Pen bg = 0;
  bool operator==(const ShownCell&) const = default;
};

// How the terminal draws: set before the first render; a change redraws every cell.
struct TerminalStyle {
  ColorDepth depth = ColorDepth::Full;
  bool utf8 = true;
  bool operator==(const TerminalStyle&) const = default;
};

// Where the picture sits on the terminal, in cells.
struct PictureLayout {
  int left = 0, top = 0, columns = 0, rows = 0;
};

// The most cells drawn. The picture needs no more (320 columns of pixels, 240 half rows at
// 4:3) and the text screen far fewer; a larger terminal gets this area in its middle and is
// cleared around it once, so nothing grows with a size a terminal may report.
constexpr int kMostDrawnColumns = 320;
constexpr int kMostDrawnRows = 120;

// What the terminal shows after the last output, kept between frames.
struct TerminalScreen {
  TerminalStyle style;
  TerminalStyle laid_out_style;
  TerminalSize terminal;            // the terminal's own size
  TerminalSize size;                // the area drawn: the terminal's size, at most the cap above
  int origin_left = 0, origin_top = 0;  // where that area starts on the terminal
  bool clear_around = false;        // the area is smaller than the terminal: clear it first
  DisplayMode mode = DisplayMode::Graphics;
  bool square_pixels = false;
  bool laid_out = false;
  PictureLayout picture;
  std::vector<ShownCell> cells;     // size.columns * size.rows, row-major
  Pen margin = 0;                   // the colour around the picture or the text
  // Pen colours last set; unknown after a re-layout.
  bool fg_known = false, bg_known = false;
  Pen fg = 0, bg = 0;
  // Graphics: the pixel span of each picture column and of each half row, with the
  // reciprocal of each half cell's pixel count.
  std::vector<std::uint16_t> x_begin, x_end, y_begin, y_end;
  std::vector<std::uint32_t> reciprocal;  // per (half row, column): 2^24 / pixel count
  std::vector<ShownCell> next;            // scratch: the cells of the frame being rendered
  std::string output;                     // scratch: room for the bytes of a whole redraw
};

// Where the picture goes on a terminal of this size: the largest 4:3 (or 8:5) rectangle of
// half cells, centred.
PictureLayout FitPicture(TerminalSize size, bool square_pixels);

// Appends to `out` the bytes that make the terminal show `frame`, wrapped in synchronized
// output, and updates `screen`; appends nothing when nothing changed. A size or mode other
// than last time redraws every cell. Any size is taken; the cells kept and the bytes written
// grow only up to kMostDrawnColumns x kMostDrawnRows.
void RenderToTerminal(const Frame& frame, TerminalSize size, bool square_pixels, TerminalScreen& screen,
                      std::string& out);

// The colours a shown cell gives its upper and lower half, as they look from a distance.
void ShownHalves(const TerminalScreen& screen, const ShownCell& cell, Rgb& top, Rgb& bottom);

// The smallest terminal that holds a text screen.
constexpr int kTextScreenMinColumns = 80;
constexpr int kTextScreenMinRows = 25;

}  // namespace chroma
