// The area and time side of the flash thresholds. The screen, shown at 4:3, is cut into
// 80x40 cells (4 graphics pixels by 5 rows, or 8x10 pixels of the text picture; either way
// 4x6 pixels of the 320x240 picture). A field is a rectangle of one third of the screen's
// width and height (26 2/3 x 13 1/3 cells), placed at every cell: 54 x 27 fields.
//
// Per frame, the pixel transitions are added up in the cells, each weighted by the area its
// pixel covers, upward ones positive and downward ones negative, and the cells in the fields:
// what a field's pixels do in opposite phases in the same frame cancels (a fine
// checkerboard, or stripes that move across it, keep its mean luminance), what is left is
// the field's net area of that frame in one direction. A field completes a transition in
// one direction when its net areas in that direction, over the frames of the last 1/10 s
// that it has not counted yet, cover at least 25% of it, and its last transition went the
// other way (the first may go either way); the area of both directions up to that frame is
// then used up. Two such transitions are a flash; a field keeps the times of its
// transitions, and the counts are the most transitions one field has in the second up to a
// frame (three flashes: six transitions).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace chroma {

constexpr int kMaxTransitionsPerSecond = 6;  // three flashes

// Transition counts of the worst one-second period of a field; a flash is two.
struct FlashCounts {
  int general = 0;
  int red = 0;
  double GeneralFlashes() const { return general / 2.0; }
  double RedFlashes() const { return red / 2.0; }
  bool WithinLimits() const { return general <= kMaxTransitionsPerSecond && red <= kMaxTransitionsPerSecond; }
  bool operator==(const FlashCounts&) const = default;
};

// What one frame, measured and not yet committed, would do.
struct FlashVerdict {
  // The most transitions a field has in the second up to this frame, this frame included.
  FlashCounts trailing;
  // Whether this frame completes a transition of some field that takes its second beyond
  // three flashes (its seventh transition: the start of a fourth flash).
  bool general_over = false;
  bool red_over = false;
  bool Exceeds() const { return general_over || red_over; }
};

class FlashFields {
 public:
  static constexpr int kCellColumns = 80;
  static constexpr int kCellRows = 40;
  static constexpr int kCells = kCellColumns * kCellRows;
  static constexpr int kFieldColumns = 54;
  static constexpr int kFieldRows = 27;
  static constexpr int kFields = kFieldColumns * kFieldRows;
  // Area units: one pixel of the 640x480 picture; a cell is 8x12 of them.
  static constexpr int kCellArea = 96;
  using Cells = std::array<std::int32_t, kCells>;  // net area per cell: up positive, down negative

  // Measures a frame shown at `seconds` (not before the last committed frame) with the net
  // cells of its general and red transitions (null: none). Pending until Commit.
  const FlashVerdict& Measure(const Cells* general, const Cells* red, double seconds);
  // The last measured frame becomes history.
  void Commit();

  // The most transitions of one field in the second up to `seconds`, over the committed
  // frames.
  FlashCounts Trailing(double seconds) const;
  // The worst second of any field over the committed frames.
  const FlashCounts& Worst() const { return worst_; }
  // When that worst second ended, for general and red (0 when none).
  double WorstGeneralSeconds() const { return worst_seconds_[0]; }
  double WorstRedSeconds() const { return worst_seconds_[1]; }

 private:
  static constexpr int kKinds = 2;  // general, red
  static constexpr int kMaps = kKinds * 2;  // per kind: up, then down
  // Per field, one array for each (map: [map][field], kind: [kind][field]).
  struct Fields {
    std::vector<std::int64_t> window = std::vector<std::int64_t>(kMaps * kFields);  // unused area of the last 1/10 s, x9
    std::vector<std::uint64_t> used = std::vector<std::uint64_t>(kKinds * kFields);  // frames up to this have no area left
    std::vector<std::int8_t> last = std::vector<std::int8_t>(kKinds * kFields);      // +1 up, -1 down, 0 none yet
    std::vector<std::deque<double>> times = std::vector<std::deque<double>>(kKinds * kFields);  // of the last second
  };
  struct FrameAreas {
    std::uint64_t frame = 0;
    double seconds = 0;
    std::vector<std::int32_t> areas;  // [map][field], x9
  };
  struct Pending {
    std::uint64_t frame = 0;
    double seconds = 0;
    bool has_areas = false;
    std::vector<std::int32_t> areas = std::vector<std::int32_t>(kMaps * kFields);      // this frame's, x9
    std::vector<std::int64_t> windows = std::vector<std::int64_t>(kMaps * kFields);
    std::vector<std::int8_t> transitions = std::vector<std::int8_t>(kKinds * kFields);  // +1, -1, 0
    std::size_t expiring = 0;  // history frames older than 1/10 s
  };

  Fields fields_;
  std::deque<FrameAreas> history_;  // frames of the last 1/10 s that had transitions
  std::vector<std::vector<std::int32_t>> spare_;
  std::uint64_t next_frame_ = 1;
  Pending pending_;
  bool measured_ = false;
  FlashVerdict verdict_;
  FlashCounts worst_;
  std::array<double, kKinds> worst_seconds_{};
};

}  // namespace chroma
