// Colours of the picture as video stores them: Y, Cb and Cr in limited ("TV") range, Y
// 16..235, Cb and Cr 16..240, with the matrix of BT.601 (standard definition, what a
// YUV4MPEG2 stream is taken to use) or BT.709 (high definition).
#pragma once

#include <cstdint>

#include "video/frame.h"

namespace chroma {

enum class YcbcrMatrix { Bt601, Bt709 };

struct Ycbcr {
  std::uint8_t y, cb, cr;
};

Ycbcr ToYcbcr(Rgb color, YcbcrMatrix matrix = YcbcrMatrix::Bt601);

}  // namespace chroma
