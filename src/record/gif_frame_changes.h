// Small GIF frames: each frame is written as its change from the frame before, with every
// pixel keeping its exact colour (but not necessarily its index).
//   - entries of the colour table with the same colour merge, and the frame's table holds
//     only the colours its pixels need, in as few bits as they fit;
//   - a pixel whose colour did not change may become transparent, so the one below shows;
//   - the frame covers only the rectangle in which something changed.
// Frames are left in place for the next one (disposal "do not dispose").
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "record/gif_encoder.h"
#include "record/recording_picture.h"

namespace chroma {

class GifFrameChanges {
 public:
  // Appends one frame shown for `delay` hundredths of a second (at most 65535); the bytes of
  // the delay are at offsets 4 and 5 of what is appended.
  void Append(const RecordingPicture& picture, unsigned delay, GifLzw& lzw, std::vector<std::uint8_t>& out);

 private:
  std::vector<std::uint32_t> shown_;  // the colour of every pixel after the frame before
  std::vector<std::uint8_t> coded_;   // the frame's pixels in its own table
  std::vector<std::uint8_t> alternates_;  // the transparent code where a pixel may take it
  std::array<std::uint32_t, 256> table_{};
};

}  // namespace chroma
