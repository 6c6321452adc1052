// The window end to end: the real program in a window on a virtual X server (Xvfb), looked
// at through screenshots (ImageMagick's import), typed into with xdotool and closed the way a
// window manager closes it (WM_DELETE_WINDOW). Skipped when those tools are not installed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <dlfcn.h>
#define CHROMA_HAVE_XLIB 1
#endif

#include "render/program_icon.h"
#include "support/banner.h"
#include "support/files.h"
#include "support/png_reading.h"
#include "support/run_program.h"
#include "support/required_tool.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using chroma::testing::ReadFile;
using chroma::testing::StartedProgram;

bool Executable(const char* path) { return access(path, X_OK) == 0; }

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool Lit(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return rgb[at] > 16 || rgb[at + 1] > 16 || rgb[at + 2] > 16;
  }
};

struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// A binary PPM (P6, maximum 255) as ImageMagick writes it.
std::optional<Picture> ReadPpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  in >> magic;
  if (magic != "P6") return std::nullopt;
  int values[3];
  for (int& v : values) {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    in >> v;
  }
  in.get();
  Picture p;
  p.width = values[0];
  p.height = values[1];
  if (values[2] != 255 || p.width <= 0 || p.height <= 0) return std::nullopt;
  p.rgb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  if (in.gcount() != static_cast<std::streamsize>(p.rgb.size())) return std::nullopt;
  return p;
}

// Starts Xvfb with one screen of `screen` (WxHxD) on a free display; its pid goes to `server`.
// Returns the display (":N"), empty when it could not start. -noreset: the server keeps its
// state when its last client goes, so a run never meets a server in the middle of a reset.
std::string StartXvfb(const char* screen, pid_t& server) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  server = fork();
  if (server == 0) {
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    const std::string fd = std::to_string(fds[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

// A virtual X server for the whole suite.
class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Executable("/usr/bin/Xvfb") || !Executable("/usr/bin/xdotool") || !Executable("/usr/bin/import")) return;
    display_ = StartXvfb("1280x1024x24", server_);
  }

  static void TearDownTestSuite() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
      server_ = -1;
    }
    display_.clear();
  }

  void SetUp() override {
    if (display_.empty()) CHROMA_MISSING_TOOL("Xvfb, xdotool or ImageMagick's import is not installed");
  }

  void TearDown() override { program_.reset(); }

  std::string X(const std::string& command) const {
    // Bounded, so that a tool stuck on a busy X server fails the test instead of hanging it.
    return chroma::testing::ShellOutput("DISPLAY=" + display_ + " timeout 60 " + command);
  }

  // Starts the program in a window; standard output and error go to files.
  void Start(const std::vector<std::string>& arguments) {
    // In sanitizer builds: the GL driver that SDL loads and unloads for a window leaves
    // allocations LeakSanitizer cannot even name. Every other run checks our own leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    program_ = std::make_unique<StartedProgram>(
        arguments, std::vector<std::string>{"DISPLAY=" + display_, "WAYLAND_DISPLAY",
                                            "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0"});
  }

  // The program's window, once it is mapped; empty after `timeout`.
  // (Generous: on a loaded machine a sanitizer build takes a while to open its window.)
  std::string FindWindow(Clock::duration timeout = 30s) const {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      std::string id = X("xdotool search --onlyvisible --name '^Chromaspindle$' 2>/dev/null");
      if (const auto end = id.find('\n'); end != std::string::npos) id.resize(end);
      if (!id.empty()) return id;
      std::this_thread::sleep_for(100ms);
    }
    return {};
  }

  std::optional<Picture> Screenshot(const std::string& window) const {
    const std::string path = program_->Dir() / "shot.ppm";
    X("import -window " + window + " -depth 8 ppm:" + path + " 2>/dev/null");
    return ReadPpm(ReadFile(path));
  }

  // Waits for the program to end; its exit status, or nullopt when it is still running.
  std::optional<int> WaitForExit(Clock::duration timeout) {
    const auto status = program_->WaitForExit(timeout);
    if (program_->EndingSignal() != 0) std::fprintf(stderr, "the program was ended by signal %d\n", program_->EndingSignal());
    return status;
  }

  std::string StandardOutput() const { return program_->Out(); }
  std::string StandardError() const { return program_->Err(); }

  // Looks at the show for a moment, types O into the window and waits up to 15 s for the
  // settings screen.
  struct SettingsOpening {
    bool screenshots = false;   // every screenshot could be taken
    bool shown_before = false;  // the show already looked like the settings screen
    bool shown = false;         // the settings screen came
  };
  SettingsOpening TypeOAndWaitForSettings(const std::string& window) const;

  static std::string display_;
  static pid_t server_;
  std::unique_ptr<StartedProgram> program_;
};

std::string WindowTest::display_;
pid_t WindowTest::server_ = -1;

// The smallest box holding every pixel that was lit in any of the pictures (so dark places of
// one moment of the palette still count as picture).
Box LitBox(const std::vector<Picture>& pictures) {
  Box box{1 << 30, 1 << 30, -1, -1};
  for (const Picture& p : pictures) {
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if (!p.Lit(x, y)) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
  }
  return box;
}

// Whether the box has 4:3 proportions, within a pixel or two of rounding.
void ExpectFourToThree(const Box& box) {
  ASSERT_GT(box.Width(), 0);
  EXPECT_NEAR(static_cast<double>(box.Width()) / box.Height(), 4.0 / 3.0, 0.02)
      << box.Width() << "x" << box.Height() << " at " << box.left << "," << box.top;
}

// A text screen as the PC's text mode draws it: mostly black background, and in the first
// two text rows (the frame lines "╔═…═╗" and "╚═…═╝" around the title) a pixel row lit
// across three quarters of the picture's width or more. (A 320x240 window shows only some
// of the font's rows: there the line above the title is shown, the one below it is not.)
bool LooksLikeSettingsScreen(const Picture& p, const Box& picture) {
  std::size_t lit = 0;
  for (int y = picture.top; y <= picture.bottom; ++y) {
    for (int x = picture.left; x <= picture.right; ++x) lit += p.Lit(x, y) ? 1 : 0;
  }
  const double area = static_cast<double>(picture.Width()) * picture.Height();
  if (static_cast<double>(lit) > 0.4 * area) return false;
  const int row_top = picture.top;
  const int row_bottom = picture.top + 2 * picture.Height() / 25;
  for (int y = row_top; y < row_bottom; ++y) {
    int lit_in_row = 0;
    for (int x = picture.left; x <= picture.right; ++x) lit_in_row += p.Lit(x, y) ? 1 : 0;
    if (lit_in_row >= picture.Width() * 3 / 4) return true;
  }
  return false;
}

WindowTest::SettingsOpening WindowTest::TypeOAndWaitForSettings(const std::string& window) const {
  SettingsOpening opening;
  std::vector<Picture> shots;
  for (int i = 0; i < 3; ++i) {
    auto shot = Screenshot(window);
    if (!shot) return opening;
    shots.push_back(std::move(*shot));
    std::this_thread::sleep_for(100ms);
  }
  const Box picture = LitBox(shots);
  opening.shown_before = LooksLikeSettingsScreen(shots.back(), picture);

  X("xdotool windowfocus " + window);
  std::this_thread::sleep_for(200ms);
  X("xdotool type --delay 50 O");
  // A texture renders slowly in a sanitizer build, and the key is read after it.
  for (auto deadline = Clock::now() + 15s; !opening.shown && Clock::now() < deadline;) {
    std::this_thread::sleep_for(100ms);
    const auto shot = Screenshot(window);
    if (!shot) return opening;
    opening.shown = LooksLikeSettingsScreen(*shot, picture);
  }
  opening.screenshots = true;
  return opening;
}

#ifdef CHROMA_HAVE_XLIB
// Asks the window to close as a window manager does when its close button is clicked:
// a WM_DELETE_WINDOW client message. Xlib is loaded at run time, so nothing links against it.
bool SendDeleteWindow(const std::string& display, const std::string& window) {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW);
  if (xlib == nullptr) return false;
  auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
  auto intern_atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(xlib, "XInternAtom"));
  auto send_event = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(xlib, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XFlush"));
  auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XCloseDisplay"));
  bool sent = false;
  if (open_display && intern_atom && send_event && flush && close_display) {
    if (Display* x = open_display(display.c_str())) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = static_cast<Window>(std::stoul(window));
      event.xclient.message_type = intern_atom(x, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(intern_atom(x, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      sent = send_event(x, event.xclient.window, False, NoEventMask, &event) != 0;
      flush(x);
      close_display(x);
    }
  }
  dlclose(xlib);
  return sent;
}
#endif

TEST_F(WindowTest, ShowsTheKaleidoscopeAt4To3LetterboxedWhenResized) {
  Start({"--display=window", "--scale=2", "Mirror:1", "Res:High", "Quotes:Off"});
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << StandardError();
  std::this_thread::sleep_for(500ms);  // let the texture render and the show begin

  std::vector<Picture> shots;
  for (int i = 0; i < 5; ++i) {
    auto shot = Screenshot(window);
    ASSERT_TRUE(shot.has_value());
    shots.push_back(std::move(*shot));
    std::this_thread::sleep_for(150ms);
  }
  EXPECT_EQ(shots[0].width, 640);
  EXPECT_EQ(shots[0].height, 480);
  const Box box = LitBox(shots);
  ExpectFourToThree(box);
  EXPECT_GE(box.Width(), shots[0].width - 2);

  // Wider than 4:3: black bars left and right, the picture centred at full height.
  X("xdotool windowsize " + window + " 900 450");
  std::this_thread::sleep_for(400ms);
  shots.clear();
  for (int i = 0; i < 5; ++i) {
    auto shot = Screenshot(window);
    ASSERT_TRUE(shot.has_value());
    shots.push_back(std::move(*shot));
    std::this_thread::sleep_for(150ms);
  }
  ASSERT_EQ(shots[0].width, 900);
  const Box wide = LitBox(shots);
  ExpectFourToThree(wide);
  EXPECT_GE(wide.Height(), 448);
  EXPECT_NEAR(wide.left, (900 - wide.Width()) / 2, 2);

  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(5s), 0);
}

// How many pixels of the screenshot differ from the recorded frame's colours; stops counting
// past `enough`. A frame of another size differs everywhere.
long long Mismatches(const Picture& shot, const chroma::testing::PngImage& frame, long long enough) {
  if (static_cast<int>(frame.width) != shot.width || static_cast<int>(frame.height) != shot.height) {
    return static_cast<long long>(shot.width) * shot.height;
  }
  long long differ = 0;
  for (std::size_t i = 0; i < frame.indexes.size() && differ <= enough; ++i) {
    const chroma::Rgb c = frame.palette.at(frame.indexes[i]);
    differ += shot.rgb[i * 3] != c.r || shot.rgb[i * 3 + 1] != c.g || shot.rgb[i * 3 + 2] != c.b;
  }
  return differ;
}

// The window at 4:3 shows, pixel for pixel, what a recording of the same size holds: the same
// rows repeated (0, 5, 10, ... at scale 1) and the same colours. The palette moves every frame,
// so each screenshot is compared with every frame the run recorded and the nearest is taken.
TEST_F(WindowTest, ShowsAt4To3ThePixelsOfItsOwnRecordingAtTheSameScale) {
  struct Case {
    int scale;
    bool settings;  // the settings screen (640x400 text picture) instead of the show
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{2, true}}) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + (c.settings ? ", settings screen" : ""));
    for (auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
      if (X("xdotool search --onlyvisible --name '^Chromaspindle$' 2>/dev/null").empty()) break;
      std::this_thread::sleep_for(50ms);
    }
    const chroma::testing::TempDir frames;
    const std::string scale = std::to_string(c.scale);
    // With the text screens recorded the recording doubles everything: 640x480 at scale 1.
    std::vector<std::string> arguments{"--display=window", "--scale=" + scale, "--seed=5", "Pattern:17", "Mirror:1",
                                       "Quotes:Off", "--record=" + frames.Path() + "/"};
    arguments.push_back(c.settings ? "--record-text" : "--record-scale=" + scale);
    if (c.settings) arguments.push_back("--record-scale=" + std::to_string(c.scale / 2));
    Start(arguments);
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << StandardError();
    std::this_thread::sleep_for(1s);  // the texture drawn, the show running
    if (c.settings) {
      ASSERT_TRUE(TypeOAndWaitForSettings(window).shown) << "no text screen appeared after O";
    }
    std::vector<Picture> shots;
    for (int i = 0; i < 3; ++i) {
      auto shot = Screenshot(window);
      ASSERT_TRUE(shot.has_value());
      ASSERT_EQ(shot->width, 320 * c.scale);
      ASSERT_EQ(shot->height, 240 * c.scale);
      shots.push_back(std::move(*shot));
      std::this_thread::sleep_for(100ms);
    }
    program_->Signal(SIGTERM);
    ASSERT_EQ(WaitForExit(10s), 0) << StandardError();

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(frames.Path())) names.push_back(entry.path());
    ASSERT_FALSE(names.empty());
    std::vector<long long> best(shots.size(), 1LL << 40);
    for (const std::string& name : names) {
      const chroma::testing::PngImage frame = chroma::testing::ReadPng(name);
      ASSERT_TRUE(frame.ok) << name;
      for (std::size_t i = 0; i < shots.size(); ++i) best[i] = std::min(best[i], Mismatches(shots[i], frame, best[i]));
    }
    for (std::size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(best[i], 0) << "screenshot " << i << ": the nearest of the " << names.size()
                            << " recorded frames differs in " << best[i] << " pixels";
    }
  }
}

TEST_F(WindowTest, TypedOOpensTheSettingsScreenAndClosingTheWindowEndsWithTheBanner) {
  Start({"--display=window", "--scale=2", "Mirror:1", "Quotes:On"});
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << StandardError();
  std::this_thread::sleep_for(500ms);
  const SettingsOpening opening = TypeOAndWaitForSettings(window);
  ASSERT_TRUE(opening.screenshots);
  ASSERT_FALSE(opening.shown_before);
  EXPECT_TRUE(opening.shown) << "no text screen appeared after O";
  EXPECT_EQ(StandardOutput(), "") << "the banner must wait until the window has closed";

#ifdef CHROMA_HAVE_XLIB
  ASSERT_TRUE(SendDeleteWindow(display_, window));
#else
  CHROMA_MISSING_TOOL("no Xlib header to send WM_DELETE_WINDOW with");
#endif
  EXPECT_EQ(WaitForExit(3s), 0) << StandardError();
  // Quotes:On leaves a quotation after the banner.
  EXPECT_TRUE(chroma::testing::BannerAndOneQuotation(StandardOutput()));
}

TEST_F(WindowTest, SigtermDuringTheLongestDelayEndsWithTheBannerWithinOneSecond) {
  Start({"--display=window", "--scale=1", "Delay:255", "Quotes:Off"});
  ASSERT_FALSE(FindWindow().empty()) << StandardError();
  std::this_thread::sleep_for(1s);  // well into the show, waiting 255 ms before each column
  const auto sent = Clock::now();
  program_->Signal(SIGTERM);
  const auto status = WaitForExit(1s);
  ASSERT_TRUE(status.has_value()) << "still running one second after SIGTERM";
  EXPECT_LT(Clock::now() - sent, 1s);
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(StandardOutput(), chroma::testing::kBanner);
}

// Quit requests end a Timer:0 run at once (every show's timer has run out when it tests for a
// key, so the quit must not wait for a key read), in the show and in a text screen.
TEST_F(WindowTest, QuitRequestsEndTimerZeroRunsWithTheBanner) {
  struct Case {
    const char* extra;   // more arguments
    bool settings;       // open the settings screen first
    int signal;          // 0: the window is closed
  };
  const Case cases[] = {
      {"Timer:0", false, SIGTERM}, {"Timer:0", false, SIGINT}, {"Timer:0", false, SIGHUP},
      {"Delay:255", false, 0},     {"Timer:0", true, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extra) + (c.settings ? ", settings screen" : "") + ", signal " + std::to_string(c.signal));
    // The window of the case before has gone, so the search below finds this run's.
    for (auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
      if (X("xdotool search --onlyvisible --name '^Chromaspindle$' 2>/dev/null").empty()) break;
      std::this_thread::sleep_for(50ms);
    }
    Start({"--display=window", "--scale=1", "Timer:0", c.extra, "Quotes:Off"});
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << StandardError();
    std::this_thread::sleep_for(500ms);
    if (c.settings) {
      const SettingsOpening opening = TypeOAndWaitForSettings(window);
      ASSERT_TRUE(opening.screenshots && opening.shown) << "no text screen appeared after O";
    }
    if (c.signal == 0) {
#ifdef CHROMA_HAVE_XLIB
      ASSERT_TRUE(SendDeleteWindow(display_, window));
#else
      program_->Signal(SIGTERM);
#endif
    } else {
      program_->Signal(c.signal);
    }
    const auto status = WaitForExit(3s);
    ASSERT_TRUE(status.has_value()) << "still running after the quit request";
    EXPECT_EQ(*status, 0) << StandardError();
    EXPECT_EQ(StandardOutput(), chroma::testing::kBanner);
  }
}

// LPS:1 strobes in a window too, at the display's own pace; with --calm the frames the window
// showed, measured with the times they were shown at (the --stats line), stay within three
// flashes in every second.
TEST_F(WindowTest, CalmKeepsTheFlashesOfALiveWindowWithinTheLimits) {
  for (const bool calm : {false, true}) {
    SCOPED_TRACE(calm ? "--calm" : "without --calm");
    for (auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
      if (X("xdotool search --onlyvisible --name '^Chromaspindle$' 2>/dev/null").empty()) break;
      std::this_thread::sleep_for(50ms);
    }
    std::vector<std::string> arguments = {"--display=window", "--scale=1", "--duration=4", "--stats", "--seed=1",
                                          "LPS:1", "Quotes:Off"};
    if (calm) arguments.push_back("--calm");
    Start(arguments);
    const auto status = WaitForExit(60s);
    ASSERT_TRUE(status.has_value()) << "still running long after its duration";
    EXPECT_EQ(*status, 0) << StandardError();
    const std::string err = StandardError();
    double general = -1, red = -1, frames = 0;
    const std::size_t shown = err.find("frames shown: ");
    const std::size_t line = err.find("flashes in one second at most: ");
    ASSERT_NE(shown, std::string::npos) << err;
    ASSERT_NE(line, std::string::npos) << err;
    ASSERT_EQ(std::sscanf(err.c_str() + shown, "frames shown: %lf", &frames), 1) << err;
    ASSERT_EQ(std::sscanf(err.c_str() + line, "flashes in one second at most: %lf general, %lf red", &general, &red), 2)
        << err;
    EXPECT_GT(frames, 60) << err;
    if (calm) {
      EXPECT_LE(general, 3) << err;
      EXPECT_LE(red, 3) << err;
    } else {
      EXPECT_GT(std::max(general, red), 3) << err;
    }
  }
}

// --saver in the program's own window: after half a second of grace a key, a click or a
// pointer moved 100 pixels ends the run with status 0 (and, standard output being a file,
// no banner); a pointer trembling by a pixel does not.
struct WindowSaverCase {
  const char* name;
  std::vector<std::string> input;  // xdotool commands, in order
  bool ends;
};

void PrintTo(const WindowSaverCase& c, std::ostream* os) { *os << c.name; }

class WindowSaverTest : public WindowTest, public ::testing::WithParamInterface<WindowSaverCase> {};

TEST_P(WindowSaverTest, EndsOnInputButNotOnJitter) {
  const WindowSaverCase& c = GetParam();
  Start({"--display=window", "--saver", "--scale=1", "Quotes:On"});
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << StandardError();
  X("xdotool windowfocus " + window + " mousemove --window " + window + " 100 100");
  std::this_thread::sleep_for(1s);  // past the grace for the input that started the show
  ASSERT_FALSE(WaitForExit(0s).has_value()) << "the pointer placed before the grace ended the run";
  for (const std::string& command : c.input) {
    X("xdotool " + command);
    std::this_thread::sleep_for(50ms);
  }
  if (c.ends) {
    EXPECT_EQ(WaitForExit(3s), 0) << StandardError();
  } else {
    EXPECT_FALSE(WaitForExit(1500ms).has_value()) << "the jitter ended the run";
    program_->Signal(SIGTERM);
    EXPECT_EQ(WaitForExit(3s), 0) << StandardError();
  }
  EXPECT_EQ(StandardOutput(), "") << "a screen saver writes no banner into a file";
  EXPECT_EQ(StandardError(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Input, WindowSaverTest,
    ::testing::Values(WindowSaverCase{"Key", {"key a"}, true}, WindowSaverCase{"Click", {"click 1"}, true},
                      WindowSaverCase{"Move100Pixels", {"mousemove_relative 100 0"}, true},
                      // Twelve pixels of movement in all, and never more than one from the start.
                      WindowSaverCase{"OnePixelJitter",
                                      {"mousemove_relative 1 0", "mousemove_relative -- -1 0", "mousemove_relative 0 1",
                                       "mousemove_relative -- 0 -1", "mousemove_relative 1 0", "mousemove_relative -- -1 0",
                                       "mousemove_relative 0 1", "mousemove_relative -- 0 -1", "mousemove_relative 1 0",
                                       "mousemove_relative -- -1 0", "mousemove_relative 0 1", "mousemove_relative -- 0 -1"},
                                      false}),
    [](const ::testing::TestParamInfo<WindowSaverCase>& info) { return std::string(info.param.name); });

// A DISPLAY that leads nowhere, or none at all: never a show in SDL's invisible offscreen or
// dummy driver. --display=window fails with a clear message, --display=auto without a
// terminal gives the one-line error of no display (with a terminal it takes the terminal,
// see terminal_display_test).
TEST(WindowDisplayChoice, NoReachableDisplayIsNeverAnInvisibleShow) {
  const char* saved = std::getenv("DISPLAY");
  const std::string saved_display = saved != nullptr ? saved : "";
  unsetenv("WAYLAND_DISPLAY");
  for (const char* display : {":99999", ""}) {
    SCOPED_TRACE(std::string("DISPLAY=") + display);
    setenv("DISPLAY", display, 1);
    const auto window = chroma::testing::RunProgram({"--display=window", "--frames=5", "Quotes:Off"});
    EXPECT_EQ(window.exit_status, 1);
    EXPECT_NE(window.err.find("window"), std::string::npos) << window.err;
    EXPECT_EQ(window.out, "");
    const auto automatic = chroma::testing::RunProgram({"--frames=5", "Quotes:Off"});
    EXPECT_EQ(automatic.exit_status, 1);
    EXPECT_NE(automatic.err.find("no display"), std::string::npos) << automatic.err;
    EXPECT_EQ(automatic.out, "");
  }
  if (saved != nullptr) {
    setenv("DISPLAY", saved_display.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

// A display that cannot be reached, without a Wayland session to try (XDG_RUNTIME_DIR empty
// or unset, as over ssh or in a container): the display libraries SDL tries complain on
// standard error, but the run shows only the program's own line, and exit status 1.
TEST(WindowDisplayChoice, AnUnreachableDisplayGivesOnlyTheProgramsOwnLine) {
  const std::string no_window =
      "chromaspindle: cannot open a window: no display can be reached (SDL offers only its 'offscreen' video driver); "
      "check DISPLAY\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--display=window"}, no_window},
      // Standard input and output are no terminal: nowhere left to show.
      {{"--display=auto"}, "chromaspindle: no display: no desktop session and no terminal; use --display=none "
                           "--record=DIR/\n"},
      {{"--root"}, "chromaspindle: cannot open a window: x11 not available\n"},
  };
  for (const char* runtime_dir : {"XDG_RUNTIME_DIR=", "XDG_RUNTIME_DIR"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(runtime_dir) + " " + c.arguments.front());
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.end(), {"--frames=5", "Quotes:Off"});
      // In sanitizer builds: SDL's D-Bus connection leaves an allocation behind (as for the
      // window, see WindowTest::Start); the message is what is looked at here.
      const char* asan = std::getenv("ASAN_OPTIONS");
      StartedProgram program(arguments, {"DISPLAY=:99999", "WAYLAND_DISPLAY", runtime_dir, "SDL_VIDEODRIVER",
                                         "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0"});
      const auto status = program.WaitForExit(60s);
      ASSERT_TRUE(status.has_value()) << "still running";
      EXPECT_EQ(*status, 1);
      EXPECT_EQ(program.Err(), c.message);
      EXPECT_EQ(program.Out(), "");
    }
  }
}

// Whether the process has a handler for SIGTERM (the SigCgt mask of /proc/PID/status).
bool CatchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGTERM - 1) & 1) != 0;
    }
  }
  return false;
}

// The window manager gets the program's icon (_NET_WM_ICON: width, height, then ARGB
// pixels), the same picture that is installed for the desktop.
TEST_F(WindowTest, TheWindowCarriesTheProgramIcon) {
  if (!Executable("/usr/bin/xprop")) CHROMA_MISSING_TOOL("xprop (x11-utils) is not installed");
  Start({"--display=window", "--scale=1", "Quotes:Off"});
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << StandardError();
  std::istringstream in(X("xprop -id " + window + " -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON"));
  std::string name;
  std::getline(in, name, '=');
  EXPECT_EQ(name, "_NET_WM_ICON");
  std::vector<unsigned long> values;
  for (std::string value; std::getline(in, value, ',');) values.push_back(std::stoul(value));
  ASSERT_GE(values.size(), 2u);
  ASSERT_EQ(values[0], 64u);
  ASSERT_EQ(values[1], 64u);
  ASSERT_EQ(values.size(), 2u + 64 * 64);
  std::this_thread::sleep_for(500ms);  // into the show, where SIGTERM is the normal end
  const std::vector<std::uint8_t> rgba = chroma::DrawProgramIcon(64);
  int mismatches = 0;
  for (std::size_t i = 0; i < 64 * 64; ++i) {
    const unsigned long argb = (static_cast<unsigned long>(rgba[i * 4 + 3]) << 24) | (rgba[i * 4] << 16) |
                               (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
    mismatches += values[2 + i] != argb;
  }
  EXPECT_EQ(mismatches, 0);
  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForExit(5s), 0);
}

// An X server that dies under a window run: one line saying so, the recording kept, exit
// status 1, and no hang (Xlib's own handler would exit inside Xlib, and the exit handlers
// then tore SDL down on the dead connection).
TEST(WindowServerLoss, DyingXServerEndsTheRunWithAMessageAndKeepsTheRecording) {
  if (!Executable("/usr/bin/Xvfb")) CHROMA_MISSING_TOOL("Xvfb is not installed");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t server = -1;
    const std::string display = StartXvfb("800x600x24", server);
    ASSERT_FALSE(display.empty());
    const chroma::testing::TempDir dir;
    const std::string recording = dir / "show.gif";
    const char* asan = std::getenv("ASAN_OPTIONS");
    StartedProgram program({"--display=window", "--scale=1", "Quotes:Off", "--record=" + recording},
                           {"DISPLAY=" + display, "WAYLAND_DISPLAY",
                            "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0"});
    // Until frames are being recorded (the hidden temporary file grows).
    const auto recorded = [&] {
      const std::string listing = chroma::testing::ShellOutput("ls -a " + dir.Path());
      const std::size_t at = listing.find(".show.gif.");
      if (at == std::string::npos) return false;
      const std::string file = listing.substr(at, listing.find('\n', at) - at);
      struct stat st {};
      return stat((dir / file).c_str(), &st) == 0 && st.st_size > 20000;
    };
    ASSERT_TRUE(chroma::testing::WaitFor(recorded, 30)) << program.Err();
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    const auto status = program.WaitForExit(20s);
    ASSERT_TRUE(status.has_value()) << "still running 20 s after the X server died";
    EXPECT_EQ(program.EndingSignal(), 0);
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(program.Err(), "chromaspindle: lost the connection to the X server\n");
    EXPECT_EQ(program.Out(), "");
    // The recording is there as a whole GIF; no temporary file is left.
    const std::string gif = ReadFile(recording);
    ASSERT_GT(gif.size(), 20000u);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    EXPECT_EQ(gif.back(), ';');
    EXPECT_EQ(chroma::testing::ShellOutput("ls -a " + dir.Path() + " | grep -c '^\\.show'"), "0\n");
  }
}

// The same signal path without a window: the run ends through its normal exit.
TEST(QuitSignalTest, SigtermDuringTheLongestDelayEndsHeadlessRunsWithTheBanner) {
  StartedProgram program({"--display=none", "Delay:255", "Quotes:Off"});
  // Once the program has its handler (loading its libraries may take a while on a busy
  // machine), half a second into the show.
  for (const auto start = Clock::now(); !CatchesSigterm(program.Pid()) && Clock::now() - start < 20s;) {
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(500ms);
  program.Signal(SIGTERM);
  const auto status = program.WaitForExit(1s);
  EXPECT_TRUE(status.has_value()) << "still running one second after SIGTERM";
  EXPECT_EQ(status.value_or(-1), 0);
  EXPECT_EQ(program.Out(), chroma::testing::kBanner);
}

}  // namespace
