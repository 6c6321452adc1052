/*
 * Rebuilds the column map when either width changes; 320 shown at 640 maps output columns 0 and 1
 * to source column 0.
 */
#include "video/picture_scaling.h"

namespace chroma {

void PictureScaler::MapColumns(int width, int out_width) {
  if (width == width_ && out_width == out_width_) return;
  width_ = width;
  out_width_ = out_width;
  columns_.resize(static_cast<std::size_t>(out_width));
  for (int c = 0; c < out_width; ++c) {
    columns_[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(SourceIndex(c, out_width, width));
  }
}

}  // namespace chroma
