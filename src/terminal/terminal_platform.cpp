#include "terminal/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "backend/pacing.h"
#include "platform/quit_request.h"
#include "terminal/color_depth.h"
#include "terminal/terminal_mode.h"
#include "terminal/terminal_platform_impl.h"

namespace chroma {

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr int kDefaultFps = 30;
constexpr int kUncappedShowRate = 60;   // the pace of in-between updates when frames are uncapped
constexpr auto kEscapeTimeout = std::chrono::milliseconds(30);
// The size of a cell in pixels, as --saver counts the mouse's movements (a common 8x16 font).
constexpr long kCellWidth = 8;
constexpr long kCellHeight = 16;
// Output goes out in pieces of this size with the input read between them: on a line of
// 2 KB/s a piece takes half a second, so a quit is seen within that.
constexpr std::size_t kWritePiece = 1024;
constexpr int kWriteWaitMs = 100;  // the longest wait for room in the output between checks

timespec ToTimespec(std::chrono::steady_clock::duration d) {
  if (d < std::chrono::steady_clock::duration::zero()) d = std::chrono::steady_clock::duration::zero();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

TerminalPlatform::TerminalPlatform(const Options& options, std::unique_ptr<Recorder> recorder)
    : LivePlatform(options, std::move(recorder)), square_pixels_(options.square_pixels), colors_(options.colors) {
  const int fps = options.fps.value_or(kDefaultFps);
  SetPace(fps > 0, PerSecond(fps > 0 ? fps : kUncappedShowRate));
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
  if (!EnterTerminalMode(kInputFd, kOutputFd, error, Saver())) return false;
  open_ = true;
  // A closed standard input reads as a terminal that has gone away.
  if (fcntl(kInputFd, F_GETFD) == -1) {
    input_open_ = false;
    RequestQuit();
  }
  Opened();
  return true;
}

bool TerminalPlatform::Ending() {
  if (!RunEnding()) return false;
  // A frame left half written cannot be finished: the run ends now, without waiting for the
  // show to read the key that ends it.
  RequestQuit();
  return true;
}

void TerminalPlatform::Write(const std::string& bytes) {
  if (!output_open_ || abandoned_) return;
  bytes_ += bytes.size();
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (Ending()) {
      // The restore sequence begins with CAN, which ends a sequence cut short here.
      abandoned_ = true;
      return;
    }
    pollfd p[2] = {{kOutputFd, POLLOUT, 0}, {kInputFd, POLLIN, 0}};
    const int ready = poll(p, input_open_ ? 2 : 1, kWriteWaitMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && input_open_ && p[1].revents != 0) ReadInput(Clock::now());
    if ((p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
    if ((p[0].revents & POLLOUT) == 0) continue;
    const ssize_t n = write(kOutputFd, bytes.data() + at, std::min(kWritePiece, bytes.size() - at));
    if (n > 0) {
      at += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      break;
    }
  }
  if (at < bytes.size() && !abandoned_) {
    // The terminal went away.
    output_open_ = false;
    RequestQuit();
  }
}

bool TerminalPlatform::Redraw() {
  if (TakeResize()) resized_ = true;
  if (TakeRedraw()) {
    screen_.laid_out = false;  // every cell written again
    resized_ = true;
  }
  return resized_;
}

std::optional<PaceClock::time_point> TerminalPlatform::Present(const Frame& frame) {
  if (resized_) {
    size_ = QueryTerminalSize(kOutputFd);
    resized_ = false;
  }
  out_.clear();
  RenderToTerminal(frame, size_, square_pixels_, screen_, out_);
  if (!out_.empty()) {
    Write(out_);
    ++updates_;
  }
  return std::nullopt;
}

void TerminalPlatform::ReadInput(Clock::time_point until) {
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
        decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), Saver() ? saver_keys_ : Keys().Incoming());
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
      decoder_.Timeout(Saver() ? saver_keys_ : Keys().Incoming());
    }
  }
  ReportSaverInput();
  if (decoder_.InterruptSeen()) RequestQuit();
  if (decoder_.TakeSuspend()) {
    // A screen saver takes Ctrl-Z as any other key.
    if (Saver()) {
      InputHappened();
    } else {
      SuspendNow();
    }
  }
}

void TerminalPlatform::ReportSaverInput() {
  if (!saver_keys_.empty()) InputHappened();
  saver_keys_.clear();
  for (const MouseReport& report : decoder_.TakeMouse()) {
    if (report.pressed) {
      InputHappened();
    } else if (pointer_) {
      PointerMoved((report.column - pointer_->column) * kCellWidth, (report.row - pointer_->row) * kCellHeight);
    }
    pointer_ = report;
  }
}

void TerminalPlatform::CloseDisplay() {
  if (!open_) return;
  LeaveTerminalMode(abandoned_);
  open_ = false;
  if (!charset_.empty()) {
    // Held with the other lines, so it follows them.
    WriteLine(OutputStream::Err,
              "chromaspindle: the locale's character set is " + charset_ +
                  ", not UTF-8: the picture was drawn one pixel a cell and the boxes in ASCII (a UTF-8 locale "
                  "such as LANG=C.UTF-8 shows more)");
  }
}

void TerminalPlatform::PrintStats(double /*seconds*/) {
  const unsigned long long frames = Tap().Frames();
  const unsigned long long bytes = bytes_;
  std::fprintf(stderr,
               "chromaspindle: frames shown: %llu, bytes written: %llu, bytes per frame: %llu (%llu updates sent, "
               "colours: %s)\n",
               frames, bytes, frames == 0 ? 0ULL : bytes / frames, static_cast<unsigned long long>(updates_),
               ColorDepthName(screen_.style.depth));
}

std::unique_ptr<Platform> CreateTerminalPlatform(const Options& options, std::unique_ptr<Recorder> recorder,
                                                 std::string& error) {
  auto platform = std::make_unique<TerminalPlatform>(options, std::move(recorder));
  if (!platform->Open(error)) return nullptr;
  return platform;
}

}  // namespace chroma
