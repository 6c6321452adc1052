// Recording of the frames a display shows (--record), into one of the targets of
// recording_sinks.h. Frames are encoded on a second thread behind a short queue; when the
// queue is full the show waits, so nothing is dropped. A named file is replaced only when the
// recording is complete (see recording_file.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/options.h"
#include "record/recording_file.h"
#include "record/recording_sinks.h"
#include "video/frame.h"

namespace chroma {

// One per run: its members stay grouped by what they do rather than packed.
class Recorder {  // NOLINT(clang-analyzer-optin.performance.Padding)
 public:
  // Opens the target named by --record (checked before anything runs); null with `error`
  // set when it cannot be written, null without an error when nothing is to be recorded.
  // `exit_status` then says how the run ends: 2 when what stands at the target's name does
  // not take the format (a FIFO for a PNG, say), as a bad option value ends it, else 1.
  static std::unique_ptr<Recorder> Open(const Options& options, std::string& error, int* exit_status = nullptr);

  Recorder(RecordingSink sink, const Options& options);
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
  bool RecordsText() const { return records_text_; }

 private:
  static constexpr std::size_t kQueueFrames = 8;
  struct QueuedFrame {
    Frame frame;
    double seconds = 0;
  };

  const bool records_text_;
  RecordingFile file_;  // the recording's file, unless it is a directory of frames (outlives sink_)
  RecordingSink sink_;  // used by the encoding thread (and by Finish after it has ended)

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

  bool Start(const std::string& target, std::string& error);
  void Work();
  void Fail(const std::string& error);
};

}  // namespace chroma
