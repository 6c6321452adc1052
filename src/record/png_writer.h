// Indexed PNG images of a recording picture: the colour indexes stay indexes, the colour
// table becomes the 256-entry PLTE, and the pixel aspect goes into pHYs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/recording_picture.h"

namespace chroma {

// Encodes the picture into `out`. With square_pixels false, pHYs says 5:6 (a 320x200
// picture shown at 4:3).
bool WritePalettePng(const RecordingPicture& picture, bool square_pixels, std::vector<std::uint8_t>& out,
                     std::string& error);

}  // namespace chroma
