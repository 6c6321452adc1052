// A headless platform that notes, each time the program hands it a frame or waits, whether
// a Space read at that moment would end the run (KeyEndsTheRun): what a back end that looks
// ahead at the keys waiting would see.
#pragma once

#include <string>
#include <vector>

#include "headless/headless_platform.h"
#include "render/show.h"

namespace chroma::testing {

class SpaceProbePlatform final : public Platform {
 public:
  explicit SpaceProbePlatform(std::vector<ScriptStep> keys) : inner_(Options{}, std::move(keys), nullptr) {}

  void ModeChanged() override { inner_.ModeChanged(); }
  void PresentFrame() override {
    Note();
    inner_.PresentFrame();
  }
  void WaitRetrace() override {
    Note();
    inner_.WaitRetrace();
  }
  void Refresh() override {
    Note();
    inner_.Refresh();
  }
  bool KeyPressed() override { return inner_.KeyPressed(); }
  char ReadKey() override { return inner_.ReadKey(); }
  int CurrentMinute() override { return inner_.CurrentMinute(); }
  std::uint64_t ClockSeed() override { return 1; }
  double ShowSeconds() override { return inner_.ShowSeconds(); }
  void Wait(unsigned ms) override {
    Note();
    inner_.Wait(ms);
  }
  void WriteLine(OutputStream, std::string_view) override {}
  bool Close() override { return true; }

  // How often a Space would have ended the run, and how often not.
  int space_ends = 0;
  int space_keeps = 0;

 private:
  HeadlessPlatform inner_;

  void Note() { ++(KeyEndsTheRun(' ') ? space_ends : space_keeps); }
};

}  // namespace chroma::testing
