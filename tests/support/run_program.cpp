/*
 * Starts a program with fork and execve, its output sent to files, so a test can signal it, wait
 * for it and read what it wrote. A positive pid_ means a child not yet reaped; both waiting
 * methods pass the wait status to Ended, which clears pid_ and keeps the result for later calls.
 * RunProgram builds on this with a time limit, while ShellOutput goes through popen and WaitFor
 * polls a condition.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace chroma::testing {

namespace {

// The inherited environment with the changes applied.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) result.emplace_back(*entry);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    // Comparing up to and including the "=" keeps longer names apart: a change to "TERM" removes
    // "TERM=xterm" but leaves "TERMINFO=/x". Removing first also means a set variable appears
    // once, with its last value.
    std::erase_if(result, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) result.push_back(change);
  }
  return result;
}

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                               const ProgramSetup& setup) {
  // Everything the child needs is made before the fork.
  const std::string out_path = dir_ / "stdout";
  const std::string err_path = dir_ / "stderr";
  std::string binary = setup.binary.empty() ? CHROMA_BINARY : setup.binary;
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv{binary.data()};
  // argv points into the strings of copies, as envp does into variables, so neither vector may
  // change before execve.
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = Environment(environment);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = setup.out == ProgramSetup::Output::Full ? open("/dev/full", O_WRONLY)
                                                            : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const int fd : {in, out, err}) {
      // A descriptor that open itself placed at 0 to 2 already serves as a standard stream and
      // must stay open.
      if (fd > 2) close(fd);
    }
    if (setup.close_in) close(0);
    // Closing comes after the redirection, so the stdout file exists, empty, for Out() even in
    // this case.
    if (setup.out == ProgramSetup::Output::Closed) close(1);
    if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) _exit(126);
    // The user id goes last, since without root the groups could no longer be changed.
    if (setup.as_nobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    execve(binary.c_str(), argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent; 127 means execve
    // failed, 126 a failed setup step.
    _exit(127);
  }
}

StartedProgram::~StartedProgram() {
  // The test also keeps kill from getting -1, which would signal every process it may reach.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void StartedProgram::Ended(int status) {
  // Once reaped, the process id may be reused, so it must not be signalled or waited for again.
  pid_ = -1;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ending_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void StartedProgram::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

std::optional<int> StartedProgram::WaitForExit(std::chrono::steady_clock::duration timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pid_ > 0) {
    int status = 0;
    // The child is checked before the deadline, so even a zero timeout notices one that has
    // already ended.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      Ended(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

int StartedProgram::Wait() {
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    Ended(status);
  }
  return status_;
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, const ProgramSetup& setup) {
  StartedProgram program(arguments, {}, setup);
  ProgramResult result;
  if (const std::optional<int> status = program.WaitForExit(std::chrono::seconds(setup.time_limit_seconds))) {
    result.exit_status = *status;
  } else {
    result.timed_out = true;
    program.Signal(SIGKILL);
    // The program may end by itself just before the kill, so timed_out can come with an ordinary
    // exit status.
    result.exit_status = program.Wait();
  }
  result.signal = program.EndingSignal();
  result.out = program.Out();
  result.err = program.Err();
  return result;
}

std::string ShellOutput(const std::string& command) {
  std::string out;
  // If popen fails the result is empty, the same as for a command that prints nothing.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // One last check after the deadline catches a change during the final sleep.
  return done();
}

}  // namespace chroma::testing
