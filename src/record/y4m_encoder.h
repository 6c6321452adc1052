// YUV4MPEG2 video of recording pictures: planar 4:4:4, 70 frames a second (the refresh rate
// of the 320x200 mode), BT.601 colours in limited ("TV") range, which is what players and
// encoders assume for such a stream; the header says so with XCOLORRANGE=LIMITED.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/recording_picture.h"
#include "record/ycbcr.h"

namespace chroma {

constexpr int kY4mFramesPerSecond = 70;

// `rate` frames a second.
std::string Y4mHeader(int width, int height, int rate = kY4mFramesPerSecond);


// "FRAME\n" and the three planes Y, Cb, Cr of the picture, replacing `out`.
void MakeY4mFrame(const RecordingPicture& picture, std::vector<std::uint8_t>& out);

}  // namespace chroma
