/*
 * Writes the stored lines to their streams, or all to stderr on request, then empties the store so
 * nothing repeats.
 */
#include "platform/console_lines.h"

#include <cstdio>

namespace chroma {

void ConsoleLines::Flush(bool out_to_stderr) {
  for (const auto& [stream, line] : lines_) {
    std::FILE* file = (stream == OutputStream::Err || out_to_stderr) ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  lines_.clear();
}

}  // namespace chroma
