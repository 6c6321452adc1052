// Selection of the formula and conversion of its result into a colour index.
#include "patterns/pattern_color.h"

#include "patterns/pattern_terms.h"
#include "shell/settings.h"

namespace chroma {

std::uint8_t PatternColorOf(std::uint8_t pattern, std::int16_t x, std::int16_t y) {
  using namespace patterns;
  const Real rx = x;
  const Real ry = y;
  const Word wx = x;
  const Word wy = y;
  std::int32_t value = 0;
  if (pattern <= 34) {
    value = CatalogueValue0To34(pattern, rx, ry, wx, wy);
  } else if (pattern < kPatternCount) {
    value = CatalogueValue35To68(pattern, rx, ry, wx, wy);
  }
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value));
}

void RenderPatternColumn(std::uint8_t pattern, std::int16_t x, std::int16_t y0, int count,
                         std::uint8_t* out) {
  using namespace patterns;
  constexpr int N = kColumnLanes;
  int k = 0;
  if (pattern < kPatternCount) {
    const RealLanes<N> rx = static_cast<Real>(x);
    const WordLanes<N> wx = Word{x};
    for (; k + N <= count; k += N) {
      RealLanes<N> ry;
      WordLanes<N> wy;
      for (int j = 0; j < N; ++j) {
        const auto y = static_cast<std::int16_t>(static_cast<std::uint16_t>(y0 + k + j));
        ry.lane[j] = y;
        wy.lane[j] = y;
      }
      IntLanes<N> value;
      if (pattern <= 34) {
        value = CatalogueValue0To34(pattern, rx, ry, wx, wy);
      } else {
        value = CatalogueValue35To68(pattern, rx, ry, wx, wy);
      }
      for (int j = 0; j < N; ++j) out[k + j] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value.lane[j]));
    }
  }
  for (; k < count; ++k) {
    out[k] = PatternColorOf(pattern, x, static_cast<std::int16_t>(static_cast<std::uint16_t>(y0 + k)));
  }
}

std::uint8_t PatternColor(std::int16_t x, std::int16_t y) {
  return PatternColorOf(Settings.Pattern, x, y);
}

}  // namespace chroma
