/*
 * Runs the show without a screen or keyboard: time is a tick counter moved by frames, retraces and
 * waits, and keys come from a script. The frame and retrace calls also feed the recorder; its
 * first failure stops recording and requests a quit. After a quit request the key methods report
 * an endless Space, so polling loops come to an end.
 */
#include "platform/headless_platform.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/quit_request.h"

namespace chroma {

namespace {
std::uint64_t SecondsOfDayNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Seconds since local midnight, from 0 to 86400 if the clock shows a leap second.
  return static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}
}  // namespace

HeadlessPlatform::HeadlessPlatform(const Options& options, std::vector<ScriptStep> keys,
                                   std::unique_ptr<Recorder> recorder)
    : start_seconds_(options.start_time ? static_cast<std::uint64_t>(*options.start_time) : SecondsOfDayNow()),
      frame_limit_(options.frames.value_or(0)),
      keys_(std::move(keys)),
      recorder_(std::move(recorder)) {}

void HeadlessPlatform::ModeChanged() {
  if (recorder_ && recorder_->RecordsText() && !recording_failed_) {
    CaptureFrame(frame_);
    if (frame_.mode == DisplayMode::Text && !recorder_->AddFrame(frame_, Seconds())) {
      recording_failed_ = true;
      RequestQuit();
    }
  }
}

void HeadlessPlatform::FrameShown() {
  ticks_ += kTicksPerRefresh;
  ++frames_;
  if (recorder_ && !recording_failed_) {
    CaptureFrame(frame_);
    if (!recorder_->AddFrame(frame_, Seconds())) {
      recording_failed_ = true;
      RequestQuit();
    }
  }
  // Checked after the frame was recorded, so the last counted frame is kept. A limit of 0 means
  // none.
  if (frame_limit_ != 0 && frames_ >= frame_limit_) RequestQuit();
}

void HeadlessPlatform::WaitRetrace() {
  if (QuitRequested()) return;
  // Goes to the next multiple even when already on one: with R ticks per refresh, 2R and 2R+1 both
  // become 3R.
  ticks_ = (ticks_ / kTicksPerRefresh + 1) * kTicksPerRefresh;
  if (recorder_ && recorder_->RecordsText() && !recording_failed_) {
    CaptureFrame(frame_);
    if (frame_.mode == DisplayMode::Text && !recorder_->AddFrame(frame_, Seconds())) {
      recording_failed_ = true;
      RequestQuit();
    }
  }
}

void HeadlessPlatform::SkipWaits() {
  while (next_key_ < keys_.size() && keys_[next_key_].kind == ScriptStep::Kind::Wait) {
    hold_ += keys_[next_key_].value;
    ++next_key_;
  }
}

bool HeadlessPlatform::KeyPressed() {
  if (QuitRequested()) return true;
  SkipWaits();
  if (hold_ > 0) {
    // Each test uses up one held count: {wait 2} before a key gives false, false, then true.
    --hold_;
    return false;
  }
  return next_key_ < keys_.size();
}

char HeadlessPlatform::ReadKey() {
  if (QuitRequested()) return ' ';
  SkipWaits();
  // A read takes the next key at once and drops what is left of the wait.
  hold_ = 0;
  // No key left: a blocking read would never return, so the run ends instead.
  if (next_key_ >= keys_.size()) return ' ';
  return static_cast<char>(keys_[next_key_++].value);
}

int HeadlessPlatform::CurrentMinute() {
  const std::uint64_t seconds = start_seconds_ + ticks_ / kTicksPerSecond;
  // Wraps within the hour: 3599 seconds plus one gives 3600 / 60 = 60, so minute 0.
  return static_cast<int>((seconds / 60) % 60);
}

std::uint64_t HeadlessPlatform::ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void HeadlessPlatform::Wait(unsigned ms) {
  if (QuitRequested()) return;
  ticks_ += static_cast<std::uint64_t>(ms) * (kTicksPerSecond / 1000);
}

void HeadlessPlatform::WriteLine(OutputStream stream, std::string_view line) {
  std::FILE* out = (stream == OutputStream::Err || (recorder_ && recorder_->WritesStandardOutput())) ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

bool HeadlessPlatform::Close() {
  if (!recorder_) return true;
  std::string error;
  const bool ok = recorder_->Finish(error);
  if (!ok) std::fprintf(stderr, "chromaspindle: recording failed: %s\n", error.c_str());
  // Dropping the recorder makes a second Close return true without finishing twice.
  recorder_.reset();
  return ok;
}

}  // namespace chroma
