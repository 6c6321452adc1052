// Whole-table operations on the colour table and the step that animates the current palette.
#include "palette/palette.h"

#include "state/settings.h"
#include "video/color_table.h"

namespace chroma {

void FillPalette(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  for (int entry = 0; entry < 256; ++entry) SetDacEntry(static_cast<std::uint8_t>(entry), red, green, blue);
}

// Simple and Bars keep no tables of their own: the colour table is read back and written
// one entry lower, entry 0 going round to 255.
void RotatePalette() {
  std::uint8_t held_red, held_green, held_blue;
  GetDacEntry(0, held_red, held_green, held_blue);
  for (int k = 1; k < 256; ++k) {
    std::uint8_t red, green, blue;
    GetDacEntry(static_cast<std::uint8_t>(k), red, green, blue);
    SetDacEntry(static_cast<std::uint8_t>(k - 1), red, green, blue);
  }
  SetDacEntry(255, held_red, held_green, held_blue);
}

void PaletteStep() {
  if (Settings.Palette == "Simple" || Settings.Palette == "Bars") {
    RotatePalette();
  } else {
    TricolorStep();
  }
}

}  // namespace chroma
