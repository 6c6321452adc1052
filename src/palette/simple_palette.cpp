// The Simple palette: one colour wandering in unit steps from one random colour to the next,
// turning back toward the colour of entry 0 near the end of the table.
#include "palette/palette.h"

#include "state/random.h"
#include "video/color_table.h"

namespace chroma {

std::array<std::uint8_t, 3> CurrentColor{}, TargetColor{};

void SetupSimplePalette() {
  for (int channel = 0; channel < 3; ++channel) {
    CurrentColor[channel] = static_cast<std::uint8_t>(RandomBelow(63));
    TargetColor[channel] = static_cast<std::uint8_t>(RandomBelow(63));
  }
  for (int entry = 0; entry < 256; ++entry) {
    for (int channel = 0; channel < 3; ++channel) {
      if (CurrentColor[channel] < TargetColor[channel]) ++CurrentColor[channel];
      else if (CurrentColor[channel] > TargetColor[channel]) --CurrentColor[channel];
    }
    if (CurrentColor == TargetColor) {
      if (entry <= 190) {
        for (int channel = 0; channel < 3; ++channel) TargetColor[channel] = static_cast<std::uint8_t>(RandomBelow(63));
      } else {
        GetDacEntry(0, TargetColor[0], TargetColor[1], TargetColor[2]);
      }
    }
    SetDacEntry(static_cast<std::uint8_t>(entry), CurrentColor[0], CurrentColor[1], CurrentColor[2]);
  }
}

}  // namespace chroma
