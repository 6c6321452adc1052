// The terminal's full-screen mode: alternate screen, hidden cursor, raw input without echo,
// and its restoration on every way out. The restore bytes and the saved terminal settings
// are ready before anything changes, and restoring uses write(2) and tcsetattr only, so it
// also runs inside a signal handler: every signal that ends the process by default (a crash
// such as SIGSEGV, or SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, a real-time signal, ...) restores
// the terminal and is then raised again, so the process ends as that signal would; the
// second SIGINT restores it before the process ends. SIGTSTP (and Ctrl-Z) gives the
// terminal back before the program stops; SIGCONT takes it again. With mouse reporting asked
// for, the terminal reports every button and movement while taken, and never after.
#pragma once

#include <cstddef>
#include <string>

#include "terminal/half_block_renderer.h"

namespace chroma {

// Takes over the terminal on `out_fd` (input settings from `in_fd` when it is a terminal),
// with `mouse` also the mouse's reports (SGR form). False with `error` set when `out_fd` is
// no terminal.
bool EnterTerminalMode(int in_fd, int out_fd, std::string& error, bool mouse = false);
// Gives the terminal back as it was; does nothing when it is not taken. With
// `drop_unsent`, output the terminal has not taken yet (the rest of an abandoned frame on a
// slow line) is thrown away first, so the restore does not wait behind it.
void LeaveTerminalMode(bool drop_unsent = false);
// The async-signal-safe restore used by the signal handlers.
void RestoreTerminalNow();

// Whether the terminal was resized since the last call.
bool TakeResize();
// Whether the screen must be drawn afresh since the last call (the program was stopped).
bool TakeRedraw();
// Ctrl-Z: stops the program's process group as the terminal would (the terminal is given
// back meanwhile and taken again on SIGCONT).
void SuspendNow();
// The terminal's size in cells (80x24 when it cannot be asked).
TerminalSize QueryTerminalSize(int fd);

// Writes all bytes, retrying after interruptions; false when the terminal is gone.
bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace chroma
