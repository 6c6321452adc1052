// The picture a recording stores for one frame: colour indexes at the recording's size and
// the frame's colour table. Graphics frames are 320x200 and text screens 640x400 (8x16
// character cells); when a recording holds text screens, its graphics frames are doubled so
// both fill the same picture. --scale then enlarges everything by whole pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "video/frame.h"

namespace chroma {

struct RecordingLayout {
  int scale = 1;             // whole pixels per picture pixel
  bool with_text = false;    // text screens recorded: graphics frames doubled
  int Width() const { return (with_text ? 640 : 320) * scale; }
  int Height() const { return (with_text ? 400 : 200) * scale; }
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
