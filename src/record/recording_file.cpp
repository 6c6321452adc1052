/*
 * Writes a recording so that a regular file appears under its name only once complete. Open
 * creates a temporary file beside the target, Write and Seek work on that, and Commit renames it
 * over the target; Abandon instead keeps the usable beginning under a partial name, and Discard
 * removes it. Standard output, FIFOs and devices are written directly, so there is nothing to
 * rename or delete for them. A descriptor of -1 marks the file as closed, which turns later calls
 * to Abandon or Discard into no-ops.
 */
#include "record/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/printable_text.h"
#include "platform/quit_request.h"

namespace chroma {

namespace {
// The process's file creation mask, read once before main() while there is one thread:
// reading it means setting it, and a moment with another mask would touch files that other
// threads create meanwhile.
mode_t ReadCreationMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}
const mode_t kCreationMask = ReadCreationMask();

// Compares device numbers rather than paths, so another node or a link for the same device counts
// too.
bool IsNullDevice(const struct stat& status) {
  struct stat null {};
  return S_ISCHR(status.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         null.st_rdev == status.st_rdev;
}
}  // namespace

const char* FileKind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// An empty result means the target is accepted. The null device is accepted even for a format that
// cannot be streamed, while a block device or a socket is refused for both kinds.
std::string StreamRefusal(const struct stat& status, bool streams) {
  const bool stream_file = S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
  if (stream_file && (streams || IsNullDevice(status))) return "";
  const std::string kind = FileKind(status.st_mode);
  if (streams) {
    return "it is " + kind + "; a GIF or a y4m recording goes into a regular file, a FIFO or a character device";
  }
  if (stream_file) {
    return "it is " + kind + "; only a GIF or a y4m recording is written into one (as a stream), this one needs a "
           "regular file";
  }
  return "it is " + kind + "; this recording needs a regular file";
}

// Puts the mark before the extension so that the file keeps its type: "out/clip.gif" becomes
// "out/clip.partial.gif".
std::string PartialName(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t dot = target.rfind('.');
  // A dot in a directory name or at the start of the file name begins no extension: "a.d/clip" and
  // ".clip" just get the suffix appended. Without a slash, npos + 1 wraps to 0, so the last test
  // also covers a leading dot there.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) {
    return target + ".partial";
  }
  return target.substr(0, dot) + ".partial" + target.substr(dot);
}

// Reached with an open descriptor when the recording was neither committed nor abandoned; the
// temporary file then goes and the target stays as it was.
RecordingFile::~RecordingFile() {
  if (fd_ >= 0 && !standard_output_) {
    ::close(fd_);
    if (!stream_) ::unlink(temporary_.c_str());
  }
}

std::string RecordingFile::Describe() const {
  return standard_output_ ? std::string("standard output") : Quoted(target_);
}

bool RecordingFile::Open(const std::string& target, std::string& error, bool streams) {
  target_ = target;
  if (target == "-") {
    standard_output_ = true;
    stream_ = true;
    fd_ = STDOUT_FILENO;
    return true;
  }
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    return OpenStream(status, streams, error);
  }
  const std::size_t slash = target.rfind('/');
  // The temporary file shares the target's directory because rename cannot cross file systems:
  // "out/a.gif" is written as "out/.a.gif." plus six characters chosen by mkstemp.
  const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = directory + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkstemp(buffer.data());
  if (fd_ < 0) {
    error = "cannot write " + Describe() + ": " + std::strerror(errno);
    return false;
  }
  temporary_ = buffer.data();
  // The permissions of a file created the ordinary way (mkstemp makes it private).
  ::fchmod(fd_, 0666 & ~kCreationMask);
  return true;
}

bool RecordingFile::OpenStream(const struct stat& status, bool streams, std::string& error) {
  if (std::string refusal = StreamRefusal(status, streams); !refusal.empty()) {
    error = "cannot record to " + Describe() + ": " + refusal;
    return false;
  }
  // A FIFO's open waits for a reader; a quit signal ends the wait.
  int fd = -1;
  // O_NOCTTY keeps a terminal device from becoming the controlling terminal. A signal that is no
  // quit request restarts the open.
  while ((fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)) < 0 && errno == EINTR && !QuitRequested()) {
  }
  if (fd < 0) {
    error = errno == EINTR ? "stopped while waiting for a reader of " + Describe()
                           : "cannot write " + Describe() + ": " + std::strerror(errno);
    return false;
  }
  // What was opened is what was looked at, not a file put in its place meanwhile.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
    ::close(fd);
    error = "cannot write " + Describe() + ": it was replaced while it was being opened";
    return false;
  }
  fd_ = fd;
  stream_ = true;
  return true;
}

bool RecordingFile::Write(const void* data, std::size_t size, std::string& error) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // write may take only part of the data, so the loop goes on from where it stopped.
  while (size > 0) {
    const ssize_t done = ::write(fd_, bytes, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE && standard_output_) {
        error = "standard output was closed before the recording ended";
      } else if (errno == EPIPE) {
        error = "the reader of " + Describe() + " went away before the recording ended";
      } else {
        error = "cannot write " + Describe() + ": " + std::strerror(errno);
      }
      return false;
    }
    bytes += done;
    size -= static_cast<std::size_t>(done);
    written_ += static_cast<std::uint64_t>(done);
    // written_ is the current position and end_ the furthest one reached. After 1000 bytes, a seek
    // to 4 and a write of 4 more, written_ is 8 and end_ stays 1000.
    end_ = std::max(end_, written_);
  }
  return true;
}

// Returns the new position, or -1 with written_ unchanged, as for a FIFO, which cannot seek.
// Standard output is refused even when it is redirected to a regular file.
std::int64_t RecordingFile::Seek(std::int64_t offset, int whence) {
  if (standard_output_ || fd_ < 0) return -1;
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) return -1;
  written_ = static_cast<std::uint64_t>(at);
  return at;
}

bool RecordingFile::Commit(std::string& error, bool sync) {
  if (standard_output_) return true;
  if (fd_ < 0) return false;
  if (stream_) {
    const int closed = ::close(fd_);
    fd_ = -1;
    // An interrupted close is not taken as a failed write.
    if (closed != 0 && errno != EINTR) {
      error = "cannot write " + Describe() + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  // fsync gives EINVAL for a file that does not support syncing; that counts as success.
  const bool synced = !sync || ::fsync(fd_) == 0 || errno == EINVAL;
  const int saved = errno;
  if (!synced || ::close(fd_) != 0) {
    error = "cannot write " + Describe() + ": " + std::strerror(synced ? errno : saved);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    return false;
  }
  fd_ = -1;
  // rename replaces the target in one step: whoever opens that name gets either the old file or
  // the complete new one.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = "cannot put the recording in place as " + Describe() + ": " + std::strerror(errno);
    ::unlink(temporary_.c_str());
    return false;
  }
  return true;
}

std::string RecordingFile::Abandon(std::string_view tail) {
  if (standard_output_ || fd_ < 0) return "";
  if (stream_) {  // its reader has what was written
    Discard();
    return "";
  }
  std::string kept;
  // Cuts off everything after the first whole_ bytes; with whole_ at 0 nothing is worth keeping.
  // Truncating does not move the file position, so without the seek the tail would land beyond the
  // new end and leave a gap of zeros.
  if (whole_ > 0 && ::ftruncate(fd_, static_cast<off_t>(whole_)) == 0 &&
      ::lseek(fd_, static_cast<off_t>(whole_), SEEK_SET) >= 0) {
    std::string ignored;
    written_ = end_ = whole_;
    Write(tail.data(), tail.size(), ignored);  // best effort: the frames are readable either way
    kept = PartialName(target_);
  }
  ::close(fd_);
  fd_ = -1;
  // The partial name replaces an earlier file of that name; the target itself is not touched.
  if (kept.empty() || ::rename(temporary_.c_str(), kept.c_str()) != 0) {
    ::unlink(temporary_.c_str());
    return "";
  }
  return kept;
}

void RecordingFile::Discard() {
  if (standard_output_ || fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (!stream_) ::unlink(temporary_.c_str());
}

}  // namespace chroma
