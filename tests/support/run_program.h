// Runs the real program binary (and other commands) and collects what they leave behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace chroma::testing {

struct ProgramResult {
  int exit_status = -1;    // -1: killed by a signal
  int signal = 0;          // the signal that ended it, 0 if it exited
  bool timed_out = false;  // it was still running at the time limit and was killed
  std::string out;         // standard output
  std::string err;         // standard error
};

// Where the program's standard streams go, and how long a run may take.
struct ProgramSetup {
  enum class Output { Captured, Closed, Full };  // Full: /dev/full
  Output out = Output::Captured;
  bool close_in = false;   // standard input closed instead of /dev/null
  bool as_nobody = false;  // run as the user nobody (needs root)
  int time_limit_seconds = 120;
  std::string binary;     // the program to run; empty: the one built here
  std::string directory;  // the working directory; empty: the test's own
};

// The program binary started in the background: no shell involved, standard input from
// /dev/null, standard output and error into files of a directory of its own. `environment`
// changes the inherited environment: "NAME=VALUE" sets, a bare "NAME" removes. A program
// still running when the value goes is killed.
class StartedProgram {
 public:
  explicit StartedProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment = {}, const ProgramSetup& setup = {});
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t Pid() const { return pid_; }
  void Signal(int signal) const;
  // The exit status (-1: ended by a signal) once it has ended, nullopt while it runs on
  // after `timeout`.
  std::optional<int> WaitForExit(std::chrono::steady_clock::duration timeout);
  // Waits as long as it takes.
  int Wait();
  // The signal that ended it, 0 while it runs or when it exited.
  int EndingSignal() const { return ending_signal_; }
  // Its directory, which holds "stdout" and "stderr" and may take more files.
  const TempDir& Dir() const { return dir_; }
  std::string Out() const { return ReadFile(dir_ / "stdout"); }
  std::string Err() const { return ReadFile(dir_ / "stderr"); }

 private:
  void Ended(int status);

  TempDir dir_;
  pid_t pid_ = -1;
  int status_ = -1;
  int ending_signal_ = 0;
};

// Runs the program to its end with these arguments; one still running at the setup's time
// limit is killed (timed_out).
ProgramResult RunProgram(const std::vector<std::string>& arguments, const ProgramSetup& setup = {});

// Runs a command through the shell; what it wrote on standard output.
std::string ShellOutput(const std::string& command);

// Asks `done` every 100 ms until it holds or `seconds` have passed; its last answer.
bool WaitFor(const std::function<bool()>& done, double seconds);

}  // namespace chroma::testing
