// How a picture of colour indexes is shown at another size, the same on every surface: the
// window, a given X window, the web canvas, the terminal's cells and the recordings all take
// their rows and columns from SourceIndex, so each of them repeats the very same source rows
// (at 4:3, 320x200 shown 240 rows high repeats rows 0, 5, 10, ...) and none leaves the choice
// to a scaler of its own (which samples at pixel centres and repeats other rows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace chroma {

// The source row (or column) that output row `r` shows when `source_size` rows are shown
// `out_size` rows high: floor(r * source_size / out_size). For 0 <= r <= out_size and
// out_size > 0; r = out_size gives source_size, the end of the last row's span.
constexpr int SourceIndex(int r, int out_size, int source_size) {
  return static_cast<int>(static_cast<std::int64_t>(r) * source_size / out_size);
}

// Draws pictures at another size: each output pixel (c, r) takes the source pixel
// (SourceIndex(c, ...), SourceIndex(r, ...)), turned into the output's pixel type. Keeps the
// column map of the last size drawn.
class PictureScaler {
 public:
  // Draws the width x height indexes `source` (row-major, no padding) into out_width x
  // out_height pixels of `out`, whose rows are `stride` pixels apart; `pixel_of` turns an
  // index into an output pixel. A row showing the same source row as the row above is copied
  // from it.
  template <typename Pixel, typename PixelOf>
  void Draw(const std::uint8_t* source, int width, int height, Pixel* out, int out_width, int out_height,
            std::size_t stride, PixelOf pixel_of) {
    if (out_width <= 0 || out_height <= 0) return;
    MapColumns(width, out_width);
    const std::size_t row_bytes = static_cast<std::size_t>(out_width) * sizeof(Pixel);
    int drawn = -1;  // the source row of the output row above
    for (int r = 0; r < out_height; ++r) {
      Pixel* line = out + static_cast<std::size_t>(r) * stride;
      const int y = SourceIndex(r, out_height, height);
      if (y == drawn) {
        std::memcpy(line, line - stride, row_bytes);
        continue;
      }
      drawn = y;
      const std::uint8_t* row = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      if (out_width == width) {  // every column its own (SourceIndex(c, w, w) = c)
        for (int c = 0; c < out_width; ++c) line[c] = pixel_of(row[c]);
        continue;
      }
      const std::uint16_t* column = columns_.data();
      for (int c = 0; c < out_width; ++c) line[c] = pixel_of(row[column[c]]);
    }
  }

 private:
  std::vector<std::uint16_t> columns_;  // SourceIndex of each output column
  int width_ = 0;
  int out_width_ = 0;

  void MapColumns(int width, int out_width);
};

}  // namespace chroma
