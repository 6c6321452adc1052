// Video files: FILE.mp4 (H.264), FILE.webm (VP9) and FILE.mkv (lossless FFV1). The encoders
// are FFmpeg's, in the video module (chromaspindle-video.so), which is loaded at the first
// use, so that a run that records no video never loads FFmpeg's libraries. The module is
// looked for only where this program's own file says: installed, in the program's library
// folder (e.g. /usr/lib/chromaspindle/), and in the build tree, next to the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "record/recording_file.h"
#include "record/recording_picture.h"
#include "record/video_module_interface.h"

namespace chroma {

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

// Loads the video module (once; later calls give the first answer); false with `error` set
// (the file looked for and why it did not load) when it cannot be had.
bool LoadVideoModule(std::string& error);

// The encoder a kind needs is in the video module and the FFmpeg libraries it runs with.
bool VideoEncoderAvailable(VideoKind kind);

}  // namespace chroma
