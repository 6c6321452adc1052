// Video files through FFmpeg's libraries:
//   FILE.mp4   H.264 (libx264), 4:2:0, BT.709 limited range, fragmented so that what a
//              failed run kept still plays;
//   FILE.webm  VP9 (libvpx), 4:2:0, BT.709 limited range;
//   FILE.mkv   FFV1, lossless RGB: every pixel its exact colour, for keeping and editing.
// Each frame carries its time on the display's clock (time base 1/42000 s, which holds 60 and
// 70 frames a second exactly); the picture comes enlarged by whole pixels before the colour
// is subsampled, so every pixel keeps at least one colour sample of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "record/recording_file.h"
#include "record/recording_picture.h"

namespace chroma {

enum class VideoKind { Mp4, Webm, Mkv };

// The time base of the frames given to the encoder.
constexpr int kVideoUnitsPerSecond = 42000;

class VideoEncoder {
 public:
  // Starts a video of width x height (both even) into `file`, which stays open for it;
  // `nominal_fps` is the rate the frames come at when the display keeps its pace.
  static std::unique_ptr<VideoEncoder> Open(VideoKind kind, int width, int height, int nominal_fps,
                                            RecordingFile& file, std::string& error);
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;
  ~VideoEncoder();

  // One frame starting at `start` and lasting `units` (of kVideoUnitsPerSecond).
  bool Add(const RecordingPicture& picture, std::int64_t start, std::int64_t units, std::string& error);
  // Flushes the encoder and writes the end of the container.
  bool Finish(std::string& error);

  struct State;

 private:
  explicit VideoEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The encoder a kind needs is in the FFmpeg libraries this program runs with.
bool VideoEncoderAvailable(VideoKind kind);

}  // namespace chroma
