// The real time of day, for the back ends that run in real time (and the start of the
// headless clock).
#pragma once

#include <cstdint>

namespace chroma {

// Seconds since local midnight.
int LocalSecondsOfDay();
// The minute of the local time of day, 0..59.
inline int LocalMinute() { return LocalSecondsOfDay() / 60 % 60; }
// A seed for the random source from the system clock.
std::uint64_t ClockSeedNow();

}  // namespace chroma
