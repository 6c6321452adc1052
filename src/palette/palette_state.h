// Everything a palette step reads and changes, kept aside so that steps can be taken back:
// the colour table, the Tricolor channel tables and their directions. (The random source
// the Tricolor steps draw from is kept by state/random.h.)
#pragma once

#include <array>
#include <cstdint>

#include "video/color_table.h"

namespace chroma {

struct PaletteState {
  ColorTable colors{};
  std::array<std::uint8_t, 256> red{}, green{}, blue{};
  std::array<std::uint8_t, 3> directions{};
};

void SavePaletteState(PaletteState& state);
// Writes back what SavePaletteState kept; the colour table only where it differs.
void RestorePaletteState(const PaletteState& state);

}  // namespace chroma
