// What every back end does with what it shows, whatever the display: keep the one frame
// value every output reads (captured from the display state only when that changed), count
// the frame copies and the refreshes of a text screen, hand frames to the recorder, and end
// the run once --frames frames have been shown or --duration has passed on the display's
// clock. A recording that fails to write ends the run too, through the normal exit. With
// --stats it also measures the flashes of what is shown (flash/flash_analyser.h).
#pragma once

#include <cstdint>
#include <memory>

#include "flash/flash_analyser.h"
#include "platform/options.h"
#include "record/recorder.h"
#include "video/frame.h"

namespace chroma {

class FrameTap {
 public:
  FrameTap(const Options& options, std::unique_ptr<Recorder> recorder);

  // A frame was copied onto the visible screen, at `seconds` of the display's clock: counts
  // it and records it.
  void RecordFrame(double seconds);
  // The text screen may have changed (a mode switch, a retrace wait): recorded with
  // --record-text.
  void RecordTextScreen(double seconds);
  // `count` refreshes of the text mode went by, the last at `seconds`: recorded like
  // RecordTextScreen, and each counts toward --frames (and the time toward --duration), so a
  // run that stays on a text screen ends too.
  void RecordTextRefreshes(std::uint64_t count, double seconds);
  // The visible screen was drawn on outside a frame copy (a texture rendering marks its
  // progress there).
  void MarkPixelsChanged() { pixels_changed_ = true; }

  // The frame value: what the display shows now, captured when it has changed since.
  const Frame& CurrentFrame();
  // Whether the display state differs from the last captured frame.
  bool Stale() const;
  // Goes up with every capture, so an output can tell whether it has the latest frame.
  std::uint64_t Captures() const { return captures_; }

  // For a back end that takes the recorder only once its display is open.
  void TakeRecorder(std::unique_ptr<Recorder> recorder) { recorder_ = std::move(recorder); }

  std::uint64_t Frames() const { return frames_; }
  bool RecordsStandardOutput() const { return recorder_ && recorder_->WritesStandardOutput(); }
  // Completes the recording; false (with the reason on standard error) when it failed.
  bool Finish();
  // --stats: the most general and red flashes of one second, and the palette steps, on
  // standard error.
  void PrintFlashStats() const;

 private:
  std::uint64_t frames_ = 0;
  std::uint64_t text_refreshes_ = 0;
  std::uint64_t frame_limit_;  // 0: none
  double duration_;            // 0: none
  double first_seconds_ = 0;   // when the first frame was shown
  double last_seconds_ = 0;
  std::unique_ptr<Recorder> recorder_;
  bool failed_ = false;

  std::unique_ptr<Frame> frame_;  // made at the first capture
  std::uint64_t captures_ = 0;
  std::uint64_t color_version_ = 0;
  std::uint64_t text_version_ = 0;
  bool pixels_changed_ = true;

  // --stats: every frame shown, and each text screen as it changes.
  std::unique_ptr<FlashAnalyser> flash_;
  std::uint64_t flash_capture_ = 0;  // the capture last measured
  double flash_first_seconds_ = 0, last_flash_seconds_ = 0;

  void Record(bool text_only, double seconds);
  void MeasureFlashes(bool text_only, double seconds);
  void QuitAtTheLimit();
};

}  // namespace chroma
