// The terminal's palettes and the maps from any colour into them. Nearness is perceptual:
// distance in the OKLab colour space, with hue and saturation weighted twice. Each map is a table over every colour at 5 bits per
// channel, built once on first use, so a cell costs a lookup, not a search.
//
// 256 colours: only the 6x6x6 cube (16..231) and the grey ramp (232..255), which show the
// same in nearly every terminal; entries 0..15 follow the user's theme and are not used.
// 16 colours: the eight colours and their bright forms, taken to look like the VGA text
// colours (as the Linux console shows them). Besides a plain colour a cell may show one of
// the shades ░ ▒ ▓, a mixture of a foreground and a background colour at 1/4, 1/2, 3/4.
#pragma once

#include <cstdint>

#include "video/frame.h"

namespace chroma {

// The colour a terminal shows for palette entry 0..255.
Rgb PaletteColor(int index);

struct Oklab {
  float l, a, b;
};
Oklab ToOklab(Rgb c);
// The perceptual distance of two colours (Euclidean in OKLab; 0.01 is about the least
// difference the eye sees).
float ColorDistance(Rgb x, Rgb y);

// The nearest colour of the cube and grey ramp: 16..255.
std::uint8_t Nearest256(Rgb c);
// The nearest of the 16 colours: 0..15.
std::uint8_t Nearest16(Rgb c);

// A cell of the 16-colour palette drawn with a shade: `fg` covers `coverage` quarters of
// the cell (0: a plain cell of `bg`; 1..3: ░ ▒ ▓).
struct ShadeMix {
  std::uint8_t coverage = 0;
  std::uint8_t fg = 0, bg = 0;
};
// The shade (or plain colour) of the 16 that looks nearest to `c`.
ShadeMix NearestShade(Rgb c);
// What a shade looks like from a distance: its colours mixed in linear light.
Rgb ShadeColor(ShadeMix mix);

// The OKLab value of a colour through the maps' grid of 32 levels per channel.
Oklab GridOklab(Rgb c);

// How a cell of two half cells (upper `top`, lower `bottom`) is drawn in 16 colours:
// whichever of an upper half block of the two nearest colours or the nearest shade of the
// cell's mean colour looks nearer to the two halves.
struct SixteenCell {
  bool half_block = false;  // true: `fg` above, `bg` below (plain when equal); false: `mix`
  std::uint8_t fg = 0, bg = 0;
  ShadeMix mix;
};
SixteenCell Draw16(Rgb top, Rgb bottom);

}  // namespace chroma
