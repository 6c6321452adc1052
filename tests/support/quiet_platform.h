// A platform that does nothing: no display, no keys, minute 0, waits that return at once.
#pragma once

#include "platform/platform.h"

namespace chroma::testing {

class QuietPlatform final : public Platform {
 public:
  void ModeChanged() override {}
  void PresentFrame() override {}
  void WaitRetrace() override {}
  void Refresh() override {}
  bool KeyPressed() override { return false; }
  char ReadKey() override { return ' '; }
  int CurrentMinute() override { return 0; }
  std::uint64_t ClockSeed() override { return 1; }
  void Wait(unsigned) override {}
  double ShowSeconds() override { return 0; }
  void WriteLine(OutputStream, std::string_view) override {}
  bool Close() override { return true; }
};

}  // namespace chroma::testing
