// Selection of the formula and conversion of its result into a colour index.
#include "patterns/pattern_color.h"

#include <algorithm>

#include "patterns/pattern_terms.h"

namespace chroma {

// Picks a column renderer by pattern number from two tables and lets it write the colours; numbers
// beyond both tables give zeros. A single pixel is rendered as a column of one.
void RenderPatternColumn(std::uint8_t pattern, std::int16_t x, std::int16_t y0, int count,
                         std::uint8_t* out) {
  using namespace patterns;
  if (pattern < ColumnRenderers0To34.size()) {
    ColumnRenderers0To34[pattern](x, y0, count, out);
  } else if (pattern < kPatternCount) {
    // Pattern 40 is entry 40 - 35 = 5 of the second table.
    ColumnRenderers35To68[pattern - ColumnRenderers0To34.size()](x, y0, count, out);
  } else {
    std::fill_n(out, std::max(count, 0), std::uint8_t{0});
  }
}

std::uint8_t PatternColorOf(std::uint8_t pattern, std::int16_t x, std::int16_t y) {
  std::uint8_t color = 0;
  RenderPatternColumn(pattern, x, y, 1, &color);
  return color;
}

}  // namespace chroma
