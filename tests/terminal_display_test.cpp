// The terminal display end to end: the real program in a real pseudo-terminal (a tmux
// pane), driven by keys and signals, and the terminal it leaves behind.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/banner.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/terminal_emulator.h"
#include "support/tmux_server.h"
#include "support/required_tool.h"
#include "terminal/color_depth.h"
#include "terminal/half_block_renderer.h"
#include "terminal/terminal_colors.h"

namespace chroma {
namespace {

using testing::ReadFile;
using testing::WaitFor;

// `stty -a` without its first line (speed and size: the size may change during a run).
std::string Settings(const std::string& stty) {
  const std::size_t end = stty.find('\n');
  return end == std::string::npos ? "" : stty.substr(end + 1);
}

// One tmux server of its own with one pane that runs the program under a small script: it
// notes `stty -a` before and after, the program's pid and its exit status, then stays.
class TerminalRun {
 public:
  static constexpr const char* kFullColorUtf8 = "LANG=C.UTF-8 LC_ALL= COLORTERM=truecolor NO_COLOR=";

  // `environment`: what the program runs with (env(1) words); by default a terminal with
  // 24-bit colour in a UTF-8 locale.
  TerminalRun(const std::string& arguments, int columns = 160, int rows = 50, const std::string& redirect = "",
              bool survive_hangup = false, const std::string& environment = kFullColorUtf8)
      : tmux_("chroma-term") {
    std::ofstream script(dir_ / "run.sh");
    if (survive_hangup) script << "trap '' HUP\n";
    script << "cd '" << dir_.Path() << "'\n"
           << "stty -a > before\n"
           << "env " << environment << " sh -c 'echo $$ > pid; exec \"$0\" --display=terminal " << arguments << " "
           << redirect << "' '"
           << CHROMA_BINARY << "' 2> stderr\n"
           << "echo $? > status\n"
           << "stty -a > after\n"
           << "echo RUN-DONE\n"
           << "exec sleep 600\n";
    script.close();
    tmux_.Start(columns, rows, "'sh " + (dir_ / "run.sh") + "'");
  }

  std::string Tmux(const std::string& command) const { return tmux_.Tmux(command); }
  std::string Screen() const { return tmux_.Screen(); }
  std::string ScreenWithColors() const { return tmux_.Screen(true); }
  // "alternate-screen cursor-shown", e.g. "1 0" while the program runs.
  std::string Flags() const { return tmux_.Flags(); }
  void Keys(const std::string& keys) const { tmux_.Keys(keys); }
  std::string MouseFlags() const { return tmux_.MouseFlags(); }
  bool ScreenHas(const std::string& text, double seconds) const {
    return WaitFor([&] { return Screen().find(text) != std::string::npos; }, seconds);
  }
  pid_t Pid() const {
    std::string text;
    WaitFor([&] { return !(text = ReadFile(dir_ / "pid")).empty(); }, 5);
    return static_cast<pid_t>(std::atoi(text.c_str()));
  }
  bool Finished(double seconds) const {
    return WaitFor([&] { return !ReadFile(dir_ / "status").empty(); }, seconds);
  }
  int Status() const { return std::atoi(ReadFile(dir_ / "status").c_str()); }
  std::string File(const std::string& name) const { return ReadFile(dir_ / name); }

  // The picture is up: coloured half blocks on the alternate screen with the cursor hidden.
  void ExpectShowRunning() const {
    ASSERT_TRUE(ScreenHas("\u2580", 15)) << Screen();
    EXPECT_NE(ScreenWithColors().find("8;2;"), std::string::npos);
    EXPECT_EQ(Flags(), "1 0");
    // Raw input without echo meanwhile.
    const std::string now = tmux_.PaneStty();
    EXPECT_NE(now.find("-icanon"), std::string::npos) << now;
    EXPECT_NE(now.find("-echo "), std::string::npos) << now;
  }
  // The run ended through the normal exit and left the terminal as it found it.
  void ExpectCleanExit(int status, bool banner = true) const {
    ASSERT_TRUE(ScreenHas("RUN-DONE", 5)) << Screen();
    EXPECT_EQ(Status(), status);
    if (banner) {
      EXPECT_NE(Screen().find(testing::kBannerLine), std::string::npos) << Screen();
    }
    EXPECT_EQ(Settings(File("before")), Settings(File("after")));
    EXPECT_NE(File("before").find(" icanon"), std::string::npos);
    EXPECT_EQ(Flags(), "0 1");
  }

 private:
  testing::TempDir dir_;
  testing::TmuxServer tmux_;
};

class TerminalDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveTmux()) CHROMA_MISSING_TOOL("tmux is not installed");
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
  EXPECT_NE(run.File("stderr").find("flashes in one second at most: "), std::string::npos) << run.File("stderr");
}

// Ways a running show is ended from outside, and what each leaves: a quit request (SIGTERM,
// SIGHUP, Ctrl-C) leads out through the normal exit with the banner; a crash, or any other
// signal that ends a process, restores the terminal and then dies of its signal.
struct EndCase {
  std::string name;
  std::string arguments;
  int signal;        // sent to the program, or 0 ...
  std::string keys;  // ... typed into the terminal instead
  int status;
  bool banner;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TerminalDisplayEnd : public TerminalDisplay, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TerminalDisplayEnd, RestoresTheTerminal) {
  const EndCase& c = GetParam();
  TerminalRun run(c.arguments);
  run.ExpectShowRunning();
  if (c.signal != 0) {
    kill(run.Pid(), c.signal);
  } else {
    run.Keys(c.keys);
  }
  ASSERT_TRUE(run.Finished(2));
  run.ExpectCleanExit(c.status, c.banner);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalDisplayEnd,
    ::testing::Values(EndCase{"SigtermDuringLongDelayRestores", "Delay:255", SIGTERM, "", 0, true},
                      EndCase{"HangupRestores", "", SIGHUP, "", 0, true},
                      EndCase{"CtrlCQuits", "Delay:255", 0, "C-c", 0, true},
                      EndCase{"CrashRestoresThenDies", "", SIGSEGV, "", 128 + SIGSEGV, false},
                      // Every other signal whose default ends the process: the terminal is
                      // restored, then the process ends as that signal would.
                      EndCase{"SigquitRestoresThenDies", "", SIGQUIT, "", 128 + SIGQUIT, false},
                      EndCase{"Sigusr1RestoresThenDies", "", SIGUSR1, "", 128 + SIGUSR1, false},
                      EndCase{"Sigusr2RestoresThenDies", "", SIGUSR2, "", 128 + SIGUSR2, false},
                      EndCase{"SigalrmRestoresThenDies", "", SIGALRM, "", 128 + SIGALRM, false},
                      EndCase{"SigpipeRestoresThenDies", "", SIGPIPE, "", 128 + SIGPIPE, false},
                      EndCase{"SigvtalrmRestoresThenDies", "", SIGVTALRM, "", 128 + SIGVTALRM, false},
                      EndCase{"SigprofRestoresThenDies", "", SIGPROF, "", 128 + SIGPROF, false},
                      EndCase{"SigxcpuRestoresThenDies", "", SIGXCPU, "", 128 + SIGXCPU, false},
                      EndCase{"SigxfszRestoresThenDies", "", SIGXFSZ, "", 128 + SIGXFSZ, false},
                      EndCase{"SigtrapRestoresThenDies", "", SIGTRAP, "", 128 + SIGTRAP, false},
                      EndCase{"RealTimeSignalRestoresThenDies", "", SIGRTMIN + 2, "", 128 + SIGRTMIN + 2, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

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

// --frames counts the refreshes of a text screen too: a run left on the settings screen
// ends by itself.
TEST_F(TerminalDisplay, FramesCountOnTheSettingsScreen) {
  TerminalRun run("--frames=600 Quotes:Off");
  run.ExpectShowRunning();
  run.Keys("O");
  ASSERT_TRUE(run.ScreenHas("Chromaspindle Config", 10)) << run.Screen();
  ASSERT_TRUE(run.Finished(60)) << run.Screen();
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

// The colour parameters of every SGR sequence in a capture: "38;5;196", "41", ...
std::vector<std::string> ColorSequences(const std::string& capture) {
  std::vector<std::string> out;
  for (std::size_t at = capture.find("\x1b["); at != std::string::npos; at = capture.find("\x1b[", at + 1)) {
    const std::size_t end = capture.find_first_not_of("0123456789;:", at + 2);
    if (end == std::string::npos || capture[end] != 'm') continue;
    const std::string params = capture.substr(at + 2, end - at - 2);
    if (!params.empty() && params != "0" && params != "39" && params != "49" && params != "39;49") out.push_back(params);
  }
  return out;
}

// How many colours of each form a capture sets: 38/48 followed by 2 (24-bit) or 5 (256).
struct ColorForms {
  int direct = 0, indexed = 0;
};
ColorForms CountColorForms(const std::string& capture) {
  ColorForms forms;
  for (const std::string& params : ColorSequences(capture)) {
    std::vector<int> p{0};
    for (char c : params) {
      if (c == ';' || c == ':') p.push_back(0);
      else p.back() = p.back() * 10 + (c - '0');
    }
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
      if (p[k] != 38 && p[k] != 48) continue;
      if (p[k + 1] == 2) {
        ++forms.direct;
        k += 4;
      } else if (p[k + 1] == 5) {
        ++forms.indexed;
        k += 2;
      }
    }
  }
  return forms;
}

bool AllAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// tmux without 24-bit colour (no COLORTERM): the palette's 256 colours, never 24-bit ones.
TEST_F(TerminalDisplay, TmuxWithout24BitGets256Colors) {
  TerminalRun run("Quotes:Off", 160, 50, "", false, "LANG=C.UTF-8 LC_ALL= COLORTERM= NO_COLOR=");
  ASSERT_TRUE(run.ScreenHas("\u2580", 15)) << run.Screen();
  const ColorForms forms = CountColorForms(run.ScreenWithColors());
  EXPECT_GT(forms.indexed, 0);
  EXPECT_EQ(forms.direct, 0);
  run.Keys("Space");
  run.ExpectCleanExit(0, false);
}

// tmux told 24-bit colours by its terminfo entry alone (tmux-direct, no COLORTERM).
TEST_F(TerminalDisplay, TmuxDirectGets24BitColors) {
  if (!QueryTerminfo("tmux-direct").found) CHROMA_MISSING_TOOL("tmux-direct is not installed (ncurses-term)");
  TerminalRun run("Quotes:Off", 160, 50, "", false, "TERM=tmux-direct LANG=C.UTF-8 LC_ALL= COLORTERM= NO_COLOR=");
  ASSERT_TRUE(run.ScreenHas("\u2580", 15)) << run.Screen();
  const ColorForms forms = CountColorForms(run.ScreenWithColors());
  EXPECT_GT(forms.direct, 0);
  EXPECT_EQ(forms.indexed, 0);
  run.Keys("Space");
  run.ExpectCleanExit(0, false);
}

// The Linux console's entry: 16 colours, so plain colour numbers only, and shades.
TEST_F(TerminalDisplay, LinuxConsoleGets16Colors) {
  TerminalRun run("Quotes:Off", 160, 50, "", false, "TERM=linux LANG=C.UTF-8 LC_ALL= COLORTERM= NO_COLOR=");
  ASSERT_TRUE(WaitFor([&] { return ColorSequences(run.ScreenWithColors()).size() > 20; }, 15)) << run.Screen();
  for (const std::string& c : ColorSequences(run.ScreenWithColors())) {
    EXPECT_EQ(c.find("8;"), std::string::npos) << c;
  }
  run.Keys("Space");
  run.ExpectCleanExit(0, false);
}

// NO_COLOR: the picture in shades and blocks without a colour sequence, the text plain.
TEST_F(TerminalDisplay, NoColorDrawsWithoutColors) {
  TerminalRun run("Quotes:Off", 160, 50, "", false, "LANG=C.UTF-8 LC_ALL= COLORTERM=truecolor NO_COLOR=1");
  ASSERT_TRUE(WaitFor([&] {
    const std::string s = run.Screen();
    return s.find("\u2588") != std::string::npos || s.find("\u2591") != std::string::npos;
  }, 15)) << run.Screen();
  EXPECT_TRUE(ColorSequences(run.ScreenWithColors()).empty()) << run.ScreenWithColors().substr(0, 400);
  run.Keys("O");
  ASSERT_TRUE(run.ScreenHas("Chromaspindle Config", 10)) << run.Screen();
  EXPECT_TRUE(ColorSequences(run.ScreenWithColors()).empty());
  run.Keys("Space");
  run.Keys("Space");
  run.ExpectCleanExit(0, false);
}

// A locale without UTF-8: only ASCII on the screen, the boxes in + - |, and a note at exit.
TEST_F(TerminalDisplay, AsciiLocaleGetsSpacesAndAsciiBoxes) {
  TerminalRun run("--colors=256 Quotes:Off", 160, 50, "", false, "LANG=C LC_ALL=C COLORTERM= NO_COLOR=");
  ASSERT_TRUE(WaitFor([&] { return ColorSequences(run.ScreenWithColors()).size() > 20; }, 15)) << run.Screen();
  EXPECT_TRUE(AllAscii(run.Screen())) << run.Screen();
  run.Keys("O");
  ASSERT_TRUE(run.ScreenHas("Chromaspindle Config", 10)) << run.Screen();
  EXPECT_TRUE(AllAscii(run.Screen())) << run.Screen();
  EXPECT_NE(run.Screen().find("+-----"), std::string::npos) << run.Screen();
  run.Keys("Space");
  run.Keys("Space");
  run.ExpectCleanExit(0, false);
  const std::string err = run.File("stderr");
  EXPECT_NE(err.find("not UTF-8"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// TERM=dumb: one line naming the headless way, exit status 1, the terminal untouched.
TEST_F(TerminalDisplay, DumbTerminalIsRefused) {
  TerminalRun run("", 160, 50, "", false, "TERM=dumb LANG=C.UTF-8");
  ASSERT_TRUE(run.Finished(10)) << run.Screen();
  ASSERT_TRUE(run.ScreenHas("RUN-DONE", 5)) << run.Screen();  // the settings after are written
  EXPECT_EQ(run.Status(), 1);
  const std::string err = run.File("stderr");
  EXPECT_NE(err.find("--display=none --record="), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(Settings(run.File("before")), Settings(run.File("after")));
  EXPECT_EQ(run.Flags(), "0 1");
}

// What a terminal shows, cell by cell, from tmux's capture with escape sequences: each
// cell's two halves in the colours the terminal display takes the palette to show.
struct CapturedHalves {
  bool known = false;
  Rgb top{0, 0, 0}, bottom{0, 0, 0};
};

std::vector<std::vector<CapturedHalves>> ParseCapture(const std::string& capture) {
  std::vector<std::vector<CapturedHalves>> rows;
  std::istringstream lines(capture);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<CapturedHalves>& row = rows.emplace_back();
    Rgb fg{255, 255, 255}, bg{0, 0, 0};
    std::size_t i = 0;
    while (i < line.size()) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < line.size() && (line[j] < 0x40 || line[j] > 0x7e)) ++j;
        if (j < line.size() && line[j] == 'm') {
          std::vector<int> p{0};
          for (std::size_t k = i + 2; k < j; ++k) {
            if (line[k] == ';' || line[k] == ':') p.push_back(0);
            else p.back() = p.back() * 10 + (line[k] - '0');
          }
          for (std::size_t k = 0; k < p.size(); ++k) {
            const int v = p[k];
            if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
              (v == 38 ? fg : bg) = PaletteColor(p[k + 2]);
              k += 2;
            } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
              (v == 38 ? fg : bg) = Rgb{static_cast<std::uint8_t>(p[k + 2]), static_cast<std::uint8_t>(p[k + 3]),
                                        static_cast<std::uint8_t>(p[k + 4])};
              k += 4;
            } else if (v >= 30 && v <= 37) fg = PaletteColor(v - 30);
            else if (v >= 90 && v <= 97) fg = PaletteColor(v - 90 + 8);
            else if (v >= 40 && v <= 47) bg = PaletteColor(v - 40);
            else if (v >= 100 && v <= 107) bg = PaletteColor(v - 100 + 8);
            else if (v == 0) { fg = {255, 255, 255}; bg = {0, 0, 0}; }
            else if (v == 39) fg = {255, 255, 255};
            else if (v == 49) bg = {0, 0, 0};
          }
        }
        i = j + 1;
        continue;
      }
      const unsigned char b = static_cast<unsigned char>(line[i]);
      const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      char32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
      for (int k = 1; k <= extra && i + k < line.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
      i += 1 + extra;
      CapturedHalves cell{true, bg, bg};
      if (c == U'\u2580') cell.top = fg;
      else if (c == U'\u2584') cell.bottom = fg;
      else if (c == U'\u2588') cell.top = cell.bottom = fg;
      else if (c != U' ') cell.known = false;  // anything else is not part of the picture
      row.push_back(cell);
    }
  }
  return rows;
}

// The program inside GNU screen (which has no 24-bit colour) inside tmux. screen logs the
// bytes the program wrote; played into the test terminal they give the picture the program
// meant to show, which is compared with what screen really showed. The show is stopped
// while the two are taken.
class ScreenInTmux {
 public:
  explicit ScreenInTmux(const std::string& arguments) : tmux_("chroma-screen") {
    std::ofstream rc(run_dir_ / "screenrc");
    rc << "startup_message off\nlogfile flush 0\n";
    rc.close();
    std::ofstream inner(run_dir_ / "inner.sh");
    inner << "echo $$ > '" << (run_dir_ / "pid") << "'\nexec '" << CHROMA_BINARY << "' --display=terminal Quotes:Off "
          << arguments << "\n";
    inner.close();
    tmux_.Start(160, 50, "'env LANG=C.UTF-8 LC_ALL= COLORTERM=truecolor NO_COLOR= screen -c " + (run_dir_ / "screenrc") +
                             " -L -Logfile " + (run_dir_ / "log") + " sh " + (run_dir_ / "inner.sh") + "'");
  }
  ~ScreenInTmux() {
    const pid_t pid = Pid();
    if (pid > 0) {
      kill(pid, SIGCONT);
      kill(pid, SIGTERM);
    }
  }
  std::string Tmux(const std::string& command) const { return tmux_.Tmux(command); }
  pid_t Pid() const { return static_cast<pid_t>(std::atoi(ReadFile(run_dir_ / "pid").c_str())); }
  std::string Log() const { return ReadFile(run_dir_ / "log"); }

  // The share of the picture's coloured cells whose two halves the terminal shows as the
  // program meant.
  double MatchingShare() {
    // A few frames in, then the show holds still.
    const std::string end_sync = "\x1b[?2026l";
    auto frames = [&] {
      const std::string log = Log();
      int n = 0;
      for (std::size_t at = log.find(end_sync); at != std::string::npos; at = log.find(end_sync, at + 1)) ++n;
      return n;
    };
    EXPECT_TRUE(WaitFor([&] { return frames() >= 5; }, 20)) << "screen log: " << Log().size() << " bytes";
    const pid_t pid = Pid();
    EXPECT_GT(pid, 0);
    if (pid <= 0) return 0;
    kill(pid, SIGSTOP);
    // Until screen has logged and shown all there is: the log and the capture alike a
    // second apart (screen writes its log at its own pace).
    std::string capture;
    std::size_t log_size = 0;
    WaitFor([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(900));
      std::string again = Tmux("capture-pane -e -p -t main");
      const std::size_t size = Log().size();
      const bool same = again == capture && size == log_size;
      capture = std::move(again);
      log_size = size;
      return same;
    }, 20);
    const auto shown = ParseCapture(capture);
    // From the first frame on, up to the last escape sequence (the show may have been
    // stopped in the middle of one; the cells after it are a few at most).
    std::string log = Log();
    const std::size_t first = log.find("\x1b[?2026h");
    const std::size_t last = log.rfind('\x1b');
    EXPECT_NE(first, std::string::npos);
    if (first == std::string::npos || last <= first) return 0;
    testing::TerminalEmulator meant(160, 50);
    meant.Apply(std::string_view(log).substr(first, last - first));
    const PictureLayout p = FitPicture({160, 50}, false);
    int cells = 0, matching = 0;
    for (int r = p.top; r < p.top + p.rows; ++r) {
      for (int c = p.left; c < p.left + p.columns; ++c) {
        const testing::EmulatedCell& want = meant.At(c, r);
        const Rgb want_top = want.glyph == U'\u2580' ? want.fg : want.bg;
        // Black shows as black in noise too: only the coloured cells count.
        if (want_top == Rgb{0, 0, 0} && want.bg == Rgb{0, 0, 0}) continue;
        ++cells;
        if (r >= static_cast<int>(shown.size()) || c >= static_cast<int>(shown[r].size())) continue;
        const CapturedHalves& got = shown[r][c];
        if (got.known && got.top == want_top && got.bottom == want.bg) ++matching;
      }
    }
    return cells == 0 ? 0 : static_cast<double>(matching) / cells;
  }

 private:
  testing::TempDir run_dir_;
  testing::TmuxServer tmux_;
};

bool HaveScreen() { return testing::ShellOutput("command -v screen").find("screen") != std::string::npos; }

// In GNU screen the depth is 256 by itself, and screen shows the picture as meant.
TEST_F(TerminalDisplay, GnuScreenShowsThePictureAsMeant) {
  if (!HaveScreen()) CHROMA_MISSING_TOOL("GNU screen is not installed");
  ScreenInTmux run("");
  const double share = run.MatchingShare();
  EXPECT_GT(share, 0.9);  // all but the cells of a frame cut short by the stop
  EXPECT_NE(run.Log().find("\x1b[38;5;"), std::string::npos);
  EXPECT_EQ(run.Log().find("8;2;"), std::string::npos);
}

// The comparison sees the noise 24-bit colours turn into in screen.
TEST_F(TerminalDisplay, GnuScreenTurns24BitColorsIntoNoise) {
  if (!HaveScreen()) CHROMA_MISSING_TOOL("GNU screen is not installed");
  ScreenInTmux run("--colors=full");
  EXPECT_LT(run.MatchingShare(), 0.5);
}

// Ctrl-Z in an interactive shell inside tmux: while the program is stopped the terminal is
// as the shell had it (normal screen, cursor shown, the same stty settings); after fg the
// show is back in full-screen mode with raw input and drawn afresh. SIGTSTP from outside
// does the same, and Ctrl-\ stays a key (the next pattern), not a quit.
TEST_F(TerminalDisplay, CtrlZStopsAndFgResumes) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  // The server (and the shell and the program in it) goes however the test ends.
  const testing::TmuxServer server("chroma-jobs");
  auto tmux = [&](const std::string& command) { return server.Tmux(command); };
  auto screen = [&] { return server.Screen(); };
  auto flags = [&] { return server.Flags(); };
  auto pane_stty = [&] { return server.PaneStty(); };
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  std::ofstream(dir + "/shell.sh") << "export PS1='shell> '\nexec bash --norc --noprofile -i\n";
  std::ofstream(dir + "/job.sh") << "stty -a > '" << dir << "/before'\necho $$ > '" << dir << "/pid'\nexec '"
                                 << CHROMA_BINARY << "' --display=terminal Quotes:Off\n";
  server.Start(160, 50, "'env LANG=C.UTF-8 LC_ALL= COLORTERM=truecolor NO_COLOR= sh " + dir +
       "/shell.sh'");
  ASSERT_TRUE(WaitFor([&] { return screen().find("shell>") != std::string::npos; }, 10)) << screen();
  // The job alone on its line: a stopped job would let the shell go on with the rest.
  tmux("send-keys -t main -l 'sh " + dir + "/job.sh'");
  tmux("send-keys -t main Enter");
  auto expect_running = [&](const char* when) {
    ASSERT_TRUE(WaitFor([&] { return screen().find("\u2580") != std::string::npos && flags() == "1 0"; }, 15))
        << when << "\n" << screen();
    const std::string now = pane_stty();
    EXPECT_NE(now.find("-icanon"), std::string::npos) << when << "\n" << now;
    EXPECT_NE(now.find("-echo "), std::string::npos) << when << "\n" << now;
  };
  auto expect_stopped = [&](int stops, const char* when) {
    ASSERT_TRUE(WaitFor([&] { return count(screen(), "Stopped") >= stops; }, 10)) << when << "\n" << screen();
    EXPECT_EQ(flags(), "0 1") << when;
    // The settings the shell runs a command with are the ones the program found.
    const std::string file = dir + "/stopped" + std::to_string(stops);
    tmux("send-keys -t main -l 'stty -a > " + file + "'");
    tmux("send-keys -t main Enter");
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(file).empty(); }, 10)) << when;
    EXPECT_EQ(Settings(ReadFile(file)), Settings(ReadFile(dir + "/before"))) << when;
  };
  auto resume = [&] {
    tmux("send-keys -t main -l fg");
    tmux("send-keys -t main Enter");
  };

  expect_running("at the start");
  tmux("send-keys -t main C-z");
  expect_stopped(1, "after Ctrl-Z");
  resume();
  expect_running("after fg");
  // Drawn afresh: the whole picture is back, not just the cells changed since.
  EXPECT_TRUE(WaitFor([&] { return count(screen(), "\u2580") > 1000; }, 10)) << screen();

  const pid_t pid = static_cast<pid_t>(std::atoi(ReadFile(dir + "/pid").c_str()));
  ASSERT_GT(pid, 0);
  kill(pid, SIGTSTP);
  expect_stopped(2, "after SIGTSTP");
  resume();
  expect_running("after the second fg");

  tmux("send-keys -t main -H 1c");  // Ctrl-\ .
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(kill(pid, 0), 0) << "Ctrl-\\ ended the program";
  expect_running("after Ctrl-\\");

  tmux("send-keys -t main Space");
  ASSERT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 15)) << screen();
  tmux("send-keys -t main -l 'echo $? > " + dir + "/status; stty -a > " + dir + "/after'");
  tmux("send-keys -t main Enter");
  ASSERT_TRUE(WaitFor([&] { return !ReadFile(dir + "/after").empty(); }, 15)) << screen();
  EXPECT_EQ(std::atoi(ReadFile(dir + "/status").c_str()), 0);
  EXPECT_EQ(Settings(ReadFile(dir + "/after")), Settings(ReadFile(dir + "/before")));
  EXPECT_EQ(flags(), "0 1");
}

// Quit requests end the run at once whatever it is doing. With Timer:0 every show has run
// out its timer by the time it tests for a key, so the quit must not wait for a key read.
TEST_F(TerminalDisplay, QuitRequestsEndTimerZeroRunsInShowsAndTextScreens) {
  struct Case {
    const char* arguments;
    const char* key;     // opens a text screen first; null: none
    const char* marker;  // what that screen shows
    int signal;          // 0: Ctrl-C typed
  };
  const Case cases[] = {
      {"Timer:0", nullptr, nullptr, SIGTERM},
      {"Timer:0", nullptr, nullptr, SIGHUP},
      {"Timer:0", nullptr, nullptr, 0},
      {"Timer:0 Delay:255", nullptr, nullptr, SIGINT},
      {"Timer:0", "O", "Chromaspindle Config", SIGTERM},
      {"Timer:0", "P", "Pattern to turn off/on:", SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + (c.key != nullptr ? std::string(", ") + c.key : std::string()) +
                 ", signal " + std::to_string(c.signal));
    TerminalRun run(std::string(c.arguments) + " Quotes:Off");
    run.ExpectShowRunning();
    if (c.key != nullptr) {
      run.Keys(c.key);
      ASSERT_TRUE(run.ScreenHas(c.marker, 10)) << run.Screen();
    }
    if (c.signal == 0) {
      run.Keys("C-c");
    } else {
      kill(run.Pid(), c.signal);
    }
    ASSERT_TRUE(run.Finished(3)) << "still running after the quit request\n" << run.Screen();
    run.ExpectCleanExit(0);
  }
}

// With a DISPLAY that leads nowhere, --display=auto takes the terminal it was started in
// (never SDL's invisible offscreen driver).
TEST_F(TerminalDisplay, StaleDisplayFallsBackToTheTerminal) {
  // In sanitizer builds: SDL's failed attempt at the display leaves allocations LeakSanitizer
  // cannot name (as the window tests note for the GL driver).
  TerminalRun run("--display=auto Quotes:Off", 160, 50, "", false,
                  std::string("DISPLAY=:99999 WAYLAND_DISPLAY= ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ") +
                      TerminalRun::kFullColorUtf8);
  run.ExpectShowRunning();
  run.Keys("Space");
  run.ExpectCleanExit(0);
}

// --saver in a terminal: the mouse is reported while the show runs (and never after, however
// the run ends); after half a second of grace any key, click or movement of more than a cell
// or so ends the run through the normal exit, while a pointer trembling by one column does not.
struct SaverCase {
  std::string name;
  std::vector<std::string> input;  // tmux send-keys words, one call each, 0.1 s apart
  int signal;                      // then sent to the program, or 0
  bool ends;                       // the input alone ends the run
  int status;
  bool banner;
};

void PrintTo(const SaverCase& c, std::ostream* os) { *os << c.name; }

// The bytes of an SGR mouse report as send-keys words.
std::string MouseReportKeys(int button, int column, int row) {
  const std::string report = "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
                             std::to_string(row) + "M";
  std::string words = "-H";
  char hex[4];
  for (const char c : report) {
    std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(c));
    words += hex;
  }
  return words;
}

class TerminalSaver : public TerminalDisplay, public ::testing::WithParamInterface<SaverCase> {};

TEST_P(TerminalSaver, EndsOnInputAndLeavesNoMouseReporting) {
  const SaverCase& c = GetParam();
  TerminalRun run("--saver Quotes:Off");
  run.ExpectShowRunning();
  EXPECT_EQ(run.MouseFlags(), "1 1") << "--saver asks for every mouse movement in the SGR form";
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // past the grace
  for (const std::string& words : c.input) {
    run.Keys(words);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (c.ends) {
    EXPECT_TRUE(run.Finished(3)) << "the input did not end the run";
  } else {
    EXPECT_FALSE(run.Finished(1.5)) << "the input ended the run";
    EXPECT_EQ(run.Flags(), "1 0");
  }
  if (c.signal != 0) kill(run.Pid(), c.signal);
  ASSERT_TRUE(run.Finished(3));
  run.ExpectCleanExit(c.status, c.banner);
  EXPECT_EQ(run.MouseFlags(), "0 0") << "mouse reporting left on";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalSaver,
    ::testing::Values(SaverCase{"KeyEnds", {"a"}, 0, true, 0, true},
                      SaverCase{"ClickEnds", {MouseReportKeys(0, 20, 10)}, 0, true, 0, true},
                      SaverCase{"WheelEnds", {MouseReportKeys(64, 20, 10)}, 0, true, 0, true},
                      SaverCase{"MoveEnds", {MouseReportKeys(35, 20, 10), MouseReportKeys(35, 24, 10)}, 0, true, 0, true},
                      SaverCase{"OneColumnJitterStays",
                                {MouseReportKeys(35, 20, 10), MouseReportKeys(35, 21, 10), MouseReportKeys(35, 20, 10),
                                 MouseReportKeys(35, 21, 10)},
                                SIGTERM, false, 0, true},
                      SaverCase{"CrashTurnsTheMouseOff", {}, SIGSEGV, false, 128 + SIGSEGV, false}),
    [](const ::testing::TestParamInfo<SaverCase>& info) { return info.param.name; });

// A screen saver for tmux, as the README gives it: `lock-command` runs it in the terminal of
// the client that `lock-client` locks (here a client attached inside a pane of another tmux
// server), and the key `a` ends it with status 0 and the mouse no longer reported.
TEST_F(TerminalDisplay, TmuxLockCommandEndsOnAKey) {
  const testing::TempDir dir;
  std::ofstream(dir / "lock.sh") << "env " << TerminalRun::kFullColorUtf8 << " '" << CHROMA_BINARY
                                 << "' --display=terminal --saver Quotes:Off 2> '" << (dir / "stderr") << "'\n"
                                 << "echo $? > '" << (dir / "status") << "'\n"
                                 // The client stays locked meanwhile, so the terminal is as the
                                 // program left it, not yet as the client sets it again.
                                 << "sleep 3\n";
  const testing::TmuxServer locked("chroma-locked");
  locked.Start(80, 24, "'sleep 600'");
  locked.Tmux("set -g lock-command \"sh " + (dir / "lock.sh") + "\"");
  const testing::TmuxServer outer("chroma-outer");
  outer.Start(100, 30, "'tmux -L " + locked.Socket() + " -f /dev/null attach -t main'");
  std::string client;
  ASSERT_TRUE(WaitFor([&] { return !(client = locked.Tmux("list-clients -F '#{client_name}'")).empty(); }, 10));
  client.resize(client.find_first_of("\r\n"));
  locked.Tmux("lock-client -t " + client);
  ASSERT_TRUE(WaitFor([&] { return outer.Screen().find("\u2580") != std::string::npos; }, 15)) << outer.Screen();
  EXPECT_EQ(outer.MouseFlags(), "1 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // past the grace
  EXPECT_TRUE(ReadFile(dir / "status").empty()) << "ended before any input";
  outer.Keys("a");
  ASSERT_TRUE(WaitFor([&] { return !ReadFile(dir / "status").empty(); }, 5)) << outer.Screen();
  EXPECT_EQ(ReadFile(dir / "status"), "0\n") << ReadFile(dir / "stderr");
  EXPECT_EQ(outer.MouseFlags(), "0 0") << "mouse reporting left on";
  EXPECT_EQ(ReadFile(dir / "stderr"), "");
}

TEST(TerminalDisplayOptions, NeedsATerminal) {
  const testing::ProgramResult result = testing::RunProgram({"--display=terminal"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("terminal"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("--display=none --record="), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// The program on a pseudo-terminal of its own, whose other side this test reads as slowly
// as it likes and which reports whatever size it is given.
class PtyRun {
 public:
  PtyRun(const std::vector<std::string>& arguments, int columns, int rows) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    int child_side = -1;
    if (openpty(&master_, &child_side, nullptr, nullptr, &size) != 0) return;
    std::string binary = CHROMA_BINARY;
    std::vector<std::string> words = {binary, "--display=terminal"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(child_side, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) dup2(child_side, fd);
      close(child_side);
      close(master_);
      setenv("TERM", "xterm-256color", 1);
      setenv("COLORTERM", "truecolor", 1);
      setenv("LANG", "C.UTF-8", 1);
      for (const char* name : {"LC_ALL", "NO_COLOR", "TMUX", "STY", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(child_side);
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return master_ >= 0 && pid_ > 0; }
  pid_t Pid() const { return pid_; }
  void Type(const std::string& keys) const { [[maybe_unused]] const ssize_t n = write(master_, keys.data(), keys.size()); }
  // Reads at most `most` bytes of what the program wrote, waiting up to `wait_ms` for some.
  void Read(std::size_t most, int wait_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return;
    std::string buffer(most, '\0');
    const ssize_t n = read(master_, buffer.data(), most);
    if (n > 0) out_.append(buffer.data(), static_cast<std::size_t>(n));
  }
  // Whether it has ended; its wait status and peak memory then.
  bool Ended() {
    if (!ended_ && wait4(pid_, &status_, WNOHANG, &usage_) == pid_) ended_ = true;
    return ended_;
  }
  int Status() const { return status_; }
  long PeakKilobytes() const { return usage_.ru_maxrss; }
  const std::string& Out() const { return out_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  rusage usage_{};
  std::string out_;
};

// On a terminal that takes 2 KB a second a frame of 160x50 takes over a minute. A quit
// (SIGTERM, or Space) abandons the frame in flight: the run ends within seconds, the
// terminal restored and the banner after it.
TEST(TerminalSlowLine, QuitAbandonsTheFrameInFlight) {
  for (const bool by_space : {false, true}) {
    PtyRun run({"Quotes:Off"}, 160, 50);
    ASSERT_TRUE(run.Started());
    const auto read_slowly = [&] {  // 2 KB a second at most
      run.Read(200, 100);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    // Until the first frame is well under way.
    for (int i = 0; i < 200 && run.Out().size() < 4000; ++i) read_slowly();
    ASSERT_GE(run.Out().size(), 4000u);
    const auto asked = std::chrono::steady_clock::now();
    if (by_space) {
      run.Type(" ");
    } else {
      kill(run.Pid(), SIGTERM);
    }
    while (!run.Ended() && std::chrono::steady_clock::now() - asked < std::chrono::seconds(30)) read_slowly();
    ASSERT_TRUE(run.Ended()) << (by_space ? "Space" : "SIGTERM") << ": still writing after 30 s";
    // What is left to read: the restore and the banner.
    for (int i = 0; i < 50; ++i) run.Read(4096, 20);
    EXPECT_TRUE(WIFEXITED(run.Status()) && WEXITSTATUS(run.Status()) == 0);
    const std::string& out = run.Out();
    const std::size_t restore = out.rfind("\x1b[?1049l");
    ASSERT_NE(restore, std::string::npos);
    EXPECT_NE(out.find("Chromaspindle v5", restore), std::string::npos);
  }
}

// A pseudo-terminal may report any size: the largest one a terminal can report costs no more
// than the picture needs, in time and in memory.
TEST(TerminalSlowLine, AbsurdSizesCostNothingExtra) {
  for (const int side : {4000, 65535}) {
    PtyRun run({"Quotes:Off", "--frames=5", "--fps=0"}, side, side == 4000 ? 2000 : side);
    ASSERT_TRUE(run.Started());
    const auto start = std::chrono::steady_clock::now();
    while (!run.Ended() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) run.Read(1 << 16, 10);
    ASSERT_TRUE(run.Ended()) << side << ": still running after 60 s";
    for (int i = 0; i < 50; ++i) run.Read(1 << 16, 10);
    EXPECT_TRUE(WIFEXITED(run.Status()) && WEXITSTATUS(run.Status()) == 0) << side;
    EXPECT_LT(run.PeakKilobytes(), 400 * 1024) << side;  // well below what cells for the whole size would take
    EXPECT_NE(run.Out().find("Chromaspindle v5"), std::string::npos) << side;
  }
}

}  // namespace
}  // namespace chroma
