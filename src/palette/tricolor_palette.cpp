// The Tricolor palette: one triangular ramp per colour channel, each channel table sliding
// in its own direction by one to four entries per step.
#include "palette/palette.h"

#include <algorithm>

#include "state/random.h"
#include "video/color_table.h"

namespace chroma {

std::array<std::uint8_t, 256> RedTable{}, GreenTable{}, BlueTable{};
std::array<std::uint8_t, 3> ChannelDirection{};

namespace {

// The ramp 0, 1, ..., 63, 62, ..., 0 over the 127 entries from `offset` (at most 128).
void PlaceRamp(std::array<std::uint8_t, 256>& table, int offset) {
  for (int i = 0; i <= 63; ++i) table[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(i);
  for (int i = 62; i >= 0; --i) table[static_cast<std::size_t>(offset + 126 - i)] = static_cast<std::uint8_t>(i);
}

void DrawDirections() {
  for (auto& direction : ChannelDirection) direction = static_cast<std::uint8_t>(RandomRound());
}

}  // namespace

void SetupTricolorPalette() {
  RedTable.fill(0);
  GreenTable.fill(0);
  BlueTable.fill(0);
  PlaceRamp(RedTable, RandomBelow(127));
  PlaceRamp(GreenTable, RandomBelow(129));
  PlaceRamp(BlueTable, RandomBelow(129));
  DrawDirections();
}

// n + 1 single-entry rotations in one direction are one rotation by n + 1 entries.
void RotateChannels() {
  std::array<std::uint8_t, 256>* const tables[3] = {&RedTable, &GreenTable, &BlueTable};
  for (int channel = 0; channel < 3; ++channel) {
    const int positions = RandomBelow(4) + 1;
    auto& table = *tables[channel];
    if (ChannelDirection[static_cast<std::size_t>(channel)] == 0) {
      std::rotate(table.begin(), table.begin() + positions, table.end());  // entry j takes j + n
    } else {
      std::rotate(table.begin(), table.end() - positions, table.end());    // entry j takes j - n
    }
  }
}

void TricolorStep() {
  for (int entry = 0; entry < 256; ++entry) {
    const auto i = static_cast<std::size_t>(entry);
    SetDacEntry(static_cast<std::uint8_t>(entry), RedTable[i], GreenTable[i], BlueTable[i]);
  }
  RotateChannels();
  if (RandomBelow(100) == 1) DrawDirections();
}

}  // namespace chroma
