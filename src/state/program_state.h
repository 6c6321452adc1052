// The state the whole run shares besides the settings: which patterns may be chosen and the
// last key read.
#pragma once

#include <array>
#include <cstdint>

namespace chroma {

// The number of patterns in the catalogue, 0..68.
constexpr int kPatternCount = 69;

// 1 = the pattern may be chosen for the next show.
extern std::array<std::uint8_t, kPatternCount> PatternEnabled;
// The character of the last key read; NUL at start.
extern char LastKey;

}  // namespace chroma
