#include "terminal/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "backend/pacing.h"
#include "backend/wall_clock.h"
#include "platform/quit_request.h"
#include "terminal/color_depth.h"
#include "terminal/terminal_mode.h"
#include "terminal/terminal_platform_impl.h"
#include "video/color_table.h"
#include "video/display_mode.h"
#include "video/text_screen.h"

namespace chroma {

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr int kDefaultFps = 30;
constexpr int kUncappedShowRate = 60;   // the pace of in-between updates when frames are uncapped
constexpr auto kEscapeTimeout = std::chrono::milliseconds(30);

timespec ToTimespec(std::chrono::steady_clock::duration d) {
  if (d < std::chrono::steady_clock::duration::zero()) d = std::chrono::steady_clock::duration::zero();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

TerminalPlatform::TerminalPlatform(const Options& options, std::unique_ptr<Recorder> recorder)
    : square_pixels_(options.square_pixels),
      stats_(options.stats),
      colors_(options.colors),
      tap_(options, std::move(recorder)) {
  const int fps = options.fps.value_or(kDefaultFps);
  frame_interval_ = fps > 0 ? PerSecond(fps) : Clock::duration::zero();
  show_interval_ = fps > 0 ? frame_interval_ : PerSecond(kUncappedShowRate);
}

TerminalPlatform::~TerminalPlatform() {
  if (open_) {
    LeaveTerminalMode();
    open_ = false;
    lines_.Flush();
  }
}

bool TerminalPlatform::Open(std::string& error) {
  const TerminalFacts facts = ReadTerminalFacts();
  if (!TerminalUsable(facts)) {
    error = "the terminal (TERM=" + (facts.term.empty() ? std::string("unset") : facts.term) +
            ") cannot show the picture; use --display=none --record=DIR/ (or FILE.gif, FILE.y4m)";
    return false;
  }
  screen_.style = {ChooseColorDepth(colors_, facts), CharsetIsUtf8(facts.charset)};
  if (!screen_.style.utf8) charset_ = facts.charset.empty() ? "unknown" : facts.charset;
  if (!EnterTerminalMode(kInputFd, kOutputFd, error)) return false;
  open_ = true;
  // A closed standard input reads as a terminal that has gone away.
  if (fcntl(kInputFd, F_GETFD) == -1) {
    input_open_ = false;
    RequestQuit();
  }
  start_ = Clock::now();
  next_show_ = start_;
  return true;
}

double TerminalPlatform::Seconds() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

void TerminalPlatform::Write(const std::string& bytes) {
  if (!output_open_) return;
  bytes_ += bytes.size();
  if (!WriteAll(kOutputFd, bytes.data(), bytes.size())) {
    // The terminal went away.
    output_open_ = false;
    RequestQuit();
  }
}

bool TerminalPlatform::Changed() {
  if (TakeResize()) resized_ = true;
  if (resized_ || CurrentDisplayMode() != frame_.mode || ColorTableVersion() != color_version_) return true;
  return frame_.mode == DisplayMode::Graphics ? pixels_dirty_ : TextCellsVersion() != text_version_;
}

void TerminalPlatform::Show(Clock::time_point now) {
  if (resized_) {
    size_ = QueryTerminalSize(kOutputFd);
    resized_ = false;
  }
  CaptureFrame(frame_);
  color_version_ = ColorTableVersion();
  text_version_ = TextCellsVersion();
  pixels_dirty_ = false;
  out_.clear();
  RenderToTerminal(frame_, size_, square_pixels_, screen_, out_);
  if (!out_.empty()) {
    Write(out_);
    ++updates_;
  }
  if (now >= next_show_ + show_interval_) {
    next_show_ = now + show_interval_;
  } else {
    next_show_ += show_interval_;
  }
  // Keys typed while nothing asks for them (a texture rendering) are read here, so Ctrl-C
  // and a terminal that went away are noticed at once.
  Pump(now);
}

void TerminalPlatform::ShowIfDue(Clock::time_point now) {
  if (now >= next_show_ && Changed()) Show(now);
}

void TerminalPlatform::Pump(Clock::time_point until) {
  const Clock::time_point now = Clock::now();
  if (decoder_.Pending()) until = std::min(until, escape_deadline_);
  const timespec timeout = ToTimespec(until - now);
  if (!input_open_) {
    if (until > now) ppoll(nullptr, 0, &timeout, nullptr);
    return;
  }
  pollfd p{kInputFd, POLLIN, 0};
  const int ready = ppoll(&p, 1, &timeout, nullptr);
  bool fed = false;
  if (ready > 0) {
    if ((p.revents & POLLNVAL) != 0) {
      input_open_ = false;
    } else {
      char buffer[4096];
      const ssize_t n = read(kInputFd, buffer, sizeof buffer);
      if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys_.Incoming());
        fed = true;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        input_open_ = false;  // end of input or EIO: the terminal is gone
      }
    }
  }
  if (!input_open_) RequestQuit();
  if (decoder_.Pending()) {
    if (fed) {
      escape_deadline_ = Clock::now() + kEscapeTimeout;
    } else if (Clock::now() >= escape_deadline_) {
      decoder_.Timeout(keys_.Incoming());
    }
  }
  if (decoder_.InterruptSeen()) RequestQuit();
}

void TerminalPlatform::WaitUntil(Clock::time_point deadline, bool until_key) {
  WaitShowingChanges(
      deadline, until_key, keys_, next_show_, [this](Clock::time_point now) { ShowIfDue(now); },
      [this] { return Changed(); }, [this](Clock::time_point wake) { Pump(wake); });
}

void TerminalPlatform::ModeChanged() {
  tap_.TextShown(Seconds());
  ShowIfDue(Clock::now());
}

void TerminalPlatform::FrameShown() {
  tap_.FrameShown(Seconds());
  pixels_dirty_ = true;
  if (frame_interval_ == Clock::duration::zero()) {
    Show(Clock::now());
    return;
  }
  // The frame waits for its turn; WaitUntil shows it when the turn comes.
  WaitUntil(next_show_, false);
}

void TerminalPlatform::WaitRetrace() {
  if (QuitRequested()) return;
  WaitUntil(NextTextRefresh(start_, Clock::now()), false);
  tap_.TextShown(Seconds());
}

void TerminalPlatform::Refresh() {
  pixels_dirty_ = true;
  ShowIfDue(Clock::now());
}

bool TerminalPlatform::KeyPressed() {
  if (QuitRequested()) return true;
  const Clock::time_point now = Clock::now();
  if (!keys_.Waiting()) Pump(now);
  ShowIfDue(now);
  return keys_.Waiting() || QuitRequested();
}

char TerminalPlatform::ReadKey() {
  return ReadQueuedKey(keys_, [this] { WaitUntil(Clock::now() + std::chrono::seconds(1), true); });
}

int TerminalPlatform::CurrentMinute() { return LocalMinute(); }

std::uint64_t TerminalPlatform::ClockSeed() { return ClockSeedNow(); }

void TerminalPlatform::Wait(unsigned ms) {
  if (QuitRequested()) return;
  if (ms == 0) {
    // Called before every window column: only the cheap checks unless a show is due.
    if (Changed()) ShowIfDue(Clock::now());
    return;
  }
  WaitUntil(Clock::now() + std::chrono::milliseconds(ms), false);
}

void TerminalPlatform::WriteLine(OutputStream stream, std::string_view line) {
  if (open_) {
    lines_.Add(stream, line);
    return;
  }
  ConsoleLines::Print(stream, line);
}

bool TerminalPlatform::Close() {
  if (open_) {
    LeaveTerminalMode();
    open_ = false;
  }
  lines_.Flush();
  if (!charset_.empty()) {
    std::fprintf(stderr,
                 "chromaspindle: the locale's character set is %s, not UTF-8: the picture was drawn one pixel a cell "
                 "and the boxes in ASCII (a UTF-8 locale such as LANG=C.UTF-8 shows more)\n",
                 charset_.c_str());
  }
  if (stats_) {
    const unsigned long long frames = tap_.Frames();
    const unsigned long long bytes = bytes_;
    std::fprintf(stderr,
                 "chromaspindle: frames shown: %llu, bytes written: %llu, bytes per frame: %llu (%llu updates sent, "
                 "colours: %s)\n",
                 frames, bytes, frames == 0 ? 0ULL : bytes / frames, static_cast<unsigned long long>(updates_),
                 ColorDepthName(screen_.style.depth));
  }
  return tap_.Finish();
}

std::unique_ptr<Platform> CreateTerminalPlatform(const Options& options, std::unique_ptr<Recorder> recorder,
                                                 std::string& error) {
  auto platform = std::make_unique<TerminalPlatform>(options, std::move(recorder));
  if (!platform->Open(error)) return nullptr;
  return platform;
}

}  // namespace chroma
