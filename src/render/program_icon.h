// The program's icon: a round kaleidoscope, eight mirrored slices of one pattern's texture in
// a three-ramp palette. The desktop files and the window use the same picture.
#pragma once

#include <cstdint>
#include <vector>

namespace chroma {

// size x size pixels, row-major, four bytes each: red, green, blue, alpha (0 outside the
// circle). Builds the trig tables the pattern reads.
std::vector<std::uint8_t> DrawProgramIcon(int size);

}  // namespace chroma
