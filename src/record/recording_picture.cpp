#include "record/recording_picture.h"

#include <algorithm>

#include "video/picture_scaling.h"
#include "video/text_picture.h"

namespace chroma {

namespace {

// Enlarges a width x height picture `zoom` times across into `out`, out_height rows high,
// through the mapping every surface shows: output row r shows source row
// r * height / out_height, rounded down.
void Enlarge(const std::uint8_t* source, int width, int height, int zoom, int out_height, std::uint8_t* out) {
  static thread_local PictureScaler scaler;
  const int out_width = width * zoom;
  scaler.Draw(source, width, height, out, out_width, out_height, static_cast<std::size_t>(out_width),
              [](std::uint8_t index) { return index; });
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
