#include "flash/flash_analyser.h"

#include <algorithm>

#include "video/text_picture.h"

namespace chroma {

namespace {

// Adds the marks of a width x height picture into the cells, each pixel weighted by the area
// it covers on the 640x480 screen: its columns times the rows that show its row (6 for
// every 5, as the recordings repeat them).
void AddMarks(const TransitionMarks& marks, int width, int height, FlashFields::Cells& cells) {
  cells.fill(0);
  const int shown_rows = height * 6 / 5;
  const int column_weight = 640 / width;
  const int row_scale = 480 / shown_rows;
  const int cell_width = width / FlashFields::kCellColumns;
  const int cell_height = height / FlashFields::kCellRows;
  for (int y = 0; y < height; ++y) {
    // The rows r of the shown picture with r * height / shown_rows = y.
    const int first = (y * shown_rows + height - 1) / height;
    const int end = ((y + 1) * shown_rows + height - 1) / height;
    const int weight = (end - first) * row_scale * column_weight;
    const std::int8_t* row = marks.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::int32_t* cell_row = cells.data() + static_cast<std::size_t>(y / cell_height * FlashFields::kCellColumns);
    for (int c = 0; c < FlashFields::kCellColumns; ++c) {
      int sum = 0;
      for (int k = 0; k < cell_width; ++k) sum += row[c * cell_width + k];
      cell_row[c] += sum * weight;
    }
  }
}

}  // namespace

const FlashVerdict& FlashAnalyser::Measure(const Frame& frame, double seconds) {
  const std::uint8_t* indexes = frame.pixels.data();
  int width = kScreenWidth;
  int height = kScreenHeight;
  if (frame.mode == DisplayMode::Text) {
    text_picture_.resize(static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight);
    DrawTextPicture(frame, text_picture_.data());
    indexes = text_picture_.data();
    width = kTextPictureWidth;
    height = kTextPictureHeight;
  }
  BuildMeasureTables(frame.colors, tables_);
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  luminance_.resize(n);
  red_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    luminance_[i] = tables_.luminance[indexes[i]];
    red_[i] = tables_.red[indexes[i]];
  }
  pending_width_ = width;
  pending_height_ = height;
  pending_ = true;
  pending_seconds_ = std::max(seconds, last_seconds_);
  if (pixels_.Width() == 0) {
    pending_start_ = true;
    start_verdict_ = {};
    return start_verdict_;
  }
  pending_start_ = false;
  const PixelTransitions::Marked marked =
      pixels_.Step(width, height, luminance_.data(), red_.data(), general_marks_, red_marks_);
  if (marked.general) AddMarks(general_marks_, width, height, general_cells_);
  if (marked.red) AddMarks(red_marks_, width, height, red_cells_);
  return fields_.Measure(marked.general ? &general_cells_ : nullptr, marked.red ? &red_cells_ : nullptr,
                         pending_seconds_);
}

void FlashAnalyser::Commit() {
  if (!pending_) return;
  pending_ = false;
  if (pending_start_) {
    pixels_.Start(pending_width_, pending_height_, luminance_.data(), red_.data());
  } else {
    pixels_.Commit();
    fields_.Commit();
  }
  last_seconds_ = pending_seconds_;
  ++frames_;
}

const FlashVerdict& FlashAnalyser::Feed(const Frame& frame, double seconds) {
  const FlashVerdict& verdict = Measure(frame, seconds);
  Commit();
  return verdict;
}

}  // namespace chroma
