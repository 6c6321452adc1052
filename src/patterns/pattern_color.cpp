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

std::uint8_t PatternColor(std::int16_t x, std::int16_t y) {
  return PatternColorOf(Settings.Pattern, x, y);
}

}  // namespace chroma
