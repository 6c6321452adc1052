#include "record/frame_timeline.h"

#include <algorithm>
#include <cmath>

namespace chroma {

FrameTimeline::FrameTimeline(int units_per_second, int min_units)
    : rate_(units_per_second), min_units_(std::max(1, min_units)) {}

std::int64_t FrameTimeline::Units(double seconds) const {
  const double units = (seconds - first_) * rate_;
  // About 3000 years of hundredths; also keeps NaN and infinities out of the conversion.
  constexpr double kLimit = 1e13;
  if (!(units > 0)) return 0;
  if (!(units < kLimit)) return static_cast<std::int64_t>(kLimit);
  return std::llround(units);
}

int FrameTimeline::Add(double seconds, std::vector<Finished>& done) {
  if (!started_) {
    started_ = true;
    first_ = last_ = previous_ = seconds;
    pending_start_ = 0;
    pending_slot_ = 0;
    has_ready_ = false;
    return pending_slot_;
  }
  if (!(seconds >= last_)) seconds = last_;  // the clock never runs backwards here
  Advance(seconds);
  const std::int64_t start = Units(seconds);
  if (start - pending_start_ < min_units_) return pending_slot_;  // merged: the later one stands
  if (has_ready_) done.push_back({1 - pending_slot_, ready_units_});
  ready_units_ = start - pending_start_;
  has_ready_ = true;
  pending_slot_ = 1 - pending_slot_;
  pending_start_ = start;
  return pending_slot_;
}

void FrameTimeline::Repeat(double seconds) {
  if (!started_) return;
  if (seconds > last_) Advance(seconds);
}

void FrameTimeline::Advance(double seconds) {
  // Frames at the same time (merged ones) leave the last interval as it was: it gives the
  // length of the last frame.
  if (seconds > last_) previous_ = last_;
  last_ = seconds;
}

void FrameTimeline::Finish(std::vector<Finished>& done) {
  if (!started_) return;
  started_ = false;
  const std::int64_t end = Units(last_ + (last_ - previous_));
  const std::int64_t units = end - pending_start_;
  if (units < min_units_ && has_ready_) {
    // Too short to stand alone: the last frame takes over the interval of the one before.
    done.push_back({pending_slot_, ready_units_ + units});
    return;
  }
  if (has_ready_) done.push_back({1 - pending_slot_, ready_units_});
  done.push_back({pending_slot_, std::max<std::int64_t>(units, min_units_)});
}

}  // namespace chroma
