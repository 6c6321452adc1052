/*
 * Copies the palette's tables into a caller's PaletteState and back, sending colours through
 * SetDacEntry and assigning the rest directly.
 */
#include "palette/palette_state.h"

#include "palette/palette.h"

namespace chroma {

void SavePaletteState(PaletteState& state) {
  state.colors = CurrentColorTable();
  state.red = RedTable;
  state.green = GreenTable;
  state.blue = BlueTable;
  state.directions = ChannelDirection;
}

void RestorePaletteState(const PaletteState& state) {
  const ColorTable& now = CurrentColorTable();
  for (std::size_t i = 0; i < state.colors.size(); ++i) {
    const DacColor color = state.colors[i];
    if (now[i] != color) SetDacEntry(static_cast<std::uint8_t>(i), color.red, color.green, color.blue);
  }
  // TricolorStep rewrites the colour table from these, so restoring the colours alone would last
  // only until the next step.
  RedTable = state.red;
  GreenTable = state.green;
  BlueTable = state.blue;
  ChannelDirection = state.directions;
}

}  // namespace chroma
