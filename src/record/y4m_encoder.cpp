/*
 * Turns an indexed picture into one stream frame by converting its 256 colours once, then looking
 * up each pixel's index in three tables, one per plane.
 */
#include "record/y4m_encoder.h"

#include <array>
#include <cstring>

namespace chroma {

std::string Y4mHeader(int width, int height, int rate) {
  return "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" + std::to_string(rate) +
         ":1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
}

void MakeY4mFrame(const RecordingPicture& picture, std::vector<std::uint8_t>& out) {
  std::array<std::uint8_t, 256> y, cb, cr;
  for (std::size_t i = 0; i < 256; ++i) {
    const Ycbcr value = ToYcbcr(picture.colors[i]);
    y[i] = value.y;
    cb[i] = value.cb;
    cr[i] = value.cr;
  }
  static constexpr char kFrame[] = "FRAME\n";
  const std::size_t plane = picture.indexes.size();
  // The marker's 6 bytes leave out the string's terminating zero; three full-size planes follow,
  // so a 320x200 picture takes 6 + 3 * 64000 = 192006 bytes.
  out.resize(6 + 3 * plane);
  std::memcpy(out.data(), kFrame, 6);
  std::uint8_t* planes[3] = {out.data() + 6, out.data() + 6 + plane, out.data() + 6 + 2 * plane};
  const std::uint8_t* indexes = picture.indexes.data();
  for (std::size_t i = 0; i < plane; ++i) {
    const std::uint8_t index = indexes[i];
    planes[0][i] = y[index];
    planes[1][i] = cb[index];
    planes[2][i] = cr[index];
  }
}

}  // namespace chroma
