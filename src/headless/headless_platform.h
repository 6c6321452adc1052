// The headless back end (--display=none): no window and no terminal. It runs on a virtual
// clock that advances by each wait of the program and by 1/70 s for each frame shown,
// without waiting in real time; keys come from the --keys script (a text screen that waits
// for a key once the script has run out gets Space and the run ends); frames go to the
// recorder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/frame_tap.h"
#include "platform/key_script.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "record/recorder.h"

namespace chroma {

class HeadlessPlatform final : public Platform {
 public:
  // The clock ticks 70000 times a second: a refresh (1/70 s) is 1000 ticks, a millisecond 70.
  static constexpr std::uint64_t kTicksPerSecond = 70000;
  static constexpr std::uint64_t kTicksPerRefresh = 1000;

  HeadlessPlatform(const Options& options, std::vector<ScriptStep> keys,
                   std::unique_ptr<Recorder> recorder);

  void ModeChanged() override;
  void PresentFrame() override;
  void WaitRetrace() override;
  void Refresh() override { tap_.MarkPixelsChanged(); }
  bool KeyPressed() override;
  char ReadKey() override;
  int CurrentMinute() override;
  std::uint64_t ClockSeed() override;
  void Wait(unsigned ms) override;
  // The virtual clock once the frame's refresh has passed.
  double ShowSeconds() override { return static_cast<double>(ticks_ + kTicksPerRefresh) / kTicksPerSecond; }
  void WriteLine(OutputStream stream, std::string_view line) override;
  bool Close() override;

  std::uint64_t FramesShown() const { return tap_.Frames(); }
  double Seconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }

 private:
  std::uint64_t start_seconds_;   // time of day at which the virtual clock starts
  std::uint64_t ticks_ = 0;
  std::vector<ScriptStep> keys_;
  std::size_t next_key_ = 0;
  unsigned hold_ = 0;             // key tests left before the next key is waiting
  bool stats_;                    // --stats
  bool text_mode_ = false;        // a text screen is up (since the last mode change)
  FrameTap tap_;

  void SkipWaits();
  // Moves the clock on; the refreshes that pass on a text screen count as frames shown.
  void Advance(std::uint64_t ticks);
};

}  // namespace chroma
