#include "record/recording_picture.h"

#include <algorithm>
#include <cstring>

#include "video/text_picture.h"

namespace chroma {

namespace {

// Enlarges a width x height picture `zoom` times across into `out`, out_height rows high:
// output row r shows source row r * height / out_height (nearest neighbour).
void Enlarge(const std::uint8_t* source, int width, int height, int zoom, int out_height, std::uint8_t* out) {
  const std::size_t out_width = static_cast<std::size_t>(width) * static_cast<std::size_t>(zoom);
  int drawn = -1;  // the source row in the output row before
  for (int r = 0; r < out_height; ++r) {
    const int y = static_cast<int>(static_cast<std::int64_t>(r) * height / out_height);
    std::uint8_t* target = out + static_cast<std::size_t>(r) * out_width;
    if (y == drawn) {
      std::memcpy(target, target - out_width, out_width);
      continue;
    }
    drawn = y;
    const std::uint8_t* row = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    if (zoom == 1) {
      std::memcpy(target, row, static_cast<std::size_t>(width));
      continue;
    }
    for (int x = 0; x < width; ++x) {
      std::memset(target, row[x], static_cast<std::size_t>(zoom));
      target += zoom;
    }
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
            picture.height, picture.indexes.data());
    return;
  }
  if (!layout.with_text) {  // text screens are not part of this recording
    std::fill(picture.indexes.begin(), picture.indexes.end(), std::uint8_t{0});
    return;
  }
  static thread_local std::vector<std::uint8_t> text(static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight);
  DrawTextPicture(frame, text.data());
  Enlarge(text.data(), kTextPictureWidth, kTextPictureHeight, layout.scale, picture.height, picture.indexes.data());
}

bool SameFrame(const Frame& a, const Frame& b) {
  if (a.mode != b.mode || a.colors != b.colors) return false;
  if (a.mode == DisplayMode::Graphics) return a.pixels == b.pixels;
  return a.text == b.text;
}

}  // namespace chroma
