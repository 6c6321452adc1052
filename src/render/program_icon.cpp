#include "render/program_icon.h"

#include <algorithm>
#include <cmath>

#include "patterns/pattern_color.h"
#include "patterns/trig_tables.h"
#include "video/color_table.h"

namespace chroma {

namespace {

constexpr std::uint8_t kIconPattern = 53;
// The slice of the texture that one eighth of the circle shows, from its corner (0, 0).
constexpr double kSliceTexels = 60.0;

// A ramp 0 .. 63 .. 0 over the 127 entries from `offset`, as the Tricolor palette places them.
std::uint8_t Ramp(int entry, int offset) {
  const int i = entry - offset;
  if (i < 0 || i > 126) return 0;
  return static_cast<std::uint8_t>(i <= 63 ? i : 126 - i);
}

}  // namespace

std::vector<std::uint8_t> DrawProgramIcon(int size) {
  BuildTrigTables();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  const double radius = size / 2.0;
  const double texels_per_pixel = kSliceTexels / radius;
  // Each pixel averages a grid of samples about one texel apart, so small icons stay smooth.
  const int samples = std::clamp(static_cast<int>(std::ceil(texels_per_pixel)), 1, 16);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - radius;
      const double dy = y + 0.5 - radius;
      const double coverage = std::clamp(radius - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
      if (coverage == 0.0) continue;
      double sum[3] = {0, 0, 0};
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          // Folded into one eighth: both mirrors, then the diagonal.
          double u = std::fabs(dx - 0.5 + (sx + 0.5) / samples);
          double v = std::fabs(dy - 0.5 + (sy + 0.5) / samples);
          if (u < v) std::swap(u, v);
          const auto tx = static_cast<std::int16_t>(std::min(u * texels_per_pixel, 319.0));
          const auto ty = static_cast<std::int16_t>(std::min(v * texels_per_pixel, 199.0));
          const int c = PatternColorOf(kIconPattern, tx, ty);
          sum[0] += ExpandIntensity(Ramp(c, 0));
          sum[1] += ExpandIntensity(Ramp(c, 64));
          sum[2] += ExpandIntensity(Ramp(c, 128));
        }
      }
      std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      for (int channel = 0; channel < 3; ++channel) {
        pixel[channel] = static_cast<std::uint8_t>(std::lround(sum[channel] / (samples * samples)));
      }
      pixel[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
    }
  }
  return rgba;
}

}  // namespace chroma
