#include "record/recording_sinks.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/printable_text.h"
#include "record/png_writer.h"
#include "record/y4m_encoder.h"

namespace chroma {

namespace {

// Video that subsamples its colours is enlarged 3 times by default (960x720), so that every
// pixel keeps a colour sample of its own.
constexpr int kVideoScale = 3;

// --scale is the window's; only a headless run, which has no window, takes it for the
// recording.
RecordingLayout LayoutFor(const Options& options, int default_scale) {
  int scale = default_scale;
  if (options.record_scale > 0) {
    scale = options.record_scale;
  } else if (options.scale > 0 && options.display == DisplayChoice::None) {
    scale = options.scale;
  }
  return {scale, options.record_text, options.square_pixels};
}

// At most this many frames a second are kept (0: all).
int FpsFor(const Options& options, int default_fps) {
  return options.record_fps ? *options.record_fps : default_fps;
}

// Whether `directory` holds frames of an earlier recording (frame-*.png).
bool HoldsFrames(const std::string& directory, std::string& error) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 10 && name.compare(0, 6, "frame-") == 0 && name.ends_with(".png")) return true;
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

// The header of a stream, before any frame: a failed run keeps at least that.
bool WriteHeader(const std::vector<std::uint8_t>& header, RecordingFile& file, std::string& error) {
  if (!file.Write(header.data(), header.size(), error)) {
    file.Discard();
    return false;
  }
  file.MarkWhole();
  return true;
}

// The recording is complete: the file takes its name, unless nothing was shown, when an
// earlier recording stays as it was.
bool Complete(bool any, RecordingFile& file, std::string& error) {
  if (!any) {
    file.Discard();
    return true;
  }
  return file.Commit(error);
}

// The indexed PNG of `picture` in `bytes`; the error names `path`.
bool EncodePng(const RecordingPicture& picture, const std::string& path, std::vector<std::uint8_t>& bytes,
               std::string& error) {
  std::string reason;
  if (WritePalettePng(picture, bytes, reason)) return true;
  error = "cannot write " + Quoted(path) + ": " + reason;
  return false;
}

}  // namespace

// DIR/

PngFramesSink::PngFramesSink(const Options& options) : layout_(LayoutFor(options, 1)) {}

bool PngFramesSink::Start(const std::string& target, RecordingFile& /*file*/, std::string& error) {
  if (!PrepareDirectory(target, error)) return false;
  directory_ = target;
  return true;
}

bool PngFramesSink::Show(const Frame& frame, double /*seconds*/, RecordingFile& /*file*/, std::string& error) {
  DrawRecordingPicture(frame, layout_, picture_);
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(written_ + 1));
  const std::string path = directory_ + name;
  if (!EncodePng(picture_, path, bytes_, error)) return false;
  RecordingFile file;
  if (!file.Open(path, error) || !file.Write(bytes_.data(), bytes_.size(), error) || !file.Commit(error, false)) {
    return false;
  }
  ++written_;
  return true;
}

// Every frame is a whole file once shown.
bool PngFramesSink::Finish(RecordingFile& /*file*/, std::string& /*error*/) { return true; }

// FILE.png

PngSink::PngSink(const Options& options) : layout_(LayoutFor(options, 1)) {}

bool PngSink::Start(const std::string& target, RecordingFile& file, std::string& error) {
  return file.Open(target, error, kStreams);
}

bool PngSink::Show(const Frame& frame, double /*seconds*/, RecordingFile& /*file*/, std::string& /*error*/) {
  last_ = frame;
  shown_ = true;
  return true;
}

bool PngSink::Finish(RecordingFile& file, std::string& error) {
  if (shown_) {
    RecordingPicture picture;
    DrawRecordingPicture(last_, layout_, picture);
    std::vector<std::uint8_t> bytes;
    if (!EncodePng(picture, file.Target(), bytes, error) || !file.Write(bytes.data(), bytes.size(), error)) {
      return false;
    }
  }
  return Complete(shown_, file, error);
}

// FILE.gif

// Delays are in hundredths of a second, and viewers show none shorter than 2/100 s.
GifSink::GifSink(const Options& options)
    : timed_(100, 2, FpsFor(options, kGifDefaultFps), LayoutFor(options, 1)),
      lzw_(std::make_unique<GifLzw>()),
      changes_(options.record_exact_indexes ? nullptr : std::make_unique<GifFrameChanges>()) {}

bool GifSink::Start(const std::string& target, RecordingFile& file, std::string& error) {
  if (!file.Open(target, error, kStreams)) return false;
  // Small frames share the colours of the first frame: their header waits for it.
  if (changes_) return true;
  AppendGifHeader(timed_.Layout().Width(), timed_.Layout().Height(), bytes_);
  return WriteHeader(bytes_, file, error);
}

bool GifSink::Show(const Frame& frame, double seconds, RecordingFile& file, std::string& error) {
  return timed_.Show(
      frame, seconds,
      [&](const RecordingPicture& picture, std::int64_t units, std::string& e) { return Write(picture, units, file, e); },
      error);
}

bool GifSink::Write(const RecordingPicture& picture, std::int64_t units, RecordingFile& file, std::string& error) {
  if (changes_) {
    if (written_ == 0) {
      bytes_.clear();
      changes_->AppendHeader(picture, bytes_);
      if (!file.Write(bytes_.data(), bytes_.size(), error)) return false;
    }
    changes_->Next(picture, *lzw_, frame_);
  } else {
    MakeWholeGifFrame(picture, *lzw_, frame_);
  }
  // Longer than a GIF delay can say: the same frame again, then the rest.
  while (units > 0) {
    frame_.delay = static_cast<unsigned>(std::min<std::int64_t>(units, kGifMaxDelay));
    bytes_.clear();
    AppendGifFrame(frame_, bytes_);
    if (!file.Write(bytes_.data(), bytes_.size(), error)) return false;
    file.MarkWhole();
    ++written_;
    units -= frame_.delay;
  }
  return true;
}

bool GifSink::Finish(RecordingFile& file, std::string& error) {
  const auto write = [&](const RecordingPicture& picture, std::int64_t units, std::string& e) {
    return Write(picture, units, file, e);
  };
  if (!timed_.Finish(write, error)) return false;
  if (written_ > 0 && !file.Write(&kGifTrailer, 1, error)) return false;
  return Complete(written_ > 0, file, error);
}

// FILE.y4m, -

Y4mSink::Y4mSink(const Options& options)
    : rate_(FpsFor(options, 0) > 0 ? FpsFor(options, 0) : kY4mFramesPerSecond),
      timed_(rate_, 1, FpsFor(options, 0), LayoutFor(options, 1)) {}

bool Y4mSink::Start(const std::string& target, RecordingFile& file, std::string& error) {
  if (!file.Open(target, error, kStreams)) return false;
  const std::string header = Y4mHeader(timed_.Layout().Width(), timed_.Layout().Height(), rate_);
  bytes_.assign(header.begin(), header.end());
  return WriteHeader(bytes_, file, error);
}

bool Y4mSink::Show(const Frame& frame, double seconds, RecordingFile& file, std::string& error) {
  return timed_.Show(
      frame, seconds,
      [&](const RecordingPicture& picture, std::int64_t units, std::string& e) { return Write(picture, units, file, e); },
      error);
}

// The rate is constant: a frame that stays up longer is repeated.
bool Y4mSink::Write(const RecordingPicture& picture, std::int64_t units, RecordingFile& file, std::string& error) {
  MakeY4mFrame(picture, bytes_);
  for (; units > 0; --units) {
    if (!file.Write(bytes_.data(), bytes_.size(), error)) return false;
    file.MarkWhole();
    ++written_;
  }
  return true;
}

bool Y4mSink::Finish(RecordingFile& file, std::string& error) {
  const auto write = [&](const RecordingPicture& picture, std::int64_t units, std::string& e) {
    return Write(picture, units, file, e);
  };
  if (!timed_.Finish(write, error)) return false;
  return Complete(written_ > 0, file, error);
}

// FILE.mp4, FILE.webm, FILE.mkv

// Frames last at least 1 ms, which Matroska can tell apart.
VideoSink::VideoSink(VideoKind kind, const Options& options)
    : kind_(kind),
      nominal_fps_(FpsFor(options, 0) > 0 ? FpsFor(options, 0) : kY4mFramesPerSecond),
      timed_(kVideoUnitsPerSecond, kVideoUnitsPerSecond / 1000, FpsFor(options, 0),
             LayoutFor(options, kind == VideoKind::Mkv ? 1 : kVideoScale)) {}

bool VideoSink::Start(const std::string& target, RecordingFile& file, std::string& error) {
  // Without the encoders nothing is started, not even the temporary file.
  if (!LoadVideoModule(error)) {
    error = "cannot record to " + Quoted(target) + ": " + error;
    return false;
  }
  if (!file.Open(target, error, kStreams)) return false;
  video_ = VideoEncoder::Open(kind_, timed_.Layout().Width(), timed_.Layout().Height(), nominal_fps_, file, error);
  if (!video_) {
    error = "cannot record to " + Quoted(target) + ": " + error;
    file.Discard();
    return false;
  }
  return true;
}

bool VideoSink::Show(const Frame& frame, double seconds, RecordingFile& /*file*/, std::string& error) {
  return timed_.Show(
      frame, seconds,
      [&](const RecordingPicture& picture, std::int64_t units, std::string& e) { return Write(picture, units, e); },
      error);
}

bool VideoSink::Write(const RecordingPicture& picture, std::int64_t units, std::string& error) {
  if (!video_->Add(picture, start_, units, error)) return false;
  start_ += units;
  ++written_;
  return true;
}

bool VideoSink::Finish(RecordingFile& file, std::string& error) {
  const auto write = [&](const RecordingPicture& picture, std::int64_t units, std::string& e) {
    return Write(picture, units, e);
  };
  if (!timed_.Finish(write, error)) return false;
  if (written_ > 0 && !video_->Finish(error)) return false;
  return Complete(written_ > 0, file, error);
}

std::optional<RecordingSink> SinkFor(const std::string& target, const Options& options) {
  using std::in_place_type;
  const std::optional<RecordingFormat> format = RecordingFormatOf(target);
  if (!format) return std::nullopt;
  switch (*format) {
    case RecordingFormat::PngFrames: return RecordingSink(in_place_type<PngFramesSink>, options);
    case RecordingFormat::Png: return RecordingSink(in_place_type<PngSink>, options);
    case RecordingFormat::Gif: return RecordingSink(in_place_type<GifSink>, options);
    case RecordingFormat::Y4m: return RecordingSink(in_place_type<Y4mSink>, options);
    case RecordingFormat::Mp4: return RecordingSink(in_place_type<VideoSink>, VideoKind::Mp4, options);
    case RecordingFormat::Webm: return RecordingSink(in_place_type<VideoSink>, VideoKind::Webm, options);
    case RecordingFormat::Mkv: return RecordingSink(in_place_type<VideoSink>, VideoKind::Mkv, options);
  }
  return std::nullopt;
}

}  // namespace chroma
