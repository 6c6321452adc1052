// One frame value for every output (window, terminal, recorders): what the display shows
// now, with the colour table expanded to 8 bits per channel.
#pragma once

#include <array>
#include <cstdint>

#include "video/display_mode.h"
#include "video/screen_buffer.h"
#include "video/text_screen.h"

namespace chroma {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Frame {
  DisplayMode mode = DisplayMode::Graphics;
  std::array<std::uint8_t, kScreenBytes> pixels{};  // graphics mode: colour indexes
  std::array<Rgb, 256> colors{};                    // the colour table, 8 bits per channel
  TextCells text{};                                 // text mode: the 80x25 cells
};

// Fills the frame from the live display state.
void CaptureFrame(Frame& frame);
// The colour table as it stands now, in 8-bit colours.
void CaptureColors(std::array<Rgb, 256>& colors);

// The 8-bit colour in which a text colour 0..15 shows through the frame's colour table.
Rgb TextColorRgb(const Frame& frame, std::uint8_t color);

}  // namespace chroma
