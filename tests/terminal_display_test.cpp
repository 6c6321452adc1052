// The terminal display end to end: the real program in a real pseudo-terminal (a tmux
// pane), driven by keys and signals, and the terminal it leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/run_program.h"

namespace chroma {
namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// `stty -a` without its first line (speed and size: the size may change during a run).
std::string Settings(const std::string& stty) {
  const std::size_t end = stty.find('\n');
  return end == std::string::npos ? "" : stty.substr(end + 1);
}

bool HaveTmux() { return Shell("command -v tmux").find("tmux") != std::string::npos; }

// One tmux server of its own with one pane that runs the program under a small script: it
// notes `stty -a` before and after, the program's pid and its exit status, then stays.
class TerminalRun {
 public:
  TerminalRun(const std::string& arguments, int columns = 160, int rows = 50, const std::string& redirect = "",
              bool survive_hangup = false)
      : dir_(testing::MakeTempDir()), socket_("chroma-term-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {
    std::ofstream script(dir_ + "/run.sh");
    if (survive_hangup) script << "trap '' HUP\n";
    script << "cd '" << dir_ << "'\n"
           << "stty -a > before\n"
           << "sh -c 'echo $$ > pid; exec \"$0\" --display=terminal " << arguments << " " << redirect << "' '"
           << CHROMA_BINARY << "' 2> stderr\n"
           << "echo $? > status\n"
           << "stty -a > after\n"
           << "echo RUN-DONE\n"
           << "exec sleep 600\n";
    script.close();
    Tmux("new-session -d -s main -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " 'sh " + dir_ +
         "/run.sh'");
  }
  ~TerminalRun() { Tmux("kill-server"); }

  std::string Tmux(const std::string& command) const {
    return Shell("tmux -L " + socket_ + " -f /dev/null " + command + " 2>/dev/null");
  }
  std::string Screen() const { return Tmux("capture-pane -p -t main"); }
  std::string ScreenWithColours() const { return Tmux("capture-pane -e -p -t main"); }
  // "alternate-screen cursor-shown", e.g. "1 0" while the program runs.
  std::string Flags() const {
    std::string f = Tmux("display-message -p -t main '#{alternate_on} #{cursor_flag}'");
    while (!f.empty() && (f.back() == '\n' || f.back() == '\r')) f.pop_back();
    return f;
  }
  void Keys(const std::string& keys) const { Tmux("send-keys -t main " + keys); }
  bool ScreenHas(const std::string& text, double seconds) const {
    return WaitFor([&] { return Screen().find(text) != std::string::npos; }, seconds);
  }
  pid_t Pid() const {
    std::string text;
    WaitFor([&] { return !(text = ReadFile(dir_ + "/pid")).empty(); }, 5);
    return static_cast<pid_t>(std::atoi(text.c_str()));
  }
  bool Finished(double seconds) const {
    return WaitFor([&] { return !ReadFile(dir_ + "/status").empty(); }, seconds);
  }
  int Status() const { return std::atoi(ReadFile(dir_ + "/status").c_str()); }
  std::string File(const std::string& name) const { return ReadFile(dir_ + "/" + name); }

  // The picture is up: coloured half blocks on the alternate screen with the cursor hidden.
  void ExpectShowRunning() const {
    ASSERT_TRUE(ScreenHas("\u2580", 15)) << Screen();
    EXPECT_NE(ScreenWithColours().find("8;2;"), std::string::npos);
    EXPECT_EQ(Flags(), "1 0");
    // Raw input without echo meanwhile.
    const std::string tty = Tmux("display-message -p -t main '#{pane_tty}'");
    const std::string now = Shell("stty -a -F " + tty.substr(0, tty.find('\n')));
    EXPECT_NE(now.find("-icanon"), std::string::npos) << now;
    EXPECT_NE(now.find("-echo "), std::string::npos) << now;
  }
  // The run ended through the normal exit and left the terminal as it found it.
  void ExpectCleanExit(int status, bool banner = true) const {
    ASSERT_TRUE(ScreenHas("RUN-DONE", 5)) << Screen();
    EXPECT_EQ(Status(), status);
    if (banner) {
      EXPECT_NE(Screen().find("Chromaspindle v5"), std::string::npos) << Screen();
    }
    EXPECT_EQ(Settings(File("before")), Settings(File("after")));
    EXPECT_NE(File("before").find(" icanon"), std::string::npos);
    EXPECT_EQ(Flags(), "0 1");
  }

 private:
  std::string dir_;
  std::string socket_;
  static inline int count_ = 0;
};

class TerminalDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalDisplay, ShowSettingsScreenAndExit) {
  TerminalRun run("--stats Quotes:Off");
  run.ExpectShowRunning();
  run.Keys("O");
  // The settings screen as text: its title and the first setting line.
  ASSERT_TRUE(run.ScreenHas("Chromaspindle Config", 10)) << run.Screen();
  EXPECT_TRUE(run.ScreenHas("Current draw delay is-", 2)) << run.Screen();
  EXPECT_NE(run.Screen().find("\u2554"), std::string::npos);  // ╔
  run.Keys("Space");
  ASSERT_TRUE(WaitFor([&] { return run.Screen().find("Config") == std::string::npos; }, 5)) << run.Screen();
  run.ExpectShowRunning();
  run.Keys("Space");
  run.ExpectCleanExit(0);
  EXPECT_NE(run.File("stderr").find("bytes per frame"), std::string::npos) << run.File("stderr");
}

TEST_F(TerminalDisplay, SigtermDuringLongDelayRestores) {
  TerminalRun run("Delay:255");
  run.ExpectShowRunning();
  kill(run.Pid(), SIGTERM);
  ASSERT_TRUE(run.Finished(2));
  run.ExpectCleanExit(0);
}

TEST_F(TerminalDisplay, HangupRestores) {
  TerminalRun run("");
  run.ExpectShowRunning();
  kill(run.Pid(), SIGHUP);
  ASSERT_TRUE(run.Finished(2));
  run.ExpectCleanExit(0);
}

TEST_F(TerminalDisplay, CtrlCQuits) {
  TerminalRun run("Delay:255");
  run.ExpectShowRunning();
  run.Keys("C-c");
  ASSERT_TRUE(run.Finished(2));
  run.ExpectCleanExit(0);
}

TEST_F(TerminalDisplay, CrashRestoresThenDies) {
  TerminalRun run("");
  run.ExpectShowRunning();
  kill(run.Pid(), SIGSEGV);
  ASSERT_TRUE(run.Finished(2));
  run.ExpectCleanExit(128 + SIGSEGV, false);
}

TEST_F(TerminalDisplay, SecondInterruptEndsAtOnceRestored) {
  TerminalRun run("Delay:255");
  run.ExpectShowRunning();
  const pid_t pid = run.Pid();
  kill(pid, SIGINT);
  kill(pid, SIGINT);
  ASSERT_TRUE(run.Finished(2));
  const int status = run.Status();
  // Either the first request already led out through the normal exit, or the second
  // ended the run at once.
  EXPECT_TRUE(status == 0 || status == 130) << status;
  run.ExpectCleanExit(status, false);
}

TEST_F(TerminalDisplay, KilledTerminalEndsTheRun) {
  TerminalRun run("Delay:255", 160, 50, "", true);
  run.ExpectShowRunning();
  const pid_t pid = run.Pid();
  run.Tmux("kill-session -t main");
  ASSERT_TRUE(run.Finished(3));
  EXPECT_EQ(run.Status(), 0);
  EXPECT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 2));
}

TEST_F(TerminalDisplay, ClosedOrEmptyInputDoesNotHang) {
  for (const char* redirect : {"<&-", "</dev/null"}) {
    TerminalRun run("Quotes:Off", 160, 50, redirect);
    ASSERT_TRUE(run.Finished(10)) << redirect << "\n" << run.Screen();
    run.ExpectCleanExit(0);
  }
}

TEST_F(TerminalDisplay, SmallTerminalGetsAMessageUntilEnlarged) {
  TerminalRun run("", 60, 20);
  run.ExpectShowRunning();
  run.Keys("O");
  ASSERT_TRUE(run.ScreenHas("80x25 needed, 60x20 here.", 10)) << run.Screen();
  run.Tmux("resize-window -t main -x 100 -y 30");
  ASSERT_TRUE(run.ScreenHas("Chromaspindle Config", 5)) << run.Screen();
  run.Keys("Space");
  run.Keys("Space");
  run.ExpectCleanExit(0);
}

// A lone Esc arrives as a key of its own after a short wait: on the pattern screen it
// switches the selected pattern off; an arrow key (two keys, 0 and its scan code) switches
// it twice and leaves it off, where its raw bytes would have moved the selection ('[').
TEST_F(TerminalDisplay, PatternScreenTakesEscAndArrows) {
  TerminalRun run("Quotes:Off");
  run.ExpectShowRunning();
  run.Keys("P");
  ASSERT_TRUE(run.ScreenHas("Pattern 0:1", 10)) << run.Screen();
  run.Keys("Escape");
  ASSERT_TRUE(run.ScreenHas("Pattern 0:0", 5)) << run.Screen();
  run.Keys("Up");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NE(run.Screen().find("Pattern 0:0"), std::string::npos) << run.Screen();
  EXPECT_NE(run.Screen().find("Pattern to turn off/on:0"), std::string::npos) << run.Screen();
  run.Keys("Space");
  run.Keys("Space");
  run.ExpectCleanExit(0);
}

TEST(TerminalDisplayOptions, NeedsATerminal) {
  const testing::ProgramResult result = testing::RunProgram({"--display=terminal"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("terminal"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace chroma
