#include "video/frame.h"

#include "video/color_table.h"

namespace chroma {

void CaptureFrame(Frame& frame) {
  frame.mode = CurrentDisplayMode();
  frame.pixels = VgaScreen.pixels;
  const ColorTable& table = CurrentColorTable();
  for (std::size_t i = 0; i < 256; ++i) {
    frame.colors[i] = {ExpandIntensity(table[i].red), ExpandIntensity(table[i].green),
                       ExpandIntensity(table[i].blue)};
  }
  frame.text = CurrentTextCells();
}

Rgb TextColorRgb(const Frame& frame, std::uint8_t color) {
  return frame.colors[TextColorEntry(color)];
}

}  // namespace chroma
