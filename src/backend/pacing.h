// Real-time pacing shared by the back ends that show things as they happen (window and
// terminal): intervals, the text mode's refresh, and a blocking key read.
#pragma once

#include <chrono>

#include "backend/key_queue.h"
#include "platform/quit_request.h"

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

// A blocking key read: Space once a quit was requested; otherwise the next queued key,
// calling `wait_for_key()` (which returns when a key arrives, on a quit request, or after a
// while) until there is one.
template <typename WaitForKey>
char ReadQueuedKey(KeyQueue& keys, WaitForKey wait_for_key) {
  for (;;) {
    if (QuitRequested()) return ' ';
    if (keys.Waiting()) return keys.Pop();
    wait_for_key();
  }
}

// The wait of a back end that shows changes as they happen: until `deadline`, show what is
// due (`show_if_due(now)`), then read input (`pump(wake)`, which returns when something arrives
// or at `wake`) until the next show, if something changed, or the deadline. Returns at once on
// a quit request, and when a key is queued if `until_key`.
template <typename ShowIfDue, typename Changed, typename Pump>
void WaitShowingChanges(PaceClock::time_point deadline, bool until_key, const KeyQueue& keys,
                        const PaceClock::time_point& next_show, ShowIfDue show_if_due, Changed changed,
                        Pump pump) {
  for (;;) {
    if (QuitRequested() || (until_key && keys.Waiting())) return;
    const PaceClock::time_point now = PaceClock::now();
    show_if_due(now);
    if (now >= deadline) return;
    PaceClock::time_point wake = deadline;
    if (changed() && next_show < wake) wake = next_show;
    pump(wake);
  }
}

}  // namespace chroma
