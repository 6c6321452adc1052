/*
 * Linearises sRGB channel values through one shared table, derives luminance and the red
 * quantities from them, and packs the results into fixed-point codes per colour index.
 */
#include "flash/colour_measures.h"

#include <cmath>

namespace chroma {

namespace {

struct LinearTable {
  std::array<double, 256> values{};
  LinearTable() {
    for (int v = 0; v < 256; ++v) {
      const double c = v / 255.0;
      values[static_cast<std::size_t>(v)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
  }
};

const LinearTable& Linear() {
  // Built once, on the first call, even when several threads arrive together.
  static const LinearTable table;
  return table;
}

}  // namespace

double LinearIntensity(std::uint8_t value) { return Linear().values[value]; }

double RelativeLuminance(Rgb color) {
  return 0.2126 * LinearIntensity(color.r) + 0.7152 * LinearIntensity(color.g) + 0.0722 * LinearIntensity(color.b);
}

double RedMeasure(Rgb color) {
  const double excess = LinearIntensity(color.r) - LinearIntensity(color.g) - LinearIntensity(color.b);
  return excess > 0 ? excess * 320 : 0;
}

bool IsSaturatedRed(Rgb color) {
  const double r = LinearIntensity(color.r);
  const double sum = r + LinearIntensity(color.g) + LinearIntensity(color.b);
  // Black sums to 0 and stops at the first test; multiplying out the ratio needs no division.
  return sum > 0 && r >= 0.8 * sum;
}

void BuildMeasureTables(const std::array<Rgb, 256>& colors, MeasureTables& tables) {
  for (std::size_t i = 0; i < 256; ++i) {
    const Rgb color = colors[i];
    tables.luminance[i] = static_cast<std::uint16_t>(std::lround(RelativeLuminance(color) * kLuminanceScale));
    // Dividing by 320 returns the measure to 0..1, so pure red gives 32767 and bit 15 stays free
    // for the flag.
    const auto red = static_cast<std::uint16_t>(std::lround(RedMeasure(color) / 320 * kRedScale));
    tables.red[i] = static_cast<std::uint16_t>(red | (IsSaturatedRed(color) ? kSaturatedRedBit : 0));
    // Widened before the shift, as bit 15 of a saturated red would land in an int's sign bit.
    tables.both[i] = tables.luminance[i] | static_cast<std::uint32_t>(tables.red[i]) << 16;
  }
}

}  // namespace chroma
