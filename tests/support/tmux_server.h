// A tmux server of a test's own (its own socket, no configuration file), with one session
// "main" whose pane runs a command. The server, and whatever runs in it, goes with the value.
#pragma once

#include <string>

namespace chroma::testing {

class TmuxServer {
 public:
  // `name` starts the socket's name; the process id and a count make it unique.
  explicit TmuxServer(const std::string& name);
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  // Starts the session "main", columns x rows, running `command` (one shell word, quoted).
  void Start(int columns, int rows, const std::string& command) const;
  // Runs one tmux command against this server; what it wrote on standard output.
  std::string Tmux(const std::string& command) const;

  // What the pane shows, as text (`with_colors`: with its escape sequences).
  std::string Screen(bool with_colors = false) const;
  // "alternate-screen cursor-shown" of the pane, e.g. "1 0" while a full-screen program runs.
  std::string Flags() const;
  // `stty -a` of the pane's terminal.
  std::string PaneStty() const;
  // tmux send-keys words, e.g. "O", "Space", "-l 'text'", "-H 1c".
  void Keys(const std::string& keys) const;
  // The socket's name (tmux -L NAME), for a client of this server started elsewhere.
  const std::string& Socket() const { return socket_; }
  // "any-motion sgr" mouse reporting of the pane, e.g. "1 1" while a program asks for both.
  std::string MouseFlags() const;

 private:
  std::string socket_;
};

// Whether tmux is installed.
bool HaveTmux();

}  // namespace chroma::testing
