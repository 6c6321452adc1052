// The page leaves libpng and FFmpeg's libraries out, and with them the PNG and video
// recordings (the page refuses --record before the recorder could reach these).
#include "record/png_writer.h"
#include "record/video_encoder.h"

namespace chroma {

bool WritePalettePng(const RecordingPicture& /*picture*/, std::vector<std::uint8_t>& /*out*/, std::string& error) {
  error = "PNG recording is not part of the web page";
  return false;
}

struct VideoEncoder::State {};

std::unique_ptr<VideoEncoder> VideoEncoder::Open(VideoKind /*kind*/, int /*width*/, int /*height*/,
                                                 int /*nominal_fps*/, RecordingFile& /*file*/, std::string& error) {
  error = "video recording is not part of the web page";
  return nullptr;
}

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Add(const RecordingPicture& /*picture*/, std::int64_t /*start*/, std::int64_t /*units*/,
                       std::string& error) {
  error = "video recording is not part of the web page";
  return false;
}

bool VideoEncoder::Finish(std::string& error) {
  error = "video recording is not part of the web page";
  return false;
}

bool LoadVideoModule(std::string& error) {
  error = "video recording is not part of the web page";
  return false;
}

bool VideoEncoderAvailable(VideoKind /*kind*/) { return false; }

}  // namespace chroma
