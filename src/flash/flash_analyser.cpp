#include "flash/flash_analyser.h"

#include <algorithm>

#include "video/text_picture.h"

namespace chroma {

namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define CHROMA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CHROMA_VECTOR_CLONES
#endif

// Whether a row has a mark: most rows of a frame have none.
bool AnyMark(const std::int16_t* __restrict row, int width) {
  std::int16_t any = 0;
  for (int x = 0; x < width; ++x) any = static_cast<std::int16_t>(any | row[x]);
  return any != 0;
}

// Adds the marks of a width x height picture into the cells, each pixel weighted by the area
// it covers on the 640x480 screen: its columns times the rows that show its row (6 for
// every 5, as the recordings repeat them). The rows of a cell row are summed column by
// column first (in 16 bits: the rows of a cell weigh 6 x 2 x 2 of the 640x480 pixels at
// most, those of a text cell 12), then the columns of each cell. Rows without a mark are
// left out.
CHROMA_VECTOR_CLONES void AddMarks(const TransitionMarks& marks, int width, int height,
                                   std::vector<std::int16_t>& columns, FlashFields::Cells& cells) {
  const int shown_rows = height * 6 / 5;
  const int column_weight = 640 / width;
  const int row_scale = 480 / shown_rows;
  const int cell_width = width / FlashFields::kCellColumns;
  const int cell_height = height / FlashFields::kCellRows;
  columns.resize(static_cast<std::size_t>(width));
  for (int cy = 0; cy < FlashFields::kCellRows; ++cy) {
    std::int32_t* cell_row = cells.data() + static_cast<std::size_t>(cy * FlashFields::kCellColumns);
    bool marked = false;
    std::int16_t* __restrict sums = columns.data();
    for (int y = cy * cell_height; y < (cy + 1) * cell_height; ++y) {
      const std::int16_t* __restrict row = marks.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      if (!AnyMark(row, width)) continue;
      if (!marked) std::fill(columns.begin(), columns.end(), 0);
      marked = true;
      // The rows r of the shown picture with r * height / shown_rows = y.
      const int first = (y * shown_rows + height - 1) / height;
      const int end = ((y + 1) * shown_rows + height - 1) / height;
      const int weight = (end - first) * row_scale * column_weight;
      for (int x = 0; x < width; ++x) sums[x] = static_cast<std::int16_t>(sums[x] + row[x] * weight);
    }
    if (!marked) {
      std::fill(cell_row, cell_row + FlashFields::kCellColumns, 0);
      continue;
    }
    for (int c = 0; c < FlashFields::kCellColumns; ++c) {
      std::int32_t sum = 0;
      for (int k = 0; k < cell_width; ++k) sum += sums[c * cell_width + k];
      cell_row[c] = sum;
    }
  }
}

}  // namespace

const FlashVerdict& FlashAnalyser::Measure(const Frame& frame, double seconds) {
  const IndexedPicture shown = FramePicture(frame, text_picture_);
  return MeasurePicture(shown.indexes, shown.width, shown.height, frame.colors, seconds);
}

const FlashVerdict& FlashAnalyser::MeasureGraphics(const std::uint8_t* indexes, const std::array<Rgb, 256>& colors,
                                                   double seconds) {
  return MeasurePicture(indexes, kScreenWidth, kScreenHeight, colors, seconds);
}

const FlashVerdict& FlashAnalyser::MeasurePicture(const std::uint8_t* indexes, int width, int height,
                                                  const std::array<Rgb, 256>& colors, double seconds) {
  pending_ = true;
  pending_seconds_ = std::max(seconds, last_seconds_);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pending_still_ = pixels_.Width() == width && pixels_.Height() == height && colors == committed_colors_ &&
                   std::equal(indexes, indexes + count, committed_indexes_.begin());
  if (pending_still_) {
    pending_start_ = false;
    return fields_.Measure(nullptr, nullptr, pending_seconds_);
  }
  pending_indexes_.assign(indexes, indexes + count);
  pending_colors_ = colors;
  if (!tables_built_ || colors != table_colors_) {
    BuildMeasureTables(colors, tables_);
    table_colors_ = colors;
    tables_built_ = true;
  }
  if (pixels_.Width() == 0) {
    pending_start_ = true;
    pixels_.Start(width, height, indexes, tables_);
    start_verdict_ = {};
    return start_verdict_;
  }
  pending_start_ = false;
  const PixelTransitions::Marked marked = pixels_.Step(width, height, indexes, tables_, general_marks_, red_marks_);
  if (marked.general) AddMarks(general_marks_, width, height, column_sums_, general_cells_);
  if (marked.red) AddMarks(red_marks_, width, height, column_sums_, red_cells_);
  return fields_.Measure(marked.general ? &general_cells_ : nullptr, marked.red ? &red_cells_ : nullptr,
                         pending_seconds_);
}

void FlashAnalyser::Commit() {
  if (!pending_) return;
  pending_ = false;
  if (!pending_still_) {
    pixels_.Commit();
    std::swap(committed_indexes_, pending_indexes_);
    committed_colors_ = pending_colors_;
  }
  if (!pending_start_) fields_.Commit();
  last_seconds_ = pending_seconds_;
  ++frames_;
}

const FlashVerdict& FlashAnalyser::Feed(const Frame& frame, double seconds) {
  const FlashVerdict& verdict = Measure(frame, seconds);
  Commit();
  return verdict;
}

}  // namespace chroma
