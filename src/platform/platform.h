// The platform seam: everything the program needs from the machine it runs on, standing in
// for the PC's VGA adapter, BIOS keyboard, clock and console. One back end is chosen at
// start-up (window, terminal or headless) and installed here; nothing else dispatches
// dynamically.
//
// The display state itself is plain memory owned by the video layer (VgaScreen, the colour
// table, the text cells); a back end reads it through CaptureFrame (video/frame.h) at the
// moments below and decides whether anything has to be shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace chroma {

enum class OutputStream { Out, Err };

class Platform {
 public:
  virtual ~Platform() = default;

  // Display -------------------------------------------------------------------------------
  // After SetGraphicsMode or SetTextMode (video/display_mode.cpp).
  virtual void ModeChanged() = 0;
  // After a CopyScreen onto VgaScreen: one frame is complete. Shows it (or hands it to the
  // recorder) and waits for its turn, so frame pacing lives here.
  virtual void PresentFrame() = 0;
  // WaitRetrace: returns at the next refresh of the display.
  virtual void WaitRetrace() = 0;
  // Shows the current state if a refresh is due; never waits. Called while a texture renders.
  virtual void Refresh() = 0;

  // Keyboard --------------------------------------------------------------------------------
  // Whether a key is waiting; does not consume it. A quit request is no key: callers test
  // QuitRequested (platform/quit_request.h) themselves.
  virtual bool KeyPressed() = 0;
  // Reads one key, waiting for it. A key without a character gives 0, then its scan code.
  // Returns Space at once when a quit was requested, so no read can outlast the run.
  virtual char ReadKey() = 0;

  // Clock and waits ---------------------------------------------------------------------------
  // The minute of the time of day, 0..59.
  virtual int CurrentMinute() = 0;
  // A seed for the random source, taken from the clock.
  virtual std::uint64_t ClockSeed() = 0;
  // Pauses for ms milliseconds (0..255); the display keeps showing changes meanwhile.
  virtual void Wait(unsigned ms) = 0;
  // Seconds of the display's clock (the one frames are timed by) at which a frame copied
  // onto the visible screen now is shown. The frame copied next is timed so (a live display
  // keeps the time for it), so asking must be followed by that copy.
  virtual double ShowSeconds() = 0;

  // Console lines the program leaves behind (messages, banner, quotation) ---------------------
  virtual void WriteLine(OutputStream stream, std::string_view line) = 0;

  // The run is over: close the display, restore what was changed, flush the lines above.
  // Returns false when something failed (a recording could not be finished), with the
  // reason already reported on standard error.
  virtual bool Close() = 0;
};

// The installed back end. Installing replaces (and closes nothing of) the previous one.
Platform& ThePlatform();
void InstallPlatform(std::unique_ptr<Platform> platform);
std::unique_ptr<Platform> ReleasePlatform();

}  // namespace chroma
