/*
 * Copies the live mode, pixels, colours and cells whichever mode is on, so later drawing leaves a
 * captured frame unchanged.
 */
#include "video/frame.h"

#include "video/color_table.h"

namespace chroma {

void CaptureColors(std::array<Rgb, 256>& colors) {
  const ColorTable& table = CurrentColorTable();
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // Full 6-bit range maps to full 8-bit range: 63 gives 255, 32 gives 130.
    colors[i] = {ExpandIntensity(table[i].red), ExpandIntensity(table[i].green), ExpandIntensity(table[i].blue)};
  }
}

void CaptureFrame(Frame& frame) {
  frame.mode = CurrentDisplayMode();
  frame.pixels = VgaScreen.pixels;
  CaptureColors(frame.colors);
  frame.text = CurrentTextCells();
}

Rgb TextColorRgb(const Frame& frame, std::uint8_t color) {
  return frame.colors[TextColorEntry(color)];
}

}  // namespace chroma
