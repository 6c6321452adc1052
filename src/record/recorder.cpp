#include "record/recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <type_traits>

#include "platform/printable_text.h"

namespace chroma {

namespace {

// Whether the recording may go to what stands at `target` now; false with `error` set, and
// `refused` when the target itself is wrong for the format (a FIFO where a PNG is to go).
bool TargetFits(const std::string& target, RecordingSink& sink, bool terminal_display, std::string& error,
                bool& refused) {
  if (target == "-") {
    if (terminal_display) {
      error = "cannot record to standard output while the terminal display draws on it";
      return false;
    }
    if (::isatty(STDOUT_FILENO)) {
      error = "standard output is a terminal; send the video into a program (for example '| ffmpeg -i - out.mp4')";
      return false;
    }
    return true;
  }
  const bool frames = std::holds_alternative<PngFramesSink>(sink);
  // A directory of frames is looked at without its closing '/', which only a directory takes.
  std::string path = target;
  while (frames && path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // A name whose status cannot be read (a directory that may not be searched, a loop of
    // symbolic links, a name too long) fails here like one that cannot be written.
    if (errno == ENOENT || errno == ENOTDIR || frames) return true;
    error = "cannot write " + Quoted(target) + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)) {
    if (!frames && S_ISDIR(status.st_mode)) {
      error = "cannot record to " + Quoted(target) + ": it is a directory";
      return false;
    }
    return true;
  }
  const std::string refusal =
      frames ? "it is " + std::string(FileKind(status.st_mode)) + ", not a directory"
             : StreamRefusal(status, UseSink(sink, [](const auto& s) { return std::decay_t<decltype(s)>::kStreams; }));
  if (refusal.empty()) return true;
  error = "cannot record to " + Quoted(target) + ": " + refusal;
  refused = true;
  return false;
}

}  // namespace

std::unique_ptr<Recorder> Recorder::Open(const Options& options, std::string& error, int* exit_status) {
  const std::string& target = options.record;
  if (target.empty()) return nullptr;
  std::optional<RecordingSink> sink = SinkFor(target, options);
  if (!sink) {
    error = "cannot record to " + Quoted(target) + ": name " + std::string(kRecordingTargets);
    return nullptr;
  }
  bool refused = false;
  if (!TargetFits(target, *sink, options.display == DisplayChoice::Terminal, error, refused)) {
    if (exit_status != nullptr) *exit_status = refused ? 2 : 1;
    return nullptr;
  }
  // A reader that goes away, or a file that may grow no more, shows as a failed write.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  auto recorder = std::make_unique<Recorder>(std::move(*sink), options);
  if (!recorder->Start(target, error)) {
    if (exit_status != nullptr) *exit_status = 1;
    return nullptr;
  }
  return recorder;
}

Recorder::Recorder(RecordingSink sink, const Options& options)
    : records_text_(options.record_text), sink_(std::move(sink)), queue_(kQueueFrames) {}

Recorder::~Recorder() {
  if (!finished_) {
    std::string ignored;
    Finish(ignored);
  }
}

bool Recorder::Start(const std::string& target, std::string& error) {
  if (!UseSink(sink_, [&](auto& sink) { return sink.Start(target, file_, error); })) return false;
  worker_ = std::thread([this] { Work(); });
  return true;
}

bool Recorder::AddFrame(const Frame& frame, double seconds) {
  if (failed_.load()) return false;
  if (frame.mode == DisplayMode::Text && !records_text_) return true;
  std::size_t slot;
  {
    std::unique_lock lock(mutex_);
    if (finished_ || closing_) return false;
    space_free_.wait(lock, [this] { return count_ < queue_.size() || failed_.load(); });
    if (failed_.load()) return false;
    slot = (head_ + count_) % queue_.size();
  }
  // Only this thread fills slots, and the encoder leaves this one alone until it is counted.
  queue_[slot].frame = frame;
  queue_[slot].seconds = seconds;
  {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  frame_waiting_.notify_one();
  return true;
}

void Recorder::Fail(const std::string& error) {
  std::lock_guard lock(mutex_);
  if (!failed_.load()) error_ = error;
  failed_.store(true);
  space_free_.notify_all();
}

void Recorder::Work() {
  for (;;) {
    std::size_t slot;
    {
      std::unique_lock lock(mutex_);
      frame_waiting_.wait(lock, [this] { return count_ > 0 || closing_; });
      if (count_ == 0) return;
      slot = head_;
    }
    if (!failed_.load()) {
      std::string error;
      const QueuedFrame& queued = queue_[slot];
      const bool shown =
          UseSink(sink_, [&](auto& sink) { return sink.Show(queued.frame, queued.seconds, file_, error); });
      if (!shown) Fail(error);
    }
    {
      std::lock_guard lock(mutex_);
      head_ = (head_ + 1) % queue_.size();
      --count_;
    }
    space_free_.notify_one();
  }
}

bool Recorder::Finish(std::string& error) {
  if (!finished_) {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      finished_ = true;
    }
    frame_waiting_.notify_one();
    if (worker_.joinable()) worker_.join();

    if (!failed_.load()) {
      std::string reason;
      if (!UseSink(sink_, [&](auto& sink) { return sink.Finish(file_, reason); })) Fail(reason);
    }
    if (failed_.load()) {
      // A directory of frames has no file of its own: nothing is kept then.
      const std::string kept =
          file_.Abandon(UseSink(sink_, [](const auto& sink) { return std::decay_t<decltype(sink)>::kPartialTail; }));
      if (!kept.empty()) {
        std::lock_guard lock(mutex_);
        error_ += "; the frames recorded until then are in " + Quoted(kept);
      }
    }
  }
  std::lock_guard lock(mutex_);
  error = error_;
  return !failed_.load();
}

}  // namespace chroma
