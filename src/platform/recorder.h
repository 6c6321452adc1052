// Recording of the frames a display shows: --record=DIR/ writes one indexed PNG per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/options.h"
#include "video/frame.h"

namespace chroma {

class Recorder {
 public:
  // Opens the target named by --record (checked before anything runs); null with `error`
  // set when it cannot be written.
  static std::unique_ptr<Recorder> Open(const Options& options, std::string& error);

  // One frame shown at `seconds` of the display's clock.
  bool AddFrame(const Frame& frame, double seconds);
  // Completes the recording; false with `error` set when something could not be written.
  bool Finish(std::string& error);

  // Whether the recording goes to standard output (then the console lines go elsewhere).
  bool WritesStandardOutput() const { return false; }
  bool RecordsText() const { return record_text_; }
  const std::string& Error() const { return error_; }

 private:
  std::string directory_;
  int scale_ = 1;
  bool square_pixels_ = false;
  bool record_text_ = false;
  std::uint64_t frames_ = 0;
  std::string error_;
};

}  // namespace chroma
