// Recording of the frames a display shows (--record):
//   DIR/      one indexed PNG per frame, DIR/frame-000001.png on;
//   FILE.png  one indexed PNG of the last frame shown;
//   FILE.gif  an animated GIF that loops, delays in hundredths of a second, each frame the
//             change from the one before (--record-indexes=exact: whole frames, exact indexes);
//   FILE.y4m  a YUV4MPEG2 video at 70 frames a second;  "-" the same on standard output;
//   FILE.mp4, FILE.webm, FILE.mkv  video files (see video_encoder.h), enlarged 3 times unless
//             --record-scale (or, headless, --scale) says otherwise (the .mkv, lossless, once).
// --record-fps=N keeps at most one frame (the last) of every 1/N s interval; GIFs have 25 by
// default.
// Frames are encoded on a second thread behind a short queue; when the queue is full the
// show waits, so nothing is dropped. A named file is replaced only when the recording is
// complete (see recording_file.h).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/options.h"
#include "record/frame_timeline.h"
#include "record/gif_encoder.h"
#include "record/gif_frame_changes.h"
#include "record/recording_file.h"
#include "record/recording_picture.h"
#include "record/video_encoder.h"
#include "video/frame.h"

namespace chroma {

// One per run: its members stay grouped by what they do rather than packed.
class Recorder {  // NOLINT(clang-analyzer-optin.performance.Padding)
 public:
  enum class Format { PngFrames, Png, Gif, Y4m, Video };

  // Opens the target named by --record (checked before anything runs); null with `error`
  // set when it cannot be written, null without an error when nothing is to be recorded.
  static std::unique_ptr<Recorder> Open(const Options& options, std::string& error);

  Recorder(Format format, VideoKind video, const Options& options);
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  // One frame shown at `seconds` of the display's clock. Waits while the queue is full.
  // False once writing has failed; the run should then end (Finish tells why).
  bool AddFrame(const Frame& frame, double seconds);
  // Completes the recording; false with `error` set when something could not be written.
  bool Finish(std::string& error);

  // Whether the recording goes to standard output (then the console lines go elsewhere).
  bool WritesStandardOutput() const { return file_.IsStandardOutput(); }
  bool RecordsText() const { return layout_.with_text; }

 private:
  static constexpr std::size_t kQueueFrames = 8;
  struct QueuedFrame {
    Frame frame;
    double seconds = 0;
  };

  const Format format_;
  const VideoKind video_kind_;
  const RecordingLayout layout_;
  const int fps_cap_;  // 0: none
  const bool exact_indexes_;  // GIF frames with the display's own indexes
  std::string directory_;  // PNG frames
  RecordingFile file_;     // GIF and video

  // The queue between the show and the encoding thread.
  std::vector<QueuedFrame> queue_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool closing_ = false;
  std::mutex mutex_;
  std::condition_variable frame_waiting_;
  std::condition_variable space_free_;
  std::atomic<bool> failed_{false};
  std::string error_;  // set once, by whoever fails first
  std::thread worker_;
  bool finished_ = false;

  // Encoding state, used by the encoding thread (and by Finish after it has ended).
  FrameTimeline timeline_;
  std::array<Frame, 2> held_{};
  int latest_slot_ = 0;
  bool have_first_ = false;  // first_seconds_ is set
  std::vector<FrameTimeline::Finished> done_;
  RecordingPicture picture_;
  std::unique_ptr<GifLzw> lzw_;
  std::unique_ptr<GifFrameChanges> changes_;  // unless exact_indexes_
  std::unique_ptr<VideoEncoder> video_;
  std::int64_t video_start_ = 0;  // where the next video frame starts
  std::vector<std::uint8_t> bytes_;
  std::uint64_t frames_written_ = 0;
  double first_seconds_ = 0;  // the first frame's time: the start of the first interval

  bool Start(const std::string& target, std::string& error);
  void Work();
  bool Encode(const Frame& frame, double seconds, std::string& error);
  bool WriteHeld(const FrameTimeline::Finished& finished, std::string& error);
  bool WritePng(const Frame& frame, std::string& error);
  bool WritePicture(std::string& error);
  double CappedTime(double seconds);
  void Fail(const std::string& error);
};

}  // namespace chroma
