// The 256-entry colour table (the DAC): three 6-bit intensities per entry, read back exactly.
#pragma once

#include <array>
#include <cstdint>

namespace chroma {

struct DacColor {
  std::uint8_t red, green, blue;  // 0..63
  bool operator==(const DacColor&) const = default;
};

using ColorTable = std::array<DacColor, 256>;

// The live table. The display shows it at its next refresh.
const ColorTable& CurrentColorTable();
// Bumped by every write, so a back end can tell whether the colours changed.
std::uint64_t ColorTableVersion();

void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void GetDacEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

// Loads the colours the adapter holds after a switch to text mode.
void LoadTextModeColors();

// A 6-bit intensity as 8 bits: (v*255 + 31) / 63, rounded.
constexpr std::uint8_t ExpandIntensity(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

}  // namespace chroma
