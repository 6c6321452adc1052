// The back end of a display that runs in real time (window, terminal, web page). Everything
// but showing a frame and reading input is the same for all of them and lives here: the
// frame value and the recorder (FrameTap), the keys received and not yet read, the waits
// that keep the display up to date meanwhile, pacing, the refreshes of a text screen counted
// as frames, quit requests and the console lines held back while the display is open. It
// needs nothing but the standard library and the layers below, so a display on any system
// can derive from it.
//
// `Display` derives from LivePlatform<Display> and provides, reached without dynamic
// dispatch:
//   bool Redraw();                  the display must be drawn again whatever the frame
//                                   (exposed, resized, toggled to full screen)
//   std::optional<PaceClock::time_point> Present(const Frame& frame);
//                                   shows the frame; may name the time of the next show
//                                   (a present that waited for the vertical blank)
//   void ReadInput(PaceClock::time_point until);
//                                   reads what arrived, appending keys to Keys(); waits
//                                   until `until` at the latest for something to come
//   void CloseDisplay();            gives the display back
//   void PrintStats(double seconds);  --stats, at the end of a run of `seconds`
//
// With --saver the display reports input instead of keys (InputHappened, PointerMoved), and
// the rule of a screen saver, decided here for every display, ends the run on it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/console_lines.h"
#include "backend/frame_tap.h"
#include "backend/key_queue.h"
#include "backend/pacing.h"
#include "backend/wall_clock.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/quit_request.h"
#include "record/recorder.h"
#include "render/show.h"
#include "video/display_mode.h"
#include "video/frame.h"

namespace chroma {

template <class Display>
class LivePlatform : public Platform {
 public:
  using Clock = PaceClock;

  void ModeChanged() final {
    tap_.RecordTextScreen(Seconds());
    text_refreshes_seen_ = TextRefreshesSinceStart();
    ShowIfDue(Clock::now());
  }

  void PresentFrame() final {
    const Clock::time_point entered = Clock::now();
    if (stats_ && !waited_since_frame_) {
      compose_us_.push_back(std::chrono::duration<double, std::micro>(entered - frame_returned_).count());
    }
    // A frame whose time was asked for before its copy (to measure its flashes) keeps it.
    tap_.RecordFrame(std::exchange(promised_, false) ? promised_seconds_ : Seconds());
    if (!QuitRequested()) {
      Pump(entered);
      // A paced frame waits for its turn, and WaitUntil shows it when the turn comes.
      if (frames_wait_) {
        WaitUntil(next_show_, false);
      } else {
        ShowIfDue(entered);
      }
    }
    waited_since_frame_ = false;
    frame_returned_ = Clock::now();
  }

  void WaitRetrace() final {
    if (QuitRequested()) return;
    WaitUntil(NextTextRefresh(start_, Clock::now()), false);
    CountTextRefreshes();
  }

  void Refresh() final {
    waited_since_frame_ = true;
    tap_.MarkPixelsChanged();
    const Clock::time_point now = Clock::now();
    // Input is read here too, so Ctrl-C and a display that went away are noticed while a
    // texture renders.
    Pump(now);
    ShowIfDue(now);
  }

  bool KeyPressed() final {
    const Clock::time_point now = Clock::now();
    // The show tests for a key right after each frame, whose wait has just read the input.
    if (!keys_.Waiting() && now - last_pump_ >= kPumpGap) Pump(now);
    ShowIfDue(now);
    return keys_.Waiting();
  }

  // Space once a quit was requested; otherwise the next key, waiting for it.
  char ReadKey() final {
    for (;;) {
      if (QuitRequested()) return ' ';
      if (keys_.Waiting()) return keys_.Pop();
      WaitUntil(Clock::now() + std::chrono::seconds(1), true);
    }
  }

  int CurrentMinute() final { return LocalMinute(); }
  double ShowSeconds() final {
    promised_seconds_ = Seconds();
    promised_ = true;
    return promised_seconds_;
  }
  std::uint64_t ClockSeed() final { return ClockSeedNow(); }

  void Wait(unsigned ms) final {
    if (QuitRequested()) return;
    // A pause of 0 comes before every window column: the frame is shown when it is copied,
    // not half drawn in between.
    if (ms == 0) return;
    WaitUntil(Clock::now() + std::chrono::milliseconds(ms), false);
    CountTextRefreshes();
  }

  void WriteLine(OutputStream stream, std::string_view line) final {
    if (holds_lines_) {
      lines_.Add(stream, line);
      return;
    }
    ConsoleLines::Print(stream, line, tap_.RecordsStandardOutput());
  }

  bool Close() final {
    const double seconds = Seconds();
    Self().CloseDisplay();
    holds_lines_ = false;
    lines_.Flush(tap_.RecordsStandardOutput());
    if (stats_) {
      Self().PrintStats(seconds);
      tap_.PrintFlashStats();
    }
    return tap_.Finish();
  }

 protected:
  LivePlatform(const Options& options, std::unique_ptr<Recorder> recorder)
      : tap_(options, std::move(recorder)), stats_(options.stats), saver_(options.saver) {}
  // The display is closed by the derived back end's destructor before this runs.
  ~LivePlatform() override { lines_.Flush(tap_.RecordsStandardOutput()); }

  // The display is open: the clock starts, and console lines wait for it to close.
  void Opened() {
    start_ = Clock::now();
    next_show_ = start_;
    frame_returned_ = start_;
    text_refreshes_seen_ = 0;
    holds_lines_ = true;
    opened_ = true;
  }
  // Shows come `show_interval` apart at most; with `frames_wait` a frame copy waits for the
  // next show, so the show runs at that pace.
  void SetPace(bool frames_wait, Clock::duration show_interval) {
    frames_wait_ = frames_wait;
    show_interval_ = show_interval;
  }

  FrameTap& Tap() { return tap_; }
  KeyQueue& Keys() { return keys_; }
  // Whether the run is about to end: a quit was requested, or the next key waiting ends the
  // run once the show reads it. A display that takes long to draw can stop drawing a frame
  // nobody would see.
  bool RunEnding() const { return QuitRequested() || (keys_.Waiting() && KeyEndsTheRun(keys_.Next())); }
  bool Stats() const { return stats_; }

  // --saver: the run ends (through the normal exit) on any key, click or pointer movement of
  // more than kSaverStillness pixels, once kSaverGrace has passed since the display opened, so
  // the input that started the show does not end it. The display reports what came, and
  // no key reaches the show.
  bool Saver() const { return saver_; }
  // A key or a mouse button was pressed.
  void InputHappened() {
    if (saver_ && PastSaverGrace()) RequestQuit();
  }
  // The pointer moved by (dx, dy) pixels since the last report. Movements add up with their
  // signs, so a pointer trembling back and forth stays where it was.
  void PointerMoved(long dx, long dy) {
    if (!saver_ || !PastSaverGrace()) return;
    moved_x_ = std::clamp(moved_x_ + dx, -kSaverFar, kSaverFar);
    moved_y_ = std::clamp(moved_y_ + dy, -kSaverFar, kSaverFar);
    if (moved_x_ * moved_x_ + moved_y_ * moved_y_ > kSaverStillness * kSaverStillness) RequestQuit();
  }
  // --stats: the time from the end of one frame copy to the next, where nothing waited.
  std::vector<double>& ComposeTimes() { return compose_us_; }

 private:
  // Events read this recently need not be read again for a key test.
  static constexpr auto kPumpGap = std::chrono::milliseconds(1);
  static constexpr auto kSaverGrace = std::chrono::milliseconds(500);
  static constexpr long kSaverStillness = 8;  // pixels the pointer may wander in --saver
  static constexpr long kSaverFar = 1L << 20;  // beyond any screen: the sums stay small

  FrameTap tap_;
  const bool stats_;
  const bool saver_;
  bool opened_ = false;  // Opened() was called
  long moved_x_ = 0;  // --saver: the pointer's movement since the grace ended
  long moved_y_ = 0;
  KeyQueue keys_;
  ConsoleLines lines_;
  bool holds_lines_ = false;

  Clock::time_point start_ = Clock::now();
  bool frames_wait_ = false;
  Clock::duration show_interval_{};
  Clock::time_point next_show_ = start_;
  std::uint64_t shown_captures_ = 0;  // the frame capture the display shows
  std::uint64_t text_refreshes_seen_ = 0;  // refreshes of the text mode counted, since start_
  Clock::time_point last_pump_{};

  bool promised_ = false;  // ShowSeconds gave the next frame's time
  double promised_seconds_ = 0;

  std::vector<double> compose_us_;
  Clock::time_point frame_returned_ = start_;
  bool waited_since_frame_ = true;

  Display& Self() { return static_cast<Display&>(*this); }
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  bool PastSaverGrace() const { return opened_ && Clock::now() - start_ >= kSaverGrace; }

  std::uint64_t TextRefreshesSinceStart() const {
    return static_cast<std::uint64_t>((Clock::now() - start_) / PerSecond(kTextRefreshRate));
  }
  // On a text screen, the refreshes that went by since the last count are frames shown; the
  // screen is recorded either way.
  void CountTextRefreshes() {
    if (CurrentDisplayMode() != DisplayMode::Text) return;
    const std::uint64_t now = TextRefreshesSinceStart();
    if (now > text_refreshes_seen_) {
      tap_.RecordTextRefreshes(now - text_refreshes_seen_, Seconds());
    } else {
      tap_.RecordTextScreen(Seconds());
    }
    text_refreshes_seen_ = now;
  }

  bool Changed() { return Self().Redraw() || tap_.Stale() || tap_.Captures() != shown_captures_; }

  // Shows at most once per slot of the pace's grid. The next show is due at the first slot
  // after this one has ended (the write or present returned), so a display slower than the
  // pace is never sent more than it can take, and slots passed meanwhile are skipped, never
  // caught up.
  void Show() {
    const Frame& frame = tap_.CurrentFrame();
    shown_captures_ = tap_.Captures();
    const std::optional<Clock::time_point> chosen = Self().Present(frame);
    const Clock::time_point ended = Clock::now();
    next_show_ = chosen ? *chosen : start_ + ((ended - start_) / show_interval_ + 1) * show_interval_;
  }

  // Once the run is ending nothing more is shown: the display closes next.
  void ShowIfDue(Clock::time_point now) {
    if (!QuitRequested() && now >= next_show_ && Changed()) Show();
  }

  void Pump(Clock::time_point until) {
    last_pump_ = Clock::now();
    Self().ReadInput(until);
  }

  // Waits until `deadline`, reading input and showing changes meanwhile; returns at once on
  // a quit request, and when a key arrives if `until_key`.
  void WaitUntil(Clock::time_point deadline, bool until_key) {
    waited_since_frame_ = true;
    for (;;) {
      if (QuitRequested() || (until_key && keys_.Waiting())) return;
      const Clock::time_point now = Clock::now();
      ShowIfDue(now);
      if (now >= deadline) return;
      Clock::time_point wake = deadline;
      if (Changed() && next_show_ < wake) wake = next_show_;
      Pump(wake);
    }
  }
};

}  // namespace chroma
