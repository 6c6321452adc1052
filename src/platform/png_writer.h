// Indexed PNG images of a graphics frame: the colour indexes stay indexes, the colour
// table becomes the 256-entry PLTE, and the pixel aspect goes into pHYs.
#pragma once

#include <cstdio>
#include <string>

#include "video/frame.h"

namespace chroma {

// Writes the frame's picture, each pixel as a scale x scale block. With square_pixels
// false, pHYs says 5:6 (a 320x200 picture shown at 4:3).
bool WritePalettePng(std::FILE* file, const Frame& frame, int scale, bool square_pixels,
                     std::string& error);

}  // namespace chroma
