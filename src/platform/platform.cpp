/*
 * Holds the program's single back end in one owning pointer: installing destroys the previous one,
 * and releasing leaves none, after which ThePlatform aborts.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace chroma {

namespace {
std::unique_ptr<Platform> gPlatform;
}

Platform& ThePlatform() {
  if (!gPlatform) {
    std::fputs("chromaspindle: no platform installed\n", stderr);
    std::abort();
  }
  return *gPlatform;
}

void InstallPlatform(std::unique_ptr<Platform> platform) { gPlatform = std::move(platform); }

std::unique_ptr<Platform> ReleasePlatform() { return std::move(gPlatform); }

}  // namespace chroma
