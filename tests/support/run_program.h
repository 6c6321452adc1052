// Runs the real program binary and collects what it leaves behind.
#pragma once

#include <string>
#include <vector>

namespace chroma::testing {

struct ProgramResult {
  int exit_status = -1;   // -1: killed by a signal
  std::string out;        // standard output
  std::string err;        // standard error
};

// Runs build/chromaspindle with these arguments (no shell involved) and standard input
// from /dev/null.
ProgramResult RunProgram(const std::vector<std::string>& arguments);

// The whole of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// A fresh empty directory under the system's temporary directory.
std::string MakeTempDir();

}  // namespace chroma::testing
