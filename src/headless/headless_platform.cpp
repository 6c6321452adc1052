/*
 * Runs the program on a tick counter instead of real time and passes each shown frame to the tap
 * with its virtual time. Graphics frames move the clock in PresentFrame, while waits go through
 * Advance, which also reports the refreshes that pass on a text screen. Keys come from a script
 * whose waits are counted in calls of KeyPressed, not in time.
 */
#include "headless/headless_platform.h"

#include <cstdio>
#include <limits>

#include "backend/console_lines.h"
#include "backend/wall_clock.h"
#include "platform/quit_request.h"
#include "video/display_mode.h"

namespace chroma {

HeadlessPlatform::HeadlessPlatform(const Options& options, std::vector<ScriptStep> keys,
                                   std::unique_ptr<Recorder> recorder)
    : start_seconds_(static_cast<std::uint64_t>(options.start_time.value_or(LocalSecondsOfDay()))),
      keys_(std::move(keys)),
      stats_(options.stats),
      tap_(options, std::move(recorder)) {}

void HeadlessPlatform::ModeChanged() {
  text_mode_ = CurrentDisplayMode() == DisplayMode::Text;
  tap_.RecordTextScreen(Seconds());
}

void HeadlessPlatform::PresentFrame() {
  // The clock moves first, so the frame is stamped with the time that ShowSeconds gave before the
  // call.
  ticks_ += kTicksPerRefresh;
  tap_.RecordFrame(Seconds());
}

void HeadlessPlatform::WaitRetrace() {
  if (QuitRequested()) return;
  // Goes to the next refresh boundary: from tick 2500 it advances 500, and from 3000, already on a
  // boundary, a whole 1000.
  Advance((ticks_ / kTicksPerRefresh + 1) * kTicksPerRefresh - ticks_);
  if (!text_mode_) tap_.RecordTextScreen(Seconds());
}

void HeadlessPlatform::Advance(std::uint64_t ticks) {
  const std::uint64_t refreshes_before = ticks_ / kTicksPerRefresh;
  ticks_ += ticks;
  // Counts the boundaries crossed, so parts of a refresh carry over: from tick 900, 1200 more
  // reach 2100 and give two refreshes.
  if (text_mode_) tap_.RecordTextRefreshes(ticks_ / kTicksPerRefresh - refreshes_before, Seconds());
}

void HeadlessPlatform::SkipWaits() {
  while (next_key_ < keys_.size() && keys_[next_key_].kind == ScriptStep::Kind::Wait) {
    // Waits in a row add up, and stop at the largest wait rather than wrap around.
    const unsigned wait = keys_[next_key_].value;
    hold_ = wait > std::numeric_limits<unsigned>::max() - hold_ ? std::numeric_limits<unsigned>::max() : hold_ + wait;
    ++next_key_;
  }
}

bool HeadlessPlatform::KeyPressed() {
  SkipWaits();
  // A hold of 3 makes three tests fail, and the fourth finds the key, which stays in the script
  // until ReadKey takes it.
  if (hold_ > 0) {
    --hold_;
    return false;
  }
  if (next_key_ < keys_.size()) return true;
  // A text screen waits for a key, and none will come: the run ends there (the screen
  // gets Space).
  if (text_mode_) {
    RequestQuit();
    return true;
  }
  return false;
}

char HeadlessPlatform::ReadKey() {
  if (QuitRequested()) return ' ';
  SkipWaits();
  // A read does not sit out the remaining hold but takes the next key at once.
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
  // Widened before multiplying, so a long wait cannot overflow 32 bits; 15 ms are 1050 ticks.
  Advance(static_cast<std::uint64_t>(ms) * (kTicksPerSecond / 1000));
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
    tap_.PrintFlashStats();
  }
  return tap_.Finish();
}

}  // namespace chroma
