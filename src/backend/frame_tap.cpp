/*
 * Turns frame copies and text refreshes into captures, counts and quit requests. Each event goes
 * to the flash measurement and then to the recorder; both read CurrentFrame, so one capture serves
 * the two. The limits are tested after recording, so the frame that reaches one is still offered
 * to the recorder.
 */
#include "backend/frame_tap.h"

#include <cstdio>
#include <string>

#include "platform/quit_request.h"
#include "render/flash_limiter.h"
#include "video/color_table.h"
#include "video/display_mode.h"
#include "video/text_screen.h"

namespace chroma {

FrameTap::FrameTap(const Options& options, std::unique_ptr<Recorder> recorder)
    : frame_limit_(options.frames.value_or(0)),
      duration_(options.duration.value_or(0)),
      recorder_(std::move(recorder)),
      flash_(options.stats ? std::make_unique<FlashAnalyser>() : nullptr) {}

void FrameTap::RecordFrame(double seconds) {
  ++frames_;
  // Must be set before measuring and recording, or in graphics mode both could reuse the previous
  // capture.
  pixels_changed_ = true;
  MeasureFlashes(false, seconds);
  Record(false, seconds);
  QuitAtTheLimit();
  if (duration_ > 0) {
    if (frames_ == 1) first_seconds_ = last_seconds_ = seconds;
    // The run ends with the frame that fills the duration, counting it as lasting as long as
    // the one before it (as a recording counts its last frame).
    const double end = seconds + (seconds - last_seconds_);
    last_seconds_ = seconds;
    // With a duration of 1 and frames 0.04 apart from 0, the frame at 0.96 gives an end of 1.0 and
    // stops the run after 25 frames. The 1e-9 absorbs rounding in the sums.
    if (end - first_seconds_ >= duration_ - 1e-9) RequestQuit();
  }
}

void FrameTap::RecordTextScreen(double seconds) {
  MeasureFlashes(true, seconds);
  Record(true, seconds);
}

bool FrameTap::Stale() const {
  if (!frame_ || CurrentDisplayMode() != frame_->mode || ColorTableVersion() != color_version_) return true;
  // Pixels have no version counter, so a graphics copy counts as a change even when it draws the
  // same picture.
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
  MeasureFlashes(true, seconds);
  Record(true, seconds);
  text_refreshes_ += count;
  QuitAtTheLimit();
  // The first frame copy sets first_seconds_, so text screens before it do not use up the
  // duration.
  if (duration_ > 0 && frames_ > 0 && seconds - first_seconds_ >= duration_ - 1e-9) RequestQuit();
}

void FrameTap::QuitAtTheLimit() {
  if (frame_limit_ != 0 && frames_ + text_refreshes_ >= frame_limit_) RequestQuit();
}

void FrameTap::Record(bool text_only, double seconds) {
  if (!recorder_ || failed_) return;
  if (text_only && (!recorder_->RecordsText() || CurrentDisplayMode() != DisplayMode::Text)) return;
  if (!recorder_->AddFrame(CurrentFrame(), seconds)) {
    // The recorder gets no more frames but is kept, so Finish can still ask it for the reason.
    failed_ = true;
    RequestQuit();
  }
}

void FrameTap::MeasureFlashes(bool text_only, double seconds) {
  if (!flash_) return;
  // A text screen is measured when it has changed, and not once the run ends (nothing more
  // is shown then); a frame copy whatever it shows.
  if (text_only && (QuitRequested() || CurrentDisplayMode() != DisplayMode::Text ||
                    (!Stale() && captures_ == flash_capture_))) {
    return;
  }
  const Frame& frame = CurrentFrame();
  // The rate in PrintFlashStats is taken from the first measured frame, not from the clock's
  // start.
  if (flash_->Frames() == 0) flash_first_seconds_ = seconds;
  flash_->Feed(frame, seconds);
  flash_capture_ = captures_;
  last_flash_seconds_ = seconds;
}

void FrameTap::PrintFlashStats() const {
  if (!flash_) return;
  const FlashCounts& worst = flash_->Worst();
  const double seconds = flash_->Frames() > 0 ? last_flash_seconds_ - flash_first_seconds_ : 0;
  const auto steps = static_cast<unsigned long long>(ShowPaletteSteps());
  std::fprintf(stderr,
               "chromaspindle: flashes in one second at most: %g general, %g red (the limit is 3); palette steps: %llu "
               "(%.1f a second)\n",
               worst.GeneralFlashes(), worst.RedFlashes(), steps, seconds > 0 ? static_cast<double>(steps) / seconds : 0.0);
}

bool FrameTap::Finish() {
  if (!recorder_) return true;
  std::string error;
  const bool ok = recorder_->Finish(error);
  if (!ok) std::fprintf(stderr, "chromaspindle: recording failed: %s\n", error.c_str());
  // With the recorder gone, a second call returns true and RecordsStandardOutput turns false.
  recorder_.reset();
  return ok;
}

}  // namespace chroma
