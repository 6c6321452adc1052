// The picture of the window: colour indexes expanded through a 256-entry lookup into 32-bit
// ARGB pixels, as a streaming texture takes them.
#pragma once

#include <array>
#include <cstdint>

#include "video/frame.h"

namespace chroma {

using ColorLookup = std::array<std::uint32_t, 256>;

void BuildColorLookup(const std::array<Rgb, 256>& colors, ColorLookup& lookup);

// Expands width x height indexes (row-major, no padding) into `pixels`, whose rows are
// `pitch` bytes apart.
void ExpandPicture(const std::uint8_t* indexes, int width, int height, const ColorLookup& lookup,
                   void* pixels, int pitch);

}  // namespace chroma
