// The file a recording goes to. A named file is written under a temporary name in the same
// directory and renamed into place only when the recording is complete, so an earlier file
// of that name survives a failed run; what a failed run wrote is cut back to its last whole
// frame and kept next to it as NAME.partial.EXT. "-" is standard output. A FIFO or a
// character device at the name is never replaced: a recording that is a stream (written
// front to back once) goes into it as it is, and so does every recording into the null
// device; what a failed run wrote is then what its reader got.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace chroma {

class RecordingFile {
 public:
  RecordingFile() = default;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;
  ~RecordingFile();

  // Starts the file; false with `error` set when it cannot be created. `streams`: the
  // recording is a stream, which may go into a FIFO or a character device (StreamRefusal).
  // Opening a FIFO waits for its reader.
  bool Open(const std::string& target, std::string& error, bool streams = false);
  // Writes all of it; false with `error` set (the reason from the system) when it fails.
  bool Write(const void* data, std::size_t size, std::string& error);
  // What was written so far is a whole frame (or the header): a failed run keeps up to here.
  void MarkWhole() { whole_ = end_; }
  // Moves the write position (lseek's `whence`), for a container that fills in its header
  // at the end; the new position, or -1. The end of what was written stays where it was.
  std::int64_t Seek(std::int64_t offset, int whence);
  std::uint64_t Size() const { return end_; }
  // The recording is complete: the file takes the target's name (with `sync`, once its
  // contents are on the disk).
  bool Commit(std::string& error, bool sync = true);
  // The recording failed: the file is cut back to its last whole frame, `tail` is appended
  // (the trailer of a GIF) and it is kept as the partial file. Returns that file's name, or
  // "" when nothing could be kept.
  std::string Abandon(std::string_view tail);
  // Nothing was recorded: the temporary file goes and the target stays as it was.
  void Discard();

  bool IsStandardOutput() const { return standard_output_; }
  // Written into as it is (standard output, a FIFO, a character device), not renamed.
  bool IsStream() const { return stream_; }
  const std::string& Target() const { return target_; }

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool standard_output_ = false;
  bool stream_ = false;
  std::uint64_t written_ = 0;  // the write position
  std::uint64_t end_ = 0;      // the end of the file
  std::uint64_t whole_ = 0;

  std::string Describe() const;  // how the target is named in messages
  bool OpenStream(const struct stat& status, bool streams, std::string& error);
};

// What a file that is neither a regular file nor a directory is: "a FIFO", "a character
// device", "a block device", "a socket".
const char* FileKind(mode_t mode);

// Why a recording may not go into the file of `status`, which is neither a regular file nor
// a directory ("it is a FIFO; ..."), or "" when it may: a FIFO or a character device when it
// `streams`, the null device always.
std::string StreamRefusal(const struct stat& status, bool streams);

// NAME.partial.EXT for NAME.EXT.
std::string PartialName(const std::string& target);

}  // namespace chroma
