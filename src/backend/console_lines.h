// Console lines held back while a window or a full-screen terminal owns the display, and
// written to the user's terminal once it is closed, so they stay there like the text a
// program leaves behind on exit.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace chroma {

class ConsoleLines {
 public:
  void Add(OutputStream stream, std::string_view line) { lines_.emplace_back(stream, std::string(line)); }
  // Writes the held lines in order: Out to standard output (or standard error when
  // standard output carries a recording), Err to standard error.
  void Flush(bool out_to_stderr = false);

  // Writes one line at once, with the same choice of stream.
  static void Print(OutputStream stream, std::string_view line, bool out_to_stderr = false);
  // Why a line could not be written (the errno of the first failed write), 0 if all were.
  static int WriteError();

 private:
  std::vector<std::pair<OutputStream, std::string>> lines_;
};

}  // namespace chroma
