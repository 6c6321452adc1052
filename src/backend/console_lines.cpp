#include "backend/console_lines.h"

#include <cstdio>

namespace chroma {

void ConsoleLines::Flush(bool out_to_stderr) {
  for (const auto& [stream, line] : lines_) Print(stream, line, out_to_stderr);
  lines_.clear();
}

void ConsoleLines::Print(OutputStream stream, std::string_view line, bool out_to_stderr) {
  std::FILE* file = (stream == OutputStream::Err || out_to_stderr) ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fputc('\n', file);
  std::fflush(file);
}

}  // namespace chroma
