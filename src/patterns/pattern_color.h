// The colour of one pixel of the pattern texture.
#pragma once

#include <cstdint>

#include "state/program_state.h"

namespace chroma {

// Evaluates the formula of `pattern` at (x, y) and returns the low 8 bits of its integer
// result. A pattern above 68 gives 0. Pure: reads only the trig tables.
std::uint8_t PatternColorOf(std::uint8_t pattern, std::int16_t x, std::int16_t y);

// PatternColorOf(pattern, x, y) for y = y0 .. y0 + count - 1 (wrapping as a 16-bit integer),
// into out[0 .. count - 1].
void RenderPatternColumn(std::uint8_t pattern, std::int16_t x, std::int16_t y0, int count,
                         std::uint8_t* out);

}  // namespace chroma
