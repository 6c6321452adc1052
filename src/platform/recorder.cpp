/*
 * Writes each graphics frame as a numbered PNG into a directory that Open has created and tested.
 * The first failure is kept in error_: from then on AddFrame refuses every frame, and Finish
 * reports that failure at the end.
 */
#include "platform/recorder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/png_writer.h"

namespace chroma {

std::unique_ptr<Recorder> Recorder::Open(const Options& options, std::string& error) {
  const std::string& target = options.record;
  // Without a target the result is also null, but error stays untouched; that is how a caller
  // tells it from a failure.
  if (target.empty()) return nullptr;
  if (target.back() != '/') {
    error = "cannot record to '" + target + "': name a directory ending in '/'";
    return nullptr;
  }
  std::error_code ec;
  std::filesystem::create_directories(target, ec);
  if (ec || !std::filesystem::is_directory(target)) {
    error = "cannot create the directory '" + target + "': " + (ec ? ec.message() : "not a directory");
    return nullptr;
  }
  // A directory we cannot write into fails now, not at the first frame.
  const std::string probe = target + ".chromaspindle-probe";
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write into the directory '" + target + "'";
    return nullptr;
  }
  std::fclose(file);
  std::filesystem::remove(probe, ec);

  auto recorder = std::make_unique<Recorder>();
  recorder->directory_ = target;
  recorder->scale_ = options.scale > 0 ? options.scale : 1;
  recorder->square_pixels_ = options.square_pixels;
  recorder->record_text_ = options.record_text;
  return recorder;
}

bool Recorder::AddFrame(const Frame& frame, double /*seconds*/) {
  if (!error_.empty()) return false;
  // Text frames count as success and take no number, so the files stay numbered without gaps.
  if (frame.mode != DisplayMode::Graphics) return true;
  char name[32];
  // Numbers start at 1 (frame-000001.png) and grow past six digits when needed; even 20 digits
  // make 31 bytes with the terminator.
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(++frames_));
  const std::string path = directory_ + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error_ = "cannot write '" + path + "'";
    return false;
  }
  std::string error;
  bool ok = WritePalettePng(file, frame, scale_, square_pixels_, error);
  // The file is closed even after a failed write. Buffered bytes may reach the disk only here, so
  // a full disk can first show now; an earlier error keeps its own message.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = "write error";
  }
  if (!ok) error_ = "cannot write '" + path + "': " + error;
  return ok;
}

bool Recorder::Finish(std::string& error) {
  error = error_;
  return error_.empty();
}

}  // namespace chroma
