#include "record/timed_frames.h"

#include <cmath>

namespace chroma {

TimedFrames::TimedFrames(int units_per_second, int min_units, int fps_cap, RecordingLayout layout)
    : layout_(layout), fps_cap_(fps_cap), timeline_(units_per_second, min_units) {}

double TimedFrames::CappedTime(double seconds) {
  if (!have_first_) {
    have_first_ = true;
    first_seconds_ = seconds;
  }
  if (fps_cap_ <= 0 || !(seconds > first_seconds_)) return seconds;
  // The start of the 1/N s interval the frame falls in: frames of one interval share that
  // time, and the timeline keeps the last of them. A frame within a microsecond of the next
  // interval belongs to it, so that the rounding of the clock decides nothing.
  return first_seconds_ + std::floor((seconds - first_seconds_) * fps_cap_ + 1e-6) / fps_cap_;
}

}  // namespace chroma
