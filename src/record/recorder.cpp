#include "record/recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/printable_text.h"
#include "record/png_writer.h"
#include "record/y4m_encoder.h"

namespace chroma {

namespace {

bool EndsWith(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Whether `directory` holds frames of an earlier recording (frame-*.png).
bool HoldsFrames(const std::string& directory, std::string& error) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 10 && name.compare(0, 6, "frame-") == 0 && EndsWith(name, ".png")) return true;
  }
  if (ec) error = "cannot read the directory " + Quoted(directory) + ": " + ec.message();
  return false;
}

bool PrepareDirectory(const std::string& target, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(target, ec);
  if (ec || !std::filesystem::is_directory(target, ec)) {
    error = "cannot create the directory " + Quoted(target) + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  // Frames of an earlier run would mix with the new ones where the new run is shorter.
  if (HoldsFrames(target, error)) {
    error = "the directory " + Quoted(target) +
            " already holds recorded frames (frame-*.png); record into an empty directory or remove them";
    return false;
  }
  if (!error.empty()) return false;
  // A directory we cannot write into fails now, not at the first frame.
  RecordingFile probe;
  if (!probe.Open(target + "probe", error)) {
    error = "cannot write into the directory " + Quoted(target);
    return false;
  }
  probe.Discard();
  return true;
}

}  // namespace

std::unique_ptr<Recorder> Recorder::Open(const Options& options, std::string& error) {
  const std::string& target = options.record;
  if (target.empty()) return nullptr;
  Format format;
  VideoKind video = VideoKind::Mp4;
  if (EndsWith(target, ".mp4") || EndsWith(target, ".webm") || EndsWith(target, ".mkv")) {
    format = Format::Video;
    video = EndsWith(target, ".mp4") ? VideoKind::Mp4 : EndsWith(target, ".webm") ? VideoKind::Webm : VideoKind::Mkv;
  } else if (target.back() == '/') {
    format = Format::PngFrames;
  } else if (EndsWith(target, ".png")) {
    format = Format::Png;
  } else if (EndsWith(target, ".gif")) {
    format = Format::Gif;
  } else if (target == "-" || EndsWith(target, ".y4m")) {
    format = Format::Y4m;
  } else {
    error = "cannot record to " + Quoted(target) +
            ": name a directory ending in '/', a FILE.png, FILE.gif, FILE.mp4, FILE.webm, FILE.mkv, FILE.y4m or - "
            "for standard output";
    return nullptr;
  }
  if (target == "-") {
    if (options.display == DisplayChoice::Terminal) {
      error = "cannot record to standard output while the terminal display draws on it";
      return nullptr;
    }
    if (::isatty(STDOUT_FILENO)) {
      error = "standard output is a terminal; send the video into a program (for example '| ffmpeg -i - out.mp4')";
      return nullptr;
    }
  } else if (format != Format::PngFrames) {
    // A name whose status cannot be read (a directory that may not be searched, a loop of
    // symbolic links, a name too long) fails here like one that cannot be written.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(target, ec);
    if (ec && status.type() != std::filesystem::file_type::not_found) {
      error = "cannot write " + Quoted(target) + ": " + ec.message();
      return nullptr;
    }
    if (std::filesystem::is_directory(status)) {
      error = "cannot record to " + Quoted(target) + ": it is a directory";
      return nullptr;
    }
  }
  // A reader that goes away, or a file that may grow no more, shows as a failed write.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  auto recorder = std::make_unique<Recorder>(format, video, options);
  if (!recorder->Start(target, error)) return nullptr;
  return recorder;
}

namespace {

// Video that subsamples its colours is enlarged 3 times by default (960x720), so that every
// pixel keeps a colour sample of its own.
constexpr int kVideoScale = 3;

// --scale is the window's; only a headless run, which has no window, takes it for the
// recording.
int RecordingScale(Recorder::Format format, VideoKind video, const Options& options) {
  if (options.record_scale > 0) return options.record_scale;
  if (options.scale > 0 && options.display == DisplayChoice::None) return options.scale;
  return format == Recorder::Format::Video && video != VideoKind::Mkv ? kVideoScale : 1;
}

int TimelineRate(Recorder::Format format, int fps_cap) {
  if (format == Recorder::Format::Gif) return 100;
  if (format == Recorder::Format::Video) return kVideoUnitsPerSecond;
  return fps_cap > 0 ? fps_cap : kY4mFramesPerSecond;
}

// Frames last at least this many units: 2/100 s in a GIF (as viewers show them), 1 ms in a
// video file (what Matroska can tell apart).
int TimelineMinimum(Recorder::Format format) {
  if (format == Recorder::Format::Gif) return 2;
  if (format == Recorder::Format::Video) return kVideoUnitsPerSecond / 1000;
  return 1;
}

int FpsCap(Recorder::Format format, const Options& options) {
  if (options.record_fps) return *options.record_fps;
  return format == Recorder::Format::Gif ? kGifDefaultFps : 0;
}

}  // namespace

Recorder::Recorder(Format format, VideoKind video, const Options& options)
    : format_(format),
      video_kind_(video),
      layout_{RecordingScale(format, video, options), options.record_text, options.square_pixels},
      fps_cap_(FpsCap(format, options)),
      exact_indexes_(options.record_exact_indexes),
      queue_(kQueueFrames),
      timeline_(TimelineRate(format, fps_cap_), TimelineMinimum(format)) {}

Recorder::~Recorder() {
  if (!finished_) {
    std::string ignored;
    Finish(ignored);
  }
}

bool Recorder::Start(const std::string& target, std::string& error) {
  switch (format_) {
    case Format::PngFrames:
      if (!PrepareDirectory(target, error)) return false;
      directory_ = target;
      break;
    case Format::Png:
      if (!file_.Open(target, error)) return false;
      break;
    case Format::Video:
      // Without the encoders nothing is started, not even the temporary file.
      if (!LoadVideoModule(error)) {
        error = "cannot record to " + Quoted(target) + ": " + error;
        return false;
      }
      if (!file_.Open(target, error)) return false;
      video_ = VideoEncoder::Open(video_kind_, layout_.Width(), layout_.Height(),
                                  fps_cap_ > 0 ? fps_cap_ : kY4mFramesPerSecond, file_, error);
      if (!video_) {
        error = "cannot record to " + Quoted(target) + ": " + error;
        file_.Discard();
        return false;
      }
      break;
    case Format::Gif:
      lzw_ = std::make_unique<GifLzw>();
      if (!exact_indexes_) changes_ = std::make_unique<GifFrameChanges>();
      if (!file_.Open(target, error)) return false;
      // Small frames share the colours of the first frame: their header waits for it.
      if (!changes_) AppendGifHeader(layout_.Width(), layout_.Height(), bytes_);
      break;
    case Format::Y4m: {
      if (!file_.Open(target, error)) return false;
      const std::string header =
          Y4mHeader(layout_.Width(), layout_.Height(), fps_cap_ > 0 ? fps_cap_ : kY4mFramesPerSecond);
      bytes_.assign(header.begin(), header.end());
      break;
    }
  }
  if (!bytes_.empty()) {
    if (!file_.Write(bytes_.data(), bytes_.size(), error)) {
      file_.Discard();
      return false;
    }
    file_.MarkWhole();
  }
  worker_ = std::thread([this] { Work(); });
  return true;
}

bool Recorder::AddFrame(const Frame& frame, double seconds) {
  if (failed_.load()) return false;
  if (frame.mode == DisplayMode::Text && !layout_.with_text) return true;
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
      if (!Encode(queue_[slot].frame, queue_[slot].seconds, error)) Fail(error);
    }
    {
      std::lock_guard lock(mutex_);
      head_ = (head_ + 1) % queue_.size();
      --count_;
    }
    space_free_.notify_one();
  }
}

double Recorder::CappedTime(double seconds) {
  if (!have_first_) {
    have_first_ = true;
    first_seconds_ = seconds;
  }
  if (fps_cap_ <= 0 || !(seconds > first_seconds_)) return seconds;
  // The start of the 1/N s interval the frame falls in: frames of one interval share that
  // time, and the timeline keeps the last of them. A frame within a microsecond of the next
  // interval belongs to it, so that the rounding of the clock decides nothing.
  return first_seconds_ + std::floor((seconds - first_seconds_) * fps_cap_ + 1e-6) / fps_cap_;
}

bool Recorder::Encode(const Frame& frame, double seconds, std::string& error) {
  if (format_ == Format::PngFrames) return WritePng(frame, error);
  if (format_ == Format::Png) {
    held_[0] = frame;
    ++frames_written_;
    return true;
  }
  seconds = CappedTime(seconds);
  if (timeline_.Started() && SameFrame(frame, held_[static_cast<std::size_t>(latest_slot_)])) {
    timeline_.Repeat(seconds);
    return true;
  }
  done_.clear();
  const int slot = timeline_.Add(seconds, done_);
  for (const FrameTimeline::Finished& finished : done_) {
    if (!WriteHeld(finished, error)) return false;
  }
  held_[static_cast<std::size_t>(slot)] = frame;
  latest_slot_ = slot;
  return true;
}

bool Recorder::WriteHeld(const FrameTimeline::Finished& finished, std::string& error) {
  DrawRecordingPicture(held_[static_cast<std::size_t>(finished.slot)], layout_, picture_);
  std::int64_t units = finished.units;
  if (format_ == Format::Gif) {
    bytes_.clear();
    if (changes_) {
      if (frames_written_ == 0) {
        changes_->AppendHeader(picture_, bytes_);
        if (!file_.Write(bytes_.data(), bytes_.size(), error)) return false;
        bytes_.clear();
      }
      changes_->Append(picture_, kGifMaxDelay, *lzw_, bytes_);
    } else {
      AppendGifFrame(picture_, kGifMaxDelay, *lzw_, bytes_);
    }
    // Longer than a GIF delay can say: the same frame again, then the rest.
    while (units > 0) {
      const auto delay = static_cast<unsigned>(std::min<std::int64_t>(units, kGifMaxDelay));
      bytes_[4] = static_cast<std::uint8_t>(delay & 0xFF);
      bytes_[5] = static_cast<std::uint8_t>(delay >> 8);
      if (!file_.Write(bytes_.data(), bytes_.size(), error)) return false;
      file_.MarkWhole();
      ++frames_written_;
      units -= delay;
    }
    return true;
  }
  if (video_) {
    if (!video_->Add(picture_, video_start_, units, error)) return false;
    video_start_ += units;
    ++frames_written_;
    return true;
  }
  MakeY4mFrame(picture_, bytes_);
  for (; units > 0; --units) {
    if (!file_.Write(bytes_.data(), bytes_.size(), error)) return false;
    file_.MarkWhole();
    ++frames_written_;
  }
  return true;
}

bool Recorder::WritePng(const Frame& frame, std::string& error) {
  DrawRecordingPicture(frame, layout_, picture_);
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frames_written_ + 1));
  const std::string path = directory_ + name;
  std::string reason;
  if (!WritePalettePng(picture_, bytes_, reason)) {
    error = "cannot write " + Quoted(path) + ": " + reason;
    return false;
  }
  RecordingFile file;
  if (!file.Open(path, error) || !file.Write(bytes_.data(), bytes_.size(), error) || !file.Commit(error, false)) {
    return false;
  }
  ++frames_written_;
  return true;
}

bool Recorder::WritePicture(std::string& error) {
  DrawRecordingPicture(held_[0], layout_, picture_);
  std::string reason;
  if (!WritePalettePng(picture_, bytes_, reason)) {
    error = "cannot write " + Quoted(file_.Target()) + ": " + reason;
    return false;
  }
  return file_.Write(bytes_.data(), bytes_.size(), error);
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

    std::string reason;
    if (format_ != Format::PngFrames && !failed_.load()) {
      done_.clear();
      timeline_.Finish(done_);
      bool ok = true;
      for (const FrameTimeline::Finished& finished : done_) {
        if (ok && !WriteHeld(finished, reason)) ok = false;
      }
      if (ok && format_ == Format::Png && frames_written_ > 0 && !WritePicture(reason)) ok = false;
      if (ok && video_ && frames_written_ > 0 && !video_->Finish(reason)) ok = false;
      if (ok && format_ == Format::Gif && frames_written_ > 0 && !file_.Write(&kGifTrailer, 1, reason)) ok = false;
      if (ok && frames_written_ == 0) {
        file_.Discard();  // nothing was shown: an earlier recording stays as it was
      } else if (ok && !file_.Commit(reason)) {
        ok = false;
      }
      if (!ok) Fail(reason);
    }
    if (failed_.load() && format_ != Format::PngFrames) {
      const std::uint8_t trailer = kGifTrailer;
      const std::string kept =
          file_.Abandon(format_ == Format::Gif ? std::string_view(reinterpret_cast<const char*>(&trailer), 1)
                                               : std::string_view());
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
