// The terminal back end itself. The display state is shown at each wait, key test, retrace
// wait and frame copy when it changed, at most at the pace (30 a second, or --fps); the
// frame copy waits for its turn, so the show runs at that pace.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/live_platform.h"
#include "platform/options.h"
#include "record/recorder.h"
#include "terminal/half_block_renderer.h"
#include "terminal/key_decoder.h"
#include "video/frame.h"

namespace chroma {

class TerminalPlatform final : public LivePlatform<TerminalPlatform> {
 public:
  TerminalPlatform(const Options& options, std::unique_ptr<Recorder> recorder);
  ~TerminalPlatform() override { CloseDisplay(); }

  // Takes over the terminal; false with `error` set when there is none.
  bool Open(std::string& error);

 private:
  friend class LivePlatform<TerminalPlatform>;

  bool square_pixels_;
  ColorChoice colors_;
  std::string charset_;  // the locale's character set, when it is not UTF-8

  bool open_ = false;
  bool input_open_ = true;
  bool output_open_ = true;
  bool abandoned_ = false;  // a frame was left half written on a quit request
  KeyDecoder decoder_;
  Clock::time_point escape_deadline_;
  std::string saver_keys_;  // --saver: the keys of one read, which only tell that input came
  std::optional<MouseReport> pointer_;  // --saver: where the mouse was last reported

  TerminalScreen screen_;
  TerminalSize size_;
  std::string out_;
  bool resized_ = true;

  std::uint64_t updates_ = 0;
  std::uint64_t bytes_ = 0;

  // The display's side of the live back end.
  bool Redraw();
  std::optional<Clock::time_point> Present(const Frame& frame);
  void ReadInput(Clock::time_point until);
  void CloseDisplay();
  void PrintStats(double seconds);

  // Writes a piece at a time, reading the keys typed meanwhile; abandons the rest once the
  // run is to end, so a slow terminal never holds the exit back.
  void Write(const std::string& bytes);
  // --saver: what the decoder found is input.
  void ReportSaverInput();
  bool Ending();
};

}  // namespace chroma
