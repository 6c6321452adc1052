#include "flash/flash_fields.h"

#include <algorithm>

namespace chroma {

namespace {

// Times closer than this count as equal: frames 1/10 s or 1 s apart are not "within".
constexpr double kTimeTolerance = 1e-6;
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
      rows[static_cast<std::size_t>(j * FlashFields::kFieldColumns + i)] = 3 * sum + 2 * edge;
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
  int count = static_cast<int>(times.size());
  for (auto it = times.begin(); it != times.end() && seconds - *it >= kCountWindow - kTimeTolerance; ++it) --count;
  return count;
}

}  // namespace

const FlashVerdict& FlashFields::Measure(const Cells* general, const Cells* red, double seconds) {
  Pending& p = pending_;
  p.frame = next_frame_;
  p.seconds = seconds;
  p.has_areas = general != nullptr || red != nullptr;
  p.areas.assign(static_cast<std::size_t>(kMaps * kFields), 0);
  p.windows.resize(static_cast<std::size_t>(kMaps * kFields));
  p.transitions.assign(static_cast<std::size_t>(kKinds * kFields), 0);
  const std::array<const Cells*, kKinds> cells{general, red};
  for (int kind = 0; kind < kKinds; ++kind) {
    if (cells[static_cast<std::size_t>(kind)] == nullptr) continue;
    std::int32_t* up = p.areas.data() + (2 * kind) * kFields;
    std::int32_t* down = up + kFields;
    FieldAreas(*cells[static_cast<std::size_t>(kind)], up);
    for (int f = 0; f < kFields; ++f) {
      down[f] = std::max(0, -up[f]);
      up[f] = std::max(0, up[f]);
    }
  }
  p.expiring = 0;
  while (p.expiring < history_.size() && seconds - history_[p.expiring].seconds >= kAreaWindow - kTimeTolerance) {
    ++p.expiring;
  }

  verdict_ = {};
  for (int kind = 0; kind < kKinds; ++kind) {
    std::vector<Field>& fields = fields_[static_cast<std::size_t>(kind)];
    int most = 0;
    bool over = false;
    for (int f = 0; f < kFields; ++f) {
      const Field& field = fields[static_cast<std::size_t>(f)];
      std::array<std::int64_t, 2> window{};
      for (int dir = 0; dir < 2; ++dir) {
        const std::size_t map = static_cast<std::size_t>((2 * kind + dir) * kFields + f);
        std::int64_t w = field.window[static_cast<std::size_t>(dir)] + p.areas[map];
        for (std::size_t e = 0; e < p.expiring; ++e) {
          if (history_[e].frame > field.used[static_cast<std::size_t>(dir)]) w -= history_[e].areas[map];
        }
        window[static_cast<std::size_t>(dir)] = w;
        p.windows[map] = w;
      }
      const bool up = window[0] >= kFieldQuarter && field.last != +1;
      const bool down = window[1] >= kFieldQuarter && field.last != -1;
      int transition = 0;
      if (up && down) {
        transition = window[0] >= window[1] ? +1 : -1;
      } else if (up || down) {
        transition = up ? +1 : -1;
      }
      int count = TimesInSecond(field.times, seconds);
      if (transition != 0) {
        p.transitions[static_cast<std::size_t>(kind * kFields + f)] = static_cast<std::int8_t>(transition);
        ++count;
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

void FlashFields::Commit() {
  if (!measured_) return;
  measured_ = false;
  const Pending& p = pending_;
  for (int kind = 0; kind < kKinds; ++kind) {
    std::vector<Field>& fields = fields_[static_cast<std::size_t>(kind)];
    for (int f = 0; f < kFields; ++f) {
      Field& field = fields[static_cast<std::size_t>(f)];
      for (int dir = 0; dir < 2; ++dir) {
        field.window[static_cast<std::size_t>(dir)] = p.windows[static_cast<std::size_t>((2 * kind + dir) * kFields + f)];
      }
      const int transition = p.transitions[static_cast<std::size_t>(kind * kFields + f)];
      if (transition != 0) {
        // The area of both directions is used up: what went the other way in the same
        // 1/10 s does not make a transition of its own right after this one.
        field.window = {0, 0};
        field.used = {p.frame, p.frame};
        field.last = transition;
        field.times.push_back(p.seconds);
      }
      while (!field.times.empty() && p.seconds - field.times.front() >= kCountWindow - kTimeTolerance) {
        field.times.pop_front();
      }
    }
  }
  for (std::size_t e = 0; e < p.expiring; ++e) {
    spare_.push_back(std::move(history_.front().areas));
    history_.pop_front();
  }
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
    if (trailing[static_cast<std::size_t>(kind)] > worst) {
      worst = trailing[static_cast<std::size_t>(kind)];
      worst_seconds_[static_cast<std::size_t>(kind)] = p.seconds;
    }
  }
}

}  // namespace chroma
