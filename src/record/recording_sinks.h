// Where the frames of a recording go: one sink for each kind of target named by --record.
//   PngFramesSink  DIR/       one indexed PNG per frame, DIR/frame-000001.png on;
//   PngSink        FILE.png   one indexed PNG of the last frame shown;
//   GifSink        FILE.gif   an animated GIF that loops, delays in hundredths of a second,
//                             each frame the change from the one before (--record-indexes=exact:
//                             whole frames, exact indexes), 25 frames a second by default;
//   Y4mSink        FILE.y4m   a YUV4MPEG2 video at 70 frames a second; "-" the same on
//                             standard output;
//   VideoSink      FILE.mp4, FILE.webm, FILE.mkv  video files (see video_encoder.h), enlarged
//                             3 times by default (the .mkv, lossless, once).
// Every sink has the same members, which the recorder calls on one thread at a time:
//   bool Start(const std::string& target, RecordingFile& file, std::string& error);
//   bool Show(const Frame& frame, double seconds, RecordingFile& file, std::string& error);
//   bool Finish(RecordingFile& file, std::string& error);  // completes (or discards) the file
//   static constexpr std::string_view kPartialTail;  // appended to what a failed run keeps
//   static constexpr bool kStreams;  // written front to back once: it may go into a FIFO
// The frames of a GIF, a YUV4MPEG2 stream or a video keep time (timed_frames.h); the PNG
// sinks take every frame as it comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/options.h"
#include "record/gif_encoder.h"
#include "record/gif_frame_changes.h"
#include "record/recording_file.h"
#include "record/recording_picture.h"
#include "record/recording_target.h"
#include "record/timed_frames.h"
#include "record/video_encoder.h"
#include "video/frame.h"

namespace chroma {

class PngFramesSink {
 public:
  explicit PngFramesSink(const Options& options);
  bool Start(const std::string& target, RecordingFile& file, std::string& error);
  bool Show(const Frame& frame, double seconds, RecordingFile& file, std::string& error);
  bool Finish(RecordingFile& file, std::string& error);
  static constexpr std::string_view kPartialTail{};
  static constexpr bool kStreams = false;

 private:
  RecordingLayout layout_;
  std::string directory_;
  RecordingPicture picture_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t written_ = 0;
};

class PngSink {
 public:
  explicit PngSink(const Options& options);
  bool Start(const std::string& target, RecordingFile& file, std::string& error);
  bool Show(const Frame& frame, double seconds, RecordingFile& file, std::string& error);
  bool Finish(RecordingFile& file, std::string& error);
  static constexpr std::string_view kPartialTail{};
  static constexpr bool kStreams = false;  // one picture, a file of its own

 private:
  RecordingLayout layout_;
  Frame last_;
  bool shown_ = false;  // last_ holds a frame
};

class GifSink {
 public:
  explicit GifSink(const Options& options);
  bool Start(const std::string& target, RecordingFile& file, std::string& error);
  bool Show(const Frame& frame, double seconds, RecordingFile& file, std::string& error);
  bool Finish(RecordingFile& file, std::string& error);
  // A partial GIF still ends as a GIF does.
  static constexpr char kTrailer = static_cast<char>(kGifTrailer);
  static constexpr std::string_view kPartialTail{&kTrailer, 1};
  static constexpr bool kStreams = true;

 private:
  TimedFrames timed_;
  std::unique_ptr<GifLzw> lzw_;
  std::unique_ptr<GifFrameChanges> changes_;  // null with --record-indexes=exact
  GifFrame frame_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t written_ = 0;  // frames in the file

  bool Write(const RecordingPicture& picture, std::int64_t units, RecordingFile& file, std::string& error);
};

class Y4mSink {
 public:
  explicit Y4mSink(const Options& options);
  bool Start(const std::string& target, RecordingFile& file, std::string& error);
  bool Show(const Frame& frame, double seconds, RecordingFile& file, std::string& error);
  bool Finish(RecordingFile& file, std::string& error);
  static constexpr std::string_view kPartialTail{};
  static constexpr bool kStreams = true;

 private:
  const int rate_;  // frames a second
  TimedFrames timed_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t written_ = 0;

  bool Write(const RecordingPicture& picture, std::int64_t units, RecordingFile& file, std::string& error);
};

class VideoSink {
 public:
  VideoSink(VideoKind kind, const Options& options);
  bool Start(const std::string& target, RecordingFile& file, std::string& error);
  bool Show(const Frame& frame, double seconds, RecordingFile& file, std::string& error);
  bool Finish(RecordingFile& file, std::string& error);
  static constexpr std::string_view kPartialTail{};
  static constexpr bool kStreams = false;  // the containers go back to fill in their headers

 private:
  const VideoKind kind_;
  const int nominal_fps_;
  TimedFrames timed_;
  std::unique_ptr<VideoEncoder> video_;
  std::int64_t start_ = 0;  // where the next frame starts
  std::uint64_t written_ = 0;

  bool Write(const RecordingPicture& picture, std::int64_t units, std::string& error);
};

using RecordingSink = std::variant<PngFramesSink, PngSink, GifSink, Y4mSink, VideoSink>;

// `use(sink)` with the sink `sink` holds. Unlike std::visit it cannot throw: a recording's
// sink is set once and never assigned, so the variant always holds one.
template <std::size_t kIndex = 0, class Use>
decltype(auto) UseSink(RecordingSink& sink, Use&& use) {
  if constexpr (kIndex + 1 < std::variant_size_v<RecordingSink>) {
    if (sink.index() != kIndex) return UseSink<kIndex + 1>(sink, use);
  }
  return use(*std::get_if<kIndex>(&sink));
}

// The sink for a target named by --record (recording_target.h), or none when the name is
// none of theirs.
std::optional<RecordingSink> SinkFor(const std::string& target, const Options& options);

}  // namespace chroma
