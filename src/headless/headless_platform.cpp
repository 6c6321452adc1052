#include "headless/headless_platform.h"

#include <cstdio>

#include "backend/console_lines.h"
#include "backend/wall_clock.h"
#include "platform/quit_request.h"

namespace chroma {

HeadlessPlatform::HeadlessPlatform(const Options& options, std::vector<ScriptStep> keys,
                                   std::unique_ptr<Recorder> recorder)
    : start_seconds_(static_cast<std::uint64_t>(options.start_time.value_or(LocalSecondsOfDay()))),
      keys_(std::move(keys)),
      stats_(options.stats),
      tap_(options, std::move(recorder)) {}

void HeadlessPlatform::ModeChanged() { tap_.RecordTextScreen(Seconds()); }

void HeadlessPlatform::PresentFrame() {
  ticks_ += kTicksPerRefresh;
  tap_.RecordFrame(Seconds());
}

void HeadlessPlatform::WaitRetrace() {
  if (QuitRequested()) return;
  ticks_ = (ticks_ / kTicksPerRefresh + 1) * kTicksPerRefresh;
  tap_.RecordTextScreen(Seconds());
}

void HeadlessPlatform::SkipWaits() {
  while (next_key_ < keys_.size() && keys_[next_key_].kind == ScriptStep::Kind::Wait) {
    hold_ += keys_[next_key_].value;
    ++next_key_;
  }
}

bool HeadlessPlatform::KeyPressed() {
  SkipWaits();
  if (hold_ > 0) {
    --hold_;
    return false;
  }
  return next_key_ < keys_.size();
}

char HeadlessPlatform::ReadKey() {
  if (QuitRequested()) return ' ';
  SkipWaits();
  hold_ = 0;
  // No key left: a blocking read would never return, so the run ends instead.
  if (next_key_ >= keys_.size()) return ' ';
  return static_cast<char>(keys_[next_key_++].value);
}

int HeadlessPlatform::CurrentMinute() {
  const std::uint64_t seconds = start_seconds_ + ticks_ / kTicksPerSecond;
  return static_cast<int>((seconds / 60) % 60);
}

std::uint64_t HeadlessPlatform::ClockSeed() { return ClockSeedNow(); }

void HeadlessPlatform::Wait(unsigned ms) {
  if (QuitRequested()) return;
  ticks_ += static_cast<std::uint64_t>(ms) * (kTicksPerSecond / 1000);
  tap_.RecordTextScreen(Seconds());
}

void HeadlessPlatform::WriteLine(OutputStream stream, std::string_view line) {
  ConsoleLines::Print(stream, line, tap_.RecordsStandardOutput());
}

bool HeadlessPlatform::Close() {
  if (stats_) {
    const double seconds = Seconds();
    const auto frames = static_cast<unsigned long long>(tap_.Frames());
    std::fprintf(stderr, "chromaspindle: frames shown: %llu in %.1f s of the virtual clock (%.1f a second)\n", frames,
                 seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  }
  return tap_.Finish();
}

}  // namespace chroma
