// The frames of a recording that keeps time (GIF, YUV4MPEG2, video files): at most one frame,
// the last, of every 1/N s of --record-fps; a frame equal to the one before only moves the
// clock on; each frame is drawn as a recording picture and handed on once its length is
// known (see frame_timeline.h), so the writer never has to go back to change it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "record/frame_timeline.h"
#include "record/recording_picture.h"
#include "video/frame.h"

namespace chroma {

class TimedFrames {
 public:
  // Lengths in units of 1/units_per_second, each at least min_units; fps_cap 0: no cap.
  TimedFrames(int units_per_second, int min_units, int fps_cap, RecordingLayout layout);

  // A frame shown at `seconds` of the display's clock. The frames this completes go to
  // `write(picture, units, error)`, in order; false as soon as one of them fails.
  template <class Write>
  bool Show(const Frame& frame, double seconds, Write&& write, std::string& error);
  // The recording ends: the frames still held go to `write`.
  template <class Write>
  bool Finish(Write&& write, std::string& error);

  const RecordingLayout& Layout() const { return layout_; }

 private:
  const RecordingLayout layout_;
  const int fps_cap_;
  FrameTimeline timeline_;
  std::array<Frame, 2> held_{};
  int latest_slot_ = 0;
  bool have_first_ = false;  // first_seconds_ is set
  double first_seconds_ = 0;  // the first frame's time: the start of the first interval
  std::vector<FrameTimeline::Finished> done_;
  RecordingPicture picture_;

  double CappedTime(double seconds);
  template <class Write>
  bool WriteDone(Write& write, std::string& error);
};

template <class Write>
bool TimedFrames::Show(const Frame& frame, double seconds, Write&& write, std::string& error) {
  seconds = CappedTime(seconds);
  if (timeline_.Started() && SameFrame(frame, held_[static_cast<std::size_t>(latest_slot_)])) {
    timeline_.Repeat(seconds);
    return true;
  }
  done_.clear();
  const int slot = timeline_.Add(seconds, done_);
  // The new frame may take the slot of one just completed: that one is written first.
  if (!WriteDone(write, error)) return false;
  held_[static_cast<std::size_t>(slot)] = frame;
  latest_slot_ = slot;
  return true;
}

template <class Write>
bool TimedFrames::Finish(Write&& write, std::string& error) {
  done_.clear();
  timeline_.Finish(done_);
  return WriteDone(write, error);
}

template <class Write>
bool TimedFrames::WriteDone(Write& write, std::string& error) {
  for (const FrameTimeline::Finished& finished : done_) {
    DrawRecordingPicture(held_[static_cast<std::size_t>(finished.slot)], layout_, picture_);
    if (!write(static_cast<const RecordingPicture&>(picture_), finished.units, error)) return false;
  }
  return true;
}

}  // namespace chroma
