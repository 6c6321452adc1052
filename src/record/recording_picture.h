// The picture a recording stores for one frame: colour indexes at the recording's size and
// the frame's colour table. Graphics frames are 320x200 and text screens 640x400 (8x16
// character cells); when a recording holds text screens, its graphics frames are doubled so
// both fill the same picture. The recording scale then enlarges everything by whole pixels,
// and by default rows are repeated 6 for every 5, so the picture has the 4:3 shape of the
// window (320x240 at scale 1; at scale 5 every pixel is exactly 5x6).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "video/frame.h"

namespace chroma {

struct RecordingLayout {
  int scale = 1;             // whole pixels per picture pixel
  bool with_text = false;    // text screens recorded: graphics frames doubled
  bool square = false;       // --aspect=square: no rows repeated
  int Width() const { return (with_text ? 640 : 320) * scale; }
  int Height() const { return (with_text ? 400 : 200) * scale * (square ? 5 : 6) / 5; }
};

struct RecordingPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indexes;  // row-major, width x height
  std::array<Rgb, 256> colors{};
};

// Draws the frame into `picture` at the layout's size (nearest neighbour).
void DrawRecordingPicture(const Frame& frame, const RecordingLayout& layout, RecordingPicture& picture);

// Whether two frames show the same thing (mode, colours and picture or text).
bool SameFrame(const Frame& a, const Frame& b);

}  // namespace chroma
