/*
 * Writes console lines through stdio, flushing after each one, and keeps the errno of the first
 * failure in a process-wide atomic that outlives the individual ConsoleLines objects.
 */
#include "backend/console_lines.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace chroma {

namespace {
std::atomic<int> gWriteError{0};
}  // namespace

void ConsoleLines::Flush(bool out_to_stderr) {
  for (const auto& [stream, line] : lines_) Print(stream, line, out_to_stderr);
  lines_.clear();
}

void ConsoleLines::Print(OutputStream stream, std::string_view line, bool out_to_stderr) {
  std::FILE* file = (stream == OutputStream::Err || out_to_stderr) ? stderr : stdout;
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
                       std::fputc('\n', file) != EOF && std::fflush(file) == 0;
  if (!written) {
    int expected = 0;
    // The exchange succeeds only while 0 is stored, so later failures cannot replace the first.
    gWriteError.compare_exchange_strong(expected, errno != 0 ? errno : EIO);
  }
}

int ConsoleLines::WriteError() { return gWriteError.load(); }

}  // namespace chroma
