#include "terminal/terminal_mode.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/quit_request.h"

namespace chroma {

namespace {

// Alternate screen on, cursor hidden, colours reset, screen cleared.
constexpr char kEnterBytes[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Cancel any half-sent sequence, end synchronized output, colours reset, cursor shown,
// alternate screen off.
constexpr char kRestoreBytes[] = "\x18\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
// Mouse reporting: buttons, every movement, in the SGR form; and all of it off again.
constexpr char kMouseOnBytes[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOffBytes[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// The signals that end the process by default, but for the quit requests (SIGINT, SIGTERM,
// SIGHUP): a crash, or a signal the program has no use for. Each restores the terminal, then
// ends the process as it would have. One the program ignores (a recording ignores SIGPIPE
// and SIGXFSZ) stays ignored.
constexpr int kEndingSignals[] = {SIGSEGV, SIGBUS,  SIGABRT,   SIGFPE,  SIGILL,  SIGQUIT, SIGTRAP,
                                  SIGSYS,  SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE, SIGVTALRM,
                                  SIGPROF, SIGXCPU, SIGXFSZ,   SIGPOLL, SIGPWR,  SIGSTKFLT};
constexpr int kLastSignal = 64;  // real-time signals SIGRTMIN..SIGRTMAX end the process too

// The handlers replaced, by signal number; `installed` marks those we put in place.
struct sigaction gOldEnding[kLastSignal + 1];
bool gInstalled[kLastSignal + 1];

std::atomic<int> gTaken{0};   // 1 while the terminal is in full-screen mode
std::atomic<int> gResized{0};
std::atomic<int> gRedraw{0};  // the screen needs drawing afresh (after a stop)
int gInFd = -1;
int gOutFd = -1;
bool gMouse = false;  // mouse reporting while taken
bool gHaveSettings = false;
termios gSaved{};
termios gRaw{};  // the settings while taken
struct sigaction gOldWinch;
struct sigaction gOldStop;
struct sigaction gOldContinue;

extern "C" void OnEndingSignal(int signal_number) {
  RestoreTerminalNow();
  // The handler was reset to the default on entry: this ends the process as the signal would.
  raise(signal_number);
}

extern "C" void OnResize(int) { gResized.store(1); }

// Raw input without echo, from the settings found.
termios RawFrom(const termios& found) {
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // Nothing written meanwhile needs newline translation (lines are held until the
  // restore), and untranslated output costs the kernel far less per byte.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Takes the terminal (again): raw input, then the full-screen mode. Async-signal-safe.
void TakeTerminal(int flush) {
  if (gHaveSettings) {
    gRaw = RawFrom(gSaved);
    tcsetattr(gInFd, flush, &gRaw);
  }
  gTaken.store(1);
  WriteAll(gOutFd, kEnterBytes, sizeof kEnterBytes - 1);
  if (gMouse) WriteAll(gOutFd, kMouseOnBytes, sizeof kMouseOnBytes - 1);
}

// The bytes that give the terminal back (after CAN, which ends a sequence cut short).
void WriteRestoreBytes() {
  WriteAll(gOutFd, kRestoreBytes, sizeof kRestoreBytes - 1);
  if (gMouse) WriteAll(gOutFd, kMouseOffBytes, sizeof kMouseOffBytes - 1);
}

// Ctrl-Z or SIGTSTP: give the terminal back as it was, stop as the signal would, and on
// continuing take it again (with the settings the shell left, should the user have changed
// them meanwhile) and have everything drawn afresh. Only async-signal-safe calls.
extern "C" void OnStop(int) {
  const int saved_errno = errno;
  const bool was_taken = gTaken.load() != 0;
  RestoreTerminalNow();
  struct sigaction stop_now {};
  stop_now.sa_handler = SIG_DFL;
  sigemptyset(&stop_now.sa_mask);
  struct sigaction mine {};
  sigaction(SIGTSTP, &stop_now, &mine);
  sigset_t stop_set;
  sigemptyset(&stop_set);
  sigaddset(&stop_set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigprocmask(SIG_BLOCK, &stop_set, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  if (was_taken) {
    if (gHaveSettings) tcgetattr(gInFd, &gSaved);
    TakeTerminal(TCSAFLUSH);
  }
  gRedraw.store(1);
  errno = saved_errno;
}

// Continued after a stop the program could not see (SIGSTOP): the raw settings again, and
// everything drawn afresh, since the terminal may have been used meanwhile.
extern "C" void OnContinue(int) {
  const int saved_errno = errno;
  if (gTaken.load() != 0 && gHaveSettings) tcsetattr(gInFd, TCSANOW, &gRaw);
  gRedraw.store(1);
  errno = saved_errno;
}

void InstallEndingHandler(int signal_number) {
  if (signal_number <= 0 || signal_number > kLastSignal) return;
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  sigemptyset(&ending.sa_mask);
  // The default is back on entry, and raising the signal again inside the handler acts at once.
  ending.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  struct sigaction old {};
  if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  if (sigaction(signal_number, &ending, &gOldEnding[signal_number]) == 0) gInstalled[signal_number] = true;
}

void InstallEndingHandlers() {
  for (const int signal_number : kEndingSignals) InstallEndingHandler(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) InstallEndingHandler(signal_number);
}

}  // namespace

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

void RestoreTerminalNow() {
  if (gTaken.exchange(0) == 0) return;
  const int saved_errno = errno;
  WriteRestoreBytes();
  if (gHaveSettings) tcsetattr(gInFd, TCSANOW, &gSaved);
  errno = saved_errno;
}

bool EnterTerminalMode(int in_fd, int out_fd, std::string& error, bool mouse) {
  if (gTaken.load() != 0) return true;
  if (!isatty(out_fd)) {
    error = "the terminal display needs a terminal on standard output; use --display=none --record=DIR/ "
            "(or FILE.gif, FILE.y4m)";
    return false;
  }
  // A quit signal from here on must find the terminal restorable.
  InstallQuitHandlers();
  gInFd = in_fd;
  gOutFd = out_fd;
  gMouse = mouse;
  gHaveSettings = isatty(in_fd) && tcgetattr(in_fd, &gSaved) == 0;

  InstallEndingHandlers();
  struct sigaction winch {};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &gOldWinch);
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, &gOldStop);
  struct sigaction resume {};
  resume.sa_handler = OnContinue;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resume, &gOldContinue);
  SetEmergencyRestore(&RestoreTerminalNow);

  TakeTerminal(TCSAFLUSH);
  return true;
}

void LeaveTerminalMode(bool drop_unsent) {
  if (gTaken.exchange(0) == 0) return;
  if (drop_unsent) tcflush(gOutFd, TCOFLUSH);
  WriteRestoreBytes();
  // Keys typed ahead are dropped rather than handed to the shell.
  if (gHaveSettings) tcsetattr(gInFd, TCSAFLUSH, &gSaved);
  SetEmergencyRestore(nullptr);
  for (int signal_number = 1; signal_number <= kLastSignal; ++signal_number) {
    if (gInstalled[signal_number]) sigaction(signal_number, &gOldEnding[signal_number], nullptr);
    gInstalled[signal_number] = false;
  }
  sigaction(SIGWINCH, &gOldWinch, nullptr);
  sigaction(SIGTSTP, &gOldStop, nullptr);
  sigaction(SIGCONT, &gOldContinue, nullptr);
}

void SuspendNow() { kill(0, SIGTSTP); }

bool TakeResize() { return gResized.exchange(0) != 0; }

bool TakeRedraw() { return gRedraw.exchange(0) != 0; }

TerminalSize QueryTerminalSize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    return {static_cast<int>(ws.ws_col), static_cast<int>(ws.ws_row)};
  }
  return {80, 24};
}

}  // namespace chroma
