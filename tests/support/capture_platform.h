// A platform for in-process tests: headless in every respect, but it keeps the console lines
// instead of printing them.
#pragma once

#include <string>
#include <vector>

#include "headless/headless_platform.h"

namespace chroma::testing {

// Forwards drawing, keys, the minute and waits to an inner HeadlessPlatform built from the same
// options and key script, and collects console lines in out and err in the order written. Refresh
// and Close don't reach the inner platform, and ClockSeed is fixed at 1, so a seed taken from it
// is the same in every run.
class CapturePlatform final : public Platform {
 public:
  explicit CapturePlatform(const Options& options = {}, std::vector<ScriptStep> keys = {})
      : inner_(options, std::move(keys), nullptr) {}

  void ModeChanged() override { inner_.ModeChanged(); }
  void PresentFrame() override { inner_.PresentFrame(); }
  void WaitRetrace() override { inner_.WaitRetrace(); }
  void Refresh() override {}
  bool KeyPressed() override { return inner_.KeyPressed(); }
  char ReadKey() override { return inner_.ReadKey(); }
  int CurrentMinute() override { return inner_.CurrentMinute(); }
  std::uint64_t ClockSeed() override { return 1; }
  double ShowSeconds() override { return inner_.ShowSeconds(); }
  void Wait(unsigned ms) override { inner_.Wait(ms); }
  // The line is copied, so the caller's view need not outlive the call.
  void WriteLine(OutputStream stream, std::string_view line) override {
    (stream == OutputStream::Out ? out : err).emplace_back(line);
  }
  bool Close() override { return true; }

  HeadlessPlatform& Headless() { return inner_; }

  std::vector<std::string> out;
  std::vector<std::string> err;

 private:
  HeadlessPlatform inner_;
};

}  // namespace chroma::testing
