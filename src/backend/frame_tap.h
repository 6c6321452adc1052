// What every back end does with what it shows, whatever the display: count the frames,
// hand them to the recorder, and end the run once --frames frames have been shown or
// --duration has passed on the display's clock. A recording that fails to write ends the run
// too, through the normal exit.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/options.h"
#include "record/recorder.h"
#include "video/frame.h"

namespace chroma {

class FrameTap {
 public:
  FrameTap(const Options& options, std::unique_ptr<Recorder> recorder);

  // A frame copy onto the visible screen, at `seconds` of the display's clock.
  void FrameShown(double seconds);
  // The text screen may have changed (a mode switch, a retrace wait): recorded with
  // --record-text.
  void TextShown(double seconds);

  // For a back end that takes the recorder only once its display is open.
  void TakeRecorder(std::unique_ptr<Recorder> recorder);

  std::uint64_t Frames() const { return frames_; }
  bool RecordsStandardOutput() const { return recorder_ && recorder_->WritesStandardOutput(); }
  // Completes the recording; false (with the reason on standard error) when it failed.
  bool Finish();

 private:
  std::uint64_t frames_ = 0;
  std::uint64_t frame_limit_;  // 0: none
  double duration_;            // 0: none
  double first_seconds_ = 0;   // when the first frame was shown
  double last_seconds_ = 0;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<Frame> frame_;
  bool failed_ = false;

  void Record(bool text_only, double seconds);
};

}  // namespace chroma
