// Indexed PNG images of a recording picture: the colour indexes stay indexes, the colour
// table becomes the 256-entry PLTE, and pHYs says the pixels are square (the recording
// picture already has the shape it is shown at).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/recording_picture.h"

namespace chroma {

// Encodes the picture into `out`.
bool WritePalettePng(const RecordingPicture& picture, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace chroma
