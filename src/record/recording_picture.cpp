#include "record/recording_picture.h"

#include <algorithm>
#include <cstring>

#include "video/text_picture.h"

namespace chroma {

namespace {

// Enlarges a width x height picture by `zoom` into `out` (nearest neighbour).
void Enlarge(const std::uint8_t* source, int width, int height, int zoom, std::uint8_t* out) {
  const std::size_t out_width = static_cast<std::size_t>(width) * static_cast<std::size_t>(zoom);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::uint8_t* first = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(zoom) * out_width;
    if (zoom == 1) {
      std::memcpy(first, row, static_cast<std::size_t>(width));
      continue;
    }
    std::uint8_t* cursor = first;
    for (int x = 0; x < width; ++x) {
      std::memset(cursor, row[x], static_cast<std::size_t>(zoom));
      cursor += zoom;
    }
    for (int repeat = 1; repeat < zoom; ++repeat) std::memcpy(first + static_cast<std::size_t>(repeat) * out_width, first, out_width);
  }
}

}  // namespace

void DrawRecordingPicture(const Frame& frame, const RecordingLayout& layout, RecordingPicture& picture) {
  picture.width = layout.Width();
  picture.height = layout.Height();
  picture.indexes.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  picture.colors = frame.colors;
  if (frame.mode == DisplayMode::Graphics) {
    Enlarge(frame.pixels.data(), kScreenWidth, kScreenHeight, layout.scale * (layout.with_text ? 2 : 1),
            picture.indexes.data());
    return;
  }
  if (!layout.with_text) {  // text screens are not part of this recording
    std::fill(picture.indexes.begin(), picture.indexes.end(), std::uint8_t{0});
    return;
  }
  static thread_local std::vector<std::uint8_t> text(static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight);
  DrawTextPicture(frame, text.data());
  Enlarge(text.data(), kTextPictureWidth, kTextPictureHeight, layout.scale, picture.indexes.data());
}

bool SameFrame(const Frame& a, const Frame& b) {
  if (a.mode != b.mode || a.colors != b.colors) return false;
  if (a.mode == DisplayMode::Graphics) return a.pixels == b.pixels;
  return a.text == b.text;
}

}  // namespace chroma
