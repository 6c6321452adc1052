// Real-time pacing of the back ends that show things as they happen (window and terminal):
// intervals and the text mode's refresh.
#pragma once

#include <chrono>

namespace chroma {

using PaceClock = std::chrono::steady_clock;

// The text mode being stood in for refreshes 70 times a second.
constexpr int kTextRefreshRate = 70;

// The interval between `rate` events a second.
inline PaceClock::duration PerSecond(int rate) {
  return std::chrono::duration_cast<PaceClock::duration>(std::chrono::nanoseconds(1'000'000'000LL / rate));
}

// The text mode's next refresh after `now`, on a 70-a-second grid that began at `start`.
inline PaceClock::time_point NextTextRefresh(PaceClock::time_point start, PaceClock::time_point now) {
  const PaceClock::duration period = PerSecond(kTextRefreshRate);
  return start + ((now - start) / period + 1) * period;
}

}  // namespace chroma
