/*
 * Drives a private tmux server by building shell command lines. Nearly every method goes through
 * Tmux, which adds the socket name and returns the standard output; the pane queries and Keys
 * target the session "main", so Start must come first.
 */
#include "support/tmux_server.h"

#include <unistd.h>

#include "support/run_program.h"

namespace chroma::testing {

namespace {

int gServers = 0;

std::string FirstLine(std::string text) {
  // Cuts the line ending off tmux's answer; in PaneStty this leaves just the device path as the
  // argument of stty.
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

TmuxServer::TmuxServer(const std::string& name)
    : socket_(name + "-" + std::to_string(getpid()) + "-" + std::to_string(++gServers)) {}

TmuxServer::~TmuxServer() { Tmux("kill-server"); }

void TmuxServer::Start(int columns, int rows, const std::string& command) const {
  Tmux("new-session -d -s main -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " + command);
}

std::string TmuxServer::Tmux(const std::string& command) const {
  // Error messages are dropped, so a failed command usually shows only as empty output.
  return ShellOutput("tmux -L " + socket_ + " -f /dev/null " + command + " 2>/dev/null");
}

std::string TmuxServer::Screen(bool with_colors) const {
  return Tmux(with_colors ? "capture-pane -e -p -t main" : "capture-pane -p -t main");
}

std::string TmuxServer::Flags() const {
  // The single quotes keep the shell from splitting the format at its space.
  return FirstLine(Tmux("display-message -p -t main '#{alternate_on} #{cursor_flag}'"));
}

std::string TmuxServer::MouseFlags() const {
  return FirstLine(Tmux("display-message -p -t main '#{mouse_any_flag} #{mouse_sgr_flag}'"));
}

std::string TmuxServer::PaneStty() const {
  return ShellOutput("stty -a -F " + FirstLine(Tmux("display-message -p -t main '#{pane_tty}'")));
}

void TmuxServer::Keys(const std::string& keys) const { Tmux("send-keys -t main " + keys); }

bool HaveTmux() { return ShellOutput("command -v tmux").find("tmux") != std::string::npos; }

}  // namespace chroma::testing
