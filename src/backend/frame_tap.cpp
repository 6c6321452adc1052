#include "backend/frame_tap.h"

#include <cstdio>
#include <string>

#include "platform/quit_request.h"
#include "video/color_table.h"
#include "video/display_mode.h"
#include "video/text_screen.h"

namespace chroma {

FrameTap::FrameTap(const Options& options, std::unique_ptr<Recorder> recorder)
    : frame_limit_(options.frames.value_or(0)),
      duration_(options.duration.value_or(0)),
      recorder_(std::move(recorder)) {}

void FrameTap::RecordFrame(double seconds) {
  ++frames_;
  pixels_changed_ = true;
  Record(false, seconds);
  QuitAtTheLimit();
  if (duration_ > 0) {
    if (frames_ == 1) first_seconds_ = last_seconds_ = seconds;
    // The run ends with the frame that fills the duration, counting it as lasting as long as
    // the one before it (as a recording counts its last frame).
    const double end = seconds + (seconds - last_seconds_);
    last_seconds_ = seconds;
    if (end - first_seconds_ >= duration_ - 1e-9) RequestQuit();
  }
}

void FrameTap::RecordTextScreen(double seconds) { Record(true, seconds); }

bool FrameTap::Stale() const {
  if (!frame_ || CurrentDisplayMode() != frame_->mode || ColorTableVersion() != color_version_) return true;
  return frame_->mode == DisplayMode::Graphics ? pixels_changed_ : TextCellsVersion() != text_version_;
}

const Frame& FrameTap::CurrentFrame() {
  if (Stale()) {
    if (!frame_) frame_ = std::make_unique<Frame>();
    CaptureFrame(*frame_);
    color_version_ = ColorTableVersion();
    text_version_ = TextCellsVersion();
    pixels_changed_ = false;
    ++captures_;
  }
  return *frame_;
}

void FrameTap::RecordTextRefreshes(std::uint64_t count, double seconds) {
  if (count == 0) return;
  Record(true, seconds);
  text_refreshes_ += count;
  QuitAtTheLimit();
  if (duration_ > 0 && frames_ > 0 && seconds - first_seconds_ >= duration_ - 1e-9) RequestQuit();
}

void FrameTap::QuitAtTheLimit() {
  if (frame_limit_ != 0 && frames_ + text_refreshes_ >= frame_limit_) RequestQuit();
}

void FrameTap::Record(bool text_only, double seconds) {
  if (!recorder_ || failed_) return;
  if (text_only && (!recorder_->RecordsText() || CurrentDisplayMode() != DisplayMode::Text)) return;
  if (!recorder_->AddFrame(CurrentFrame(), seconds)) {
    failed_ = true;
    RequestQuit();
  }
}

bool FrameTap::Finish() {
  if (!recorder_) return true;
  std::string error;
  const bool ok = recorder_->Finish(error);
  if (!ok) std::fprintf(stderr, "chromaspindle: recording failed: %s\n", error.c_str());
  recorder_.reset();
  return ok;
}

}  // namespace chroma
