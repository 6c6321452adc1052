// The Bars palette: bars of three to nine entries in random colours, separated by random
// gaps of black.
#include "palette/palette.h"

#include "state/random.h"
#include "video/color_table.h"

namespace chroma {

void SetupBarsPalette() {
  FillPalette(0, 0, 0);
  int start = 0;
  for (;;) {
    const int length = RandomBelow(7);
    const auto red = static_cast<std::uint8_t>(RandomBelow(64));
    const auto green = static_cast<std::uint8_t>(RandomBelow(64));
    const auto blue = static_cast<std::uint8_t>(RandomBelow(64));
    for (int k = 0; k <= length + 2; ++k) SetDacEntry(static_cast<std::uint8_t>((start + k) % 256), red, green, blue);
    const int gap = RandomBelow(60);
    const int next = start + length + gap;
    if (next >= 255) break;
    start = next + 1;
  }
}

}  // namespace chroma
