/*
 * Reads the system clock as local seconds since midnight and as a raw tick count for seeding.
 */
#include "backend/wall_clock.h"

#include <chrono>
#include <ctime>

namespace chroma {

int LocalSecondsOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The two platforms take these arguments in opposite order.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::uint64_t ClockSeedNow() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace chroma
