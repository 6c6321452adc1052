// A test that needs a real program (tmux, Xvfb, ffprobe, Chromium ...) and cannot find it
// skips on a developer's machine, but fails under CI (CI=true), whose set-up installs every
// such program: there a missing tool is a fault of the set-up, and a suite must not pass by
// skipping.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace chroma::testing {

inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace chroma::testing

// Ends the test: a skip with `what` as its reason, or under CI a failure.
#define CHROMA_MISSING_TOOL(what)                                  \
  do {                                                             \
    if (::chroma::testing::UnderCi()) {                            \
      GTEST_FAIL() << "missing under CI=true: " << (what);         \
    } else {                                                       \
      GTEST_SKIP() << (what);                                      \
    }                                                              \
  } while (false)
