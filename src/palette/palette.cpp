// Placeholder until the palette engine lands.
#include "palette/palette.h"

#include "video/color_table.h"

namespace chroma {

// Paints the 256 colour entries one colour through SetDacEntry, and defines the zero-initialised
// channel tables and directions.
std::array<std::uint8_t, 256> RedTable{}, GreenTable{}, BlueTable{};
std::array<std::uint8_t, 3> ChannelDirection{};

void FillPalette(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // An int counter is needed: a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int i = 0; i < 256; ++i) SetDacEntry(static_cast<std::uint8_t>(i), red, green, blue);
}
void SetupSimplePalette() {}
void SetupTricolorPalette() {}
void TricolorStep() {}
void RotateChannels() {}
void SetupBarsPalette() {}
void RotatePalette() {}
void PaletteStep() {}

}  // namespace chroma
