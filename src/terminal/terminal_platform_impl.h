// The terminal back end itself. The display state is shown at each wait, key test, retrace
// wait and frame copy when it changed, at most at the pace (30 a second, or --fps); the
// frame copy waits for its turn, so the show runs at that pace.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "backend/console_lines.h"
#include "backend/frame_tap.h"
#include "backend/key_queue.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "record/recorder.h"
#include "terminal/half_block_renderer.h"
#include "terminal/key_decoder.h"
#include "video/frame.h"

namespace chroma {

class TerminalPlatform final : public Platform {
 public:
  TerminalPlatform(const Options& options, std::unique_ptr<Recorder> recorder);
  ~TerminalPlatform() override;

  // Takes over the terminal; false with `error` set when there is none.
  bool Open(std::string& error);

  void ModeChanged() override;
  void FrameShown() override;
  void WaitRetrace() override;
  void Refresh() override;
  bool KeyPressed() override;
  char ReadKey() override;
  int CurrentMinute() override;
  std::uint64_t ClockSeed() override;
  void Wait(unsigned ms) override;
  void WriteLine(OutputStream stream, std::string_view line) override;
  bool Close() override;

 private:
  using Clock = std::chrono::steady_clock;

  bool square_pixels_;
  bool stats_;
  ColorChoice colors_;
  std::string charset_;  // the locale's character set, when it is not UTF-8
  Clock::duration frame_interval_;  // the cap on frame copies; zero: none
  Clock::duration show_interval_;   // the pace of everything else shown
  Clock::time_point start_;
  Clock::time_point next_show_;

  bool open_ = false;
  bool input_open_ = true;
  bool output_open_ = true;
  KeyDecoder decoder_;
  KeyQueue keys_;
  Clock::time_point escape_deadline_;

  Frame frame_;
  TerminalScreen screen_;
  TerminalSize size_;
  std::string out_;
  std::uint64_t color_version_ = ~std::uint64_t{0};
  std::uint64_t text_version_ = ~std::uint64_t{0};
  bool pixels_dirty_ = true;
  bool resized_ = true;

  std::uint64_t updates_ = 0;
  std::uint64_t bytes_ = 0;

  ConsoleLines lines_;
  FrameTap tap_;

  bool Changed();
  void Show(Clock::time_point now);
  void ShowIfDue(Clock::time_point now);
  // Reads what the terminal sent, waiting until `until` at the latest for something to come.
  void Pump(Clock::time_point until);
  // Waits until `deadline`, reading keys and showing changes meanwhile; returns at once on a
  // quit request, and when a key arrives if `until_key`.
  void WaitUntil(Clock::time_point deadline, bool until_key);
  void Write(const std::string& bytes);
  double Seconds() const;
};

}  // namespace chroma
