/*
 * Slides a field over the grid of signed cell areas, keeps a running sum of each field's rising
 * and falling area, and turns those sums into timed transitions. Measure puts its results in
 * pending_ and verdict_ and leaves the committed fields_ and history_ alone, so a frame can be
 * measured again or dropped. Commit then applies the pending result once, and does nothing when no
 * Measure came before it. Frame times must not go backwards, because history and transition times
 * are trimmed from the front only.
 */
#include "flash/flash_fields.h"

#include <algorithm>

namespace chroma {

namespace {

// Times closer than this count as equal: frames 1/10 s or 1 s apart are not "within".
constexpr double kTimeTolerance = 1e-6;
// At 70 frames a second, a frame 6/70 s old still counts, and one 7/70 s old has just left.
constexpr double kAreaWindow = 0.1;
constexpr double kCountWindow = 1.0;
// 25% of a field, in the x9 units of the field sums: a field is 307200 / 9 units.
constexpr std::int64_t kFieldQuarter = 76800;

// The net area of every field, x9 (the fields' far edges cut cells into thirds): the
// 26 2/3 cells of a row, then 13 1/3 rows of those sums.
void FieldAreas(const FlashFields::Cells& cells, std::int32_t* out) {
  constexpr int kWhole = 26;  // whole columns of a field, then 2/3 of the next
  constexpr int kWholeRows = 13;  // whole rows, then 1/3 of the next
  std::array<std::int32_t, FlashFields::kCellRows * FlashFields::kFieldColumns> rows;
  std::array<std::int32_t, FlashFields::kCellColumns> line;
  for (int j = 0; j < FlashFields::kCellRows; ++j) {
    for (int i = 0; i < FlashFields::kCellColumns; ++i) {
      line[static_cast<std::size_t>(i)] = cells[static_cast<std::size_t>(j * FlashFields::kCellColumns + i)];
    }
    std::int32_t sum = 0;
    for (int i = 0; i < kWhole; ++i) sum += line[static_cast<std::size_t>(i)];
    for (int i = 0; i < FlashFields::kFieldColumns; ++i) {
      const std::int32_t edge = line[static_cast<std::size_t>(i + kWhole)];
      // Multiplying by 3 here and again for the rows keeps the thirds in whole numbers. With 96 in
      // every cell, a row gives 3 * 2496 + 2 * 96 = 7680, and a field 3 * 13 * 7680 + 7680 =
      // 307200.
      rows[static_cast<std::size_t>(j * FlashFields::kFieldColumns + i)] = 3 * sum + 2 * edge;
      // One column to the right, the partly covered column becomes a whole one and column i drops
      // out, so no field is summed afresh.
      sum += edge - line[static_cast<std::size_t>(i)];
    }
  }
  for (int i = 0; i < FlashFields::kFieldColumns; ++i) {
    const auto at = [&](int j) { return rows[static_cast<std::size_t>(j * FlashFields::kFieldColumns + i)]; };
    std::int32_t sum = 0;
    for (int j = 0; j < kWholeRows; ++j) sum += at(j);
    for (int j = 0; j < FlashFields::kFieldRows; ++j) {
      out[j * FlashFields::kFieldColumns + i] = 3 * sum + at(j + kWholeRows);
      sum += at(j + kWholeRows) - at(j);
    }
  }
}

// How many of `times` (ascending, none older than a second before the last committed
// frame) lie in the second up to `seconds`.
int TimesInSecond(const std::deque<double>& times, double seconds) {
  // Starts from the full size and takes off the old times at the front, stopping at the first
  // recent one. The deque itself stays as it is, so measuring changes nothing.
  int count = static_cast<int>(times.size());
  for (auto it = times.begin(); it != times.end() && seconds - *it >= kCountWindow - kTimeTolerance; ++it) --count;
  return count;
}

}  // namespace

const FlashVerdict& FlashFields::Measure(const Cells* general, const Cells* red, double seconds) {
  Pending& p = pending_;
  // Only Commit moves the number on, so measuring again before it reuses the same one.
  p.frame = next_frame_;
  p.seconds = seconds;
  p.has_areas = general != nullptr || red != nullptr;
  std::fill(p.transitions.begin(), p.transitions.end(), 0);
  p.expiring = 0;
  // The old frames are only counted here, since their areas are still needed below; Commit removes
  // them.
  while (p.expiring < history_.size() && seconds - history_[p.expiring].seconds >= kAreaWindow - kTimeTolerance) {
    ++p.expiring;
  }

  verdict_ = {};
  const std::array<const Cells*, kKinds> cells{general, red};
  for (int kind = 0; kind < kKinds; ++kind) {
    const std::size_t up_map = static_cast<std::size_t>(2 * kind * kFields);
    const std::size_t down_map = up_map + kFields;
    std::int32_t* __restrict up = p.areas.data() + up_map;
    std::int32_t* __restrict down = p.areas.data() + down_map;
    if (const Cells* c = cells[static_cast<std::size_t>(kind)]) {
      FieldAreas(*c, up);
      for (int f = 0; f < kFields; ++f) {
        // The falling part is taken first, because the next line overwrites the signed value: -500
        // becomes 500 down and 0 up.
        down[f] = std::max(0, -up[f]);
        up[f] = std::max(0, up[f]);
      }
    } else {
      // Without cells the frame adds nothing, but the window must still lose the area that
      // expires.
      std::fill(up, up + kFields, 0);
      std::fill(down, down + kFields, 0);
    }
    // The unused area of the last 1/10 s: what was there, this frame's, less what leaves.
    std::int64_t* __restrict window_up = p.windows.data() + up_map;
    std::int64_t* __restrict window_down = p.windows.data() + down_map;
    const std::int64_t* __restrict was_up = fields_.window.data() + up_map;
    const std::int64_t* __restrict was_down = fields_.window.data() + down_map;
    for (int f = 0; f < kFields; ++f) {
      window_up[f] = was_up[f] + up[f];
      window_down[f] = was_down[f] + down[f];
    }
    const std::uint64_t* __restrict used = fields_.used.data() + static_cast<std::size_t>(kind * kFields);
    for (std::size_t e = 0; e < p.expiring; ++e) {
      const std::uint64_t frame = history_[e].frame;
      const std::int32_t* __restrict old_up = history_[e].areas.data() + up_map;
      const std::int32_t* __restrict old_down = history_[e].areas.data() + down_map;
      for (int f = 0; f < kFields; ++f) {
        // A transition has already set the window to zero for frames up to `used`, so taking their
        // area off again would make it negative. After a transition on frame 5, frames 4 and 5
        // expire without effect, and frame 6 is subtracted.
        const bool unused = frame > used[f];
        window_up[f] -= unused ? old_up[f] : 0;
        window_down[f] -= unused ? old_down[f] : 0;
      }
    }

    int most = 0;
    bool over = false;
    for (int f = 0; f < kFields; ++f) {
      const std::size_t at = static_cast<std::size_t>(kind * kFields + f);
      const std::int8_t last = fields_.last[at];
      const bool rise = window_up[f] >= kFieldQuarter && last != +1;
      const bool fall = window_down[f] >= kFieldQuarter && last != -1;
      int transition = 0;
      // Both can hold only while the field has no transition yet, as a last one in either
      // direction rules that direction out. The larger area then decides, and a tie goes up.
      if (rise && fall) {
        transition = window_up[f] >= window_down[f] ? +1 : -1;
      } else if (rise || fall) {
        transition = rise ? +1 : -1;
      }
      const std::deque<double>& times = fields_.times[at];
      if (transition == 0 && times.empty()) continue;
      int count = TimesInSecond(times, seconds);
      if (transition != 0) {
        p.transitions[at] = static_cast<std::int8_t>(transition);
        ++count;
        // Only a field that completes a transition on this frame can set this, so a field that
        // merely still has a high count does not.
        over = over || count > kMaxTransitionsPerSecond;
      }
      most = std::max(most, count);
    }
    (kind == 0 ? verdict_.trailing.general : verdict_.trailing.red) = most;
    (kind == 0 ? verdict_.general_over : verdict_.red_over) = over;
  }
  measured_ = true;
  return verdict_;
}

// `seconds` must not lie before the last committed frame, since times later than it would be
// counted as well.
FlashCounts FlashFields::Trailing(double seconds) const {
  FlashCounts counts;
  for (int kind = 0; kind < kKinds; ++kind) {
    int most = 0;
    for (int f = 0; f < kFields; ++f) {
      const std::deque<double>& times = fields_.times[static_cast<std::size_t>(kind * kFields + f)];
      if (!times.empty()) most = std::max(most, TimesInSecond(times, seconds));
    }
    (kind == 0 ? counts.general : counts.red) = most;
  }
  return counts;
}

void FlashFields::Commit() {
  if (!measured_) return;
  // Cleared so that a second Commit cannot remove the expiring frames twice.
  measured_ = false;
  const Pending& p = pending_;
  // All windows are copied first, so that the zeros set below for fields with a transition are not
  // overwritten.
  std::copy(p.windows.begin(), p.windows.end(), fields_.window.begin());
  for (int kind = 0; kind < kKinds; ++kind) {
    for (int f = 0; f < kFields; ++f) {
      const std::size_t at = static_cast<std::size_t>(kind * kFields + f);
      std::deque<double>& times = fields_.times[at];
      const std::int8_t transition = p.transitions[at];
      if (transition != 0) {
        // The area of both directions is used up: what went the other way in the same
        // 1/10 s does not make a transition of its own right after this one.
        fields_.window[static_cast<std::size_t>(2 * kind * kFields + f)] = 0;
        fields_.window[static_cast<std::size_t>((2 * kind + 1) * kFields + f)] = 0;
        fields_.used[at] = p.frame;
        fields_.last[at] = transition;
        times.push_back(p.seconds);
      }
      while (!times.empty() && p.seconds - times.front() >= kCountWindow - kTimeTolerance) times.pop_front();
    }
  }
  for (std::size_t e = 0; e < p.expiring; ++e) {
    // The buffers of expired frames are kept for reuse, which spares an allocation per frame.
    spare_.push_back(std::move(history_.front().areas));
    history_.pop_front();
  }
  // A frame without areas has nothing to subtract later, so it is not stored, though it still uses
  // up a frame number.
  if (p.has_areas) {
    FrameAreas frame;
    frame.frame = p.frame;
    frame.seconds = p.seconds;
    if (!spare_.empty()) {
      frame.areas = std::move(spare_.back());
      spare_.pop_back();
    }
    frame.areas.assign(p.areas.begin(), p.areas.end());
    history_.push_back(std::move(frame));
  }
  ++next_frame_;
  const std::array<int, kKinds> trailing{verdict_.trailing.general, verdict_.trailing.red};
  for (int kind = 0; kind < kKinds; ++kind) {
    int& worst = kind == 0 ? worst_.general : worst_.red;
    // Strictly greater, so a later second that only equals the worst one keeps the earlier time.
    if (trailing[static_cast<std::size_t>(kind)] > worst) {
      worst = trailing[static_cast<std::size_t>(kind)];
      worst_seconds_[static_cast<std::size_t>(kind)] = p.seconds;
    }
  }
}

}  // namespace chroma
