// The pattern show: the texture it renders, when its frames stop (timer and keys on the
// virtual clock), the next pattern, and whole runs of the program.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "headless/headless_platform.h"
#include "patterns/pattern_color.h"
#include "patterns/trig_tables.h"
#include "platform/key_script.h"
#include "platform/quit_request.h"
#include "render/mirror_layouts.h"
#include "render/render_texture.h"
#include "render/show.h"
#include "render/window_motion.h"
#include "screens/pattern_screen.h"
#include "screens/settings_screen.h"
#include "shell/driver.h"
#include "state/program_state.h"
#include "state/random.h"
#include "state/settings.h"
#include "support/files.h"
#include "support/png_reading.h"
#include "support/run_program.h"
#include "support/space_probe_platform.h"
#include "video/screen_buffer.h"

namespace chroma {
namespace {

// Shows run on a headless platform whose clock advances with the frames and whose keys come from a
// script, so the number of frames before a show ends can be checked exactly. Start installs the
// platform and has to come before Show, which renders the texture and shows frames until the timer
// or a key ends it. Settings, PatternEnabled, LastKey and the two off-screen buffers are globals,
// reset around each fixture test. The Space cases run in child processes, and the whole runs start
// the program itself and examine the PNG files it records.
class ShowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }
  void SetUp() override {
    // The tests change these globals freely, so each one starts from the defaults with pattern 5
    // chosen, all patterns switched on and no last key.
    BuildFoldTable();
    Settings = SettingsRecord{};
    Settings.Pattern = 5;
    PatternEnabled.fill(1);
    LastKey = '\0';
  }
  // RenderTexture leaves both buffers in place for the tests to read, so they are released here.
  void TearDown() override {
    FreeWorkScreen();
    FreeSourceScreen();
  }
  // A headless platform starting at the time of day hh:mm:ss with the given key script.
  HeadlessPlatform& Start(int hh, int mm, int ss, const std::string& keys = "") {
    Options options;
    // Seconds since midnight: 0:12:59 becomes 779.
    options.start_time = hh * 3600 + mm * 60 + ss;
    std::string error;
    auto script = ParseKeyScript(keys, error);
    // The script is dereferenced without a check, so `keys` must be valid script text.
    auto platform = std::make_unique<HeadlessPlatform>(options, *script, nullptr);
    // Taken before the move: ownership passes to InstallPlatform but the object stays where it is,
    // and the test reads its frame count through this reference.
    HeadlessPlatform& result = *platform;
    InstallPlatform(std::move(platform));
    return result;
  }
  static void Show() {
    // A test may show more than once; this keeps the buffers of an earlier show out of the next.
    FreeWorkScreen();
    FreeSourceScreen();
    ShowPattern();
  }
};

// [texture] ---------------------------------------------------------------------------------

TEST_F(ShowTest, TextureIsThePatternWithOneDrawPerPixelAtStatic0) {
  Start(10, 0, 0);
  Settings.Static = 0;
  Settings.Mirror = 4;
  Randomize(3);
  // A cleared screen lets the check of row 2 below tell an untouched row from a drawn one.
  ClearScreen(VgaScreen, 0);
  RenderTexture();
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 200; ++y)
      ASSERT_EQ(GetPixel(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), *SourceScreen),
                PatternColorOf(Settings.Pattern, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y))) << x << "," << y;
  EXPECT_EQ(WorkScreen->pixels, SourceScreen->pixels) << "Mirror 4 starts from the texture";
  // The first number after rendering must be the 64001st of seed 3, which proves 320 x 200 draws
  // were made even though Static 0 adds no noise.
  const double next = Random();
  Randomize(3);
  for (int k = 0; k < 64000; ++k) Random();
  EXPECT_EQ(Random(), next);
  // The progress line: index x mod 256 in the top two rows, the rest untouched.
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(GetPixel(static_cast<std::uint16_t>(x), 0, VgaScreen), x % 256);
    EXPECT_EQ(GetPixel(static_cast<std::uint16_t>(x), 1, VgaScreen), x % 256);
    EXPECT_EQ(GetPixel(static_cast<std::uint16_t>(x), 2, VgaScreen), 0);
  }
  // 300 - 256 = 44, the wrap of the progress colour written out once as a plain number.
  EXPECT_EQ(GetPixel(300, 0, VgaScreen), 44);
}

TEST_F(ShowTest, StaticNoiseIsDrawnColumnByColumnAndWraps) {
  Start(10, 0, 0);
  Settings.Static = 255;
  Settings.Mirror = 1;
  Randomize(8);
  RenderTexture();
  // The same seed again replays the noise. The draws match only in the order of the renderer, x
  // outside and y inside.
  Randomize(8);
  int wrapped = 0;
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 200; ++y) {
      const int sum = PatternColorOf(Settings.Pattern, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) + RandomBelow(255);
      // Counts sums that overflow a byte, such as 300 stored as 44, so that the check below can
      // prove the wrap was really exercised.
      wrapped += sum >= 256;
      ASSERT_EQ(GetPixel(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), *SourceScreen), sum % 256);
    }
  EXPECT_GT(wrapped, 0);
  // With Mirror 1 the work screen is still all 0 after rendering, unlike Mirror 4, where it starts
  // as a copy of the texture.
  EXPECT_TRUE(std::all_of(WorkScreen->pixels.begin(), WorkScreen->pixels.end(), [](auto p) { return p == 0; }));
}

// [timer and keys] ----------------------------------------------------------------------------

TEST_F(ShowTest, TimerEndsTheShowInTheTargetMinuteWithoutReadingAKey) {
  struct Case {
    int mm, ss, timer;
    std::uint64_t frames;  // a frame lasts 1/70 s at Delay 0
    int start_minute;
  };
  // From 12:59 with Timer 1 the target is minute 13, one second or 70 frames away; with Timer 2 it
  // is minute 14, 61 seconds away. A start in minute 59 is stored as -1, so that -1 + 1 gives
  // minute 0. Timer 0 has its target already and ends after one frame.
  for (const Case& k : {Case{12, 59, 1, 70, 12}, Case{59, 59, 1, 70, -1}, Case{12, 30, 0, 1, 12}, Case{12, 59, 2, 70 * 61, 12}}) {
    HeadlessPlatform& platform = Start(0, k.mm, k.ss);
    Settings.Timer = static_cast<std::uint8_t>(k.timer);
    // A marker: the script is empty, so LastKey changes only if the show writes it without having
    // a key.
    LastKey = 'k';
    Show();
    EXPECT_EQ(platform.FramesShown(), k.frames) << k.mm << ":" << k.ss << " Timer " << k.timer;
    EXPECT_EQ(StartMinute, k.start_minute);
    EXPECT_EQ(LastKey, 'k');
  }
}

TEST_F(ShowTest, OnlyAKeyEndsAShowWhoseTargetMinuteNeverComes) {
  struct Case {
    int mm, timer;
  };
  // The targets are -1 + 0 = -1, 58 + 2 = 60 and 10 + 61 = 71, none of them a minute the clock can
  // show.
  for (const Case& k : {Case{59, 0}, Case{58, 2}, Case{10, 61}}) {
    // 5000 frames take over a minute: the clock passes minute 0 (and 60 never comes).
    HeadlessPlatform& platform = Start(0, k.mm, 0, "{wait 4999}x");
    Settings.Timer = static_cast<std::uint8_t>(k.timer);
    Show();
    // Keys are tested once a frame: 4999 tests find nothing and the one after frame 5000 finds
    // "x".
    EXPECT_EQ(platform.FramesShown(), 5000u) << k.mm << " Timer " << k.timer;
    EXPECT_EQ(LastKey, 'x');
  }
}

TEST_F(ShowTest, KeyWaitingWhenTheTimerRunsOutIsReadByTheNextShow) {
  HeadlessPlatform& platform = Start(0, 20, 0, "x");
  Settings.Timer = 0;
  Show();
  // The timer is tested before the keyboard, so "x" is still waiting when this show ends.
  EXPECT_EQ(platform.FramesShown(), 1u);
  EXPECT_EQ(LastKey, '\0');
  EXPECT_TRUE(platform.KeyPressed());
  Settings.Timer = 5;
  Show();
  // The count runs on over both shows of one platform, so the second show took a single frame to
  // find the key.
  EXPECT_EQ(platform.FramesShown(), 2u);
  EXPECT_EQ(LastKey, 'x');
}

TEST_F(ShowTest, EndKeyEndsOneShowAndOpensTheSettingsAfterTheNextFirstFrame) {
  HeadlessPlatform& platform = Start(0, 20, 0, "{End}");
  Settings.Timer = 5;
  Show();
  EXPECT_EQ(platform.FramesShown(), 1u);
  // {End} is two keys, 0 and then "O". The first show ends on the 0 and leaves the "O" for the
  // next.
  EXPECT_EQ(LastKey, '\0');
  // Read only now, because the 0 that ended the first show does not keep the pattern as "O" does.
  const std::uint8_t pattern = Settings.Pattern;
  Show();
  EXPECT_EQ(platform.FramesShown(), 2u);
  EXPECT_EQ(LastKey, 'O');
  EXPECT_EQ(Settings.Pattern, pattern) << "O keeps a pattern that is switched on";
}

TEST_F(ShowTest, StartPositionIsDrawnAfterTheTextureExceptForMirror9) {
  Start(0, 20, 0);
  Settings.Timer = 0;
  Settings.Mirror = 6;
  Settings.Res = "Medium";
  Randomize(4);
  Show();
  const std::uint16_t x = WindowX, y = WindowY;
  Randomize(4);
  // Skips the draws made for the texture, so that the next two are those of the start position, x
  // first and then y.
  for (int k = 0; k < 64000; ++k) Random();
  int start_x = 2 + RandomBelow(293), start_y = 2 + RandomBelow(173);
  // Two passes per frame: the second moves the window on by one more pixel.
  EXPECT_LE(std::abs(x - start_x), 2);
  EXPECT_LE(std::abs(y - start_y), 2);
  Settings.Mirror = 9;
  // Far outside the range of start positions, so it survives only if Mirror 9 sets none.
  WindowX = 1234;
  Show();
  EXPECT_EQ(WindowX, 1234);
}

// [next pattern] ------------------------------------------------------------------------------

TEST_F(ShowTest, ChooseNextPatternKeepsASwitchedOnPatternForScreenKeys) {
  for (char key : {'O', 'o', 'P', 'p'}) {
    LastKey = key;
    Settings.Pattern = 30;
    Randomize(2);
    ChooseNextPattern();
    EXPECT_EQ(Settings.Pattern, 30);
    // The first number of seed 2 is still to come, so keeping the pattern used up no random
    // number.
    const double next = Random();
    Randomize(2);
    EXPECT_EQ(next, Random()) << "no draw";
  }
  // Switched off, or any other key: drawn among the patterns switched on.
  PatternEnabled.fill(0);
  // With a single pattern switched on, the random choice has one possible result. "O" is among the
  // keys because it does not hold on to pattern 30 once that is switched off.
  PatternEnabled[41] = 1;
  for (char key : {'O', ' ', 'x', '\0'}) {
    LastKey = key;
    Settings.Pattern = 30;
    ChooseNextPattern();
    EXPECT_EQ(Settings.Pattern, 41);
  }
  // Pattern 41 is now nonzero but not 1, which leaves 3 as the only candidate.
  PatternEnabled[41] = 2;  // only a flag of exactly 1 counts
  PatternEnabled[3] = 1;
  LastKey = 'x';
  ChooseNextPattern();
  EXPECT_EQ(Settings.Pattern, 3);
}

// [Space] -------------------------------------------------------------------------------------

// Space read by a show ends the run: it becomes a quit request there, above every back end,
// and a back end looking ahead sees it as ending the run while the show runs, never on the
// text screens, which Space only closes.
struct SpaceCase {
  // `what` labels a failure, `quits` says whether a quit request must follow, and
  // `space_ends_meanwhile` is the answer the platform must get about Space while `run` is active.
  const char* what;
  void (*run)();
  const char* keys;
  bool quits;
  bool space_ends_meanwhile;
  char last_key;
};

// Runs the case and exits 0 when all was as expected; what was seen goes to standard error.
// A quit request lasts for the rest of a process, so this runs in a child process of its own.
[[noreturn]] void RunSpaceCase(const SpaceCase& k) {
  std::string error;
  auto platform = std::make_unique<testing::SpaceProbePlatform>(*ParseKeyScript(k.keys, error));
  const testing::SpaceProbePlatform& probe = *platform;
  InstallPlatform(std::move(platform));
  k.run();
  // The answer has to be the same each time and given at least once; a mixture, or no question at
  // all, fails the case.
  const bool meanwhile = k.space_ends_meanwhile ? probe.space_ends > 0 && probe.space_keeps == 0
                                                : probe.space_ends == 0 && probe.space_keeps > 0;
  // Once the show or screen has returned, Space must no longer count as ending the run.
  const bool after = KeyEndsTheRun(' ');
  std::fprintf(stderr, "quit requested: %d, last key '%c', Space ending the run %d times and not %d times, after: %d\n",
               QuitRequested() ? 1 : 0, LastKey, probe.space_ends, probe.space_keeps, after ? 1 : 0);
  // _Exit does not flush streams or run destructors, so the report is pushed out first.
  std::fflush(stderr);
  std::_Exit(QuitRequested() == k.quits && LastKey == k.last_key && meanwhile && !after ? 0 : 1);
}

TEST_F(ShowTest, SpaceReadByAShowIsAQuitRequestAndSpaceOnAScreenIsNot) {
  // Five minutes is long enough that a key, not the timer, ends the shows.
  Settings.Timer = 5;
  // A show reading "x" makes no quit request, though Space would have ended the run during it. A
  // screen closed by Space leaves 'q' in LastKey instead of the Space.
  const SpaceCase cases[] = {
      {"a show reading Space", &ShowPattern, " ", true, true, ' '},
      {"a show reading x", &ShowPattern, "x", false, true, 'x'},
      {"the settings screen closed by Space", &SettingsScreen, " ", false, false, 'q'},
      {"the pattern screen closed by Space", &PatternScreen, " ", false, false, 'q'},
  };
  for (const SpaceCase& k : cases) {
    // The empty pattern accepts whatever the child prints; its exit code alone decides.
    EXPECT_EXIT(RunSpaceCase(k), ::testing::ExitedWithCode(0), "") << k.what;
  }
}

// [whole runs] -------------------------------------------------------------------------------

int CountFiles(const std::string& dir) {
  int count = 0;
  // The comparison adds 1 for a .png file and 0 for anything else.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) count += entry.path().extension() == ".png";
  return count;
}

TEST(WholeRun, RecordsFiftyFramesForEveryLayoutAndResolution) {
  for (int mirror = 1; mirror <= 9; ++mirror) {
    for (const char* res : {"High", "Medium", "Low"}) {
      // A new directory for each of the 27 runs, so that frames of one are not counted in another.
      const testing::TempDir temp;
      const std::string dir = temp.Path() + "/";
      const auto result = testing::RunProgram({"--display=none", "--seed=1", "Mirror:" + std::to_string(mirror),
                                               std::string("Res:") + res, "--frames=50", "--record=" + dir});
      EXPECT_EQ(result.exit_status, 0) << result.err;
      EXPECT_EQ(CountFiles(dir), 50) << "Mirror " << mirror << " " << res;
    }
  }
}

TEST(WholeRun, Mirror9FirstFrameIsThePatternTexture) {
  // This test has no fixture to build the tables, and PatternColorOf is called in this process as
  // well as in the program it starts.
  BuildTrigTables();
  for (int pattern : {0, 23, 47, 68}) {
    const testing::TempDir temp;
    const std::string dir = temp.Path() + "/";
    // Static:0 leaves out the noise and square pixels give a 320x200 image, so that each image
    // pixel can be compared with one pattern pixel.
    const auto result = testing::RunProgram({"--display=none", "--seed=1", "Mirror:9", "Static:0",
                                             "Pattern:" + std::to_string(pattern), "--frames=3", "--aspect=square",
                                             "--record=" + dir});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path().string());
    // A directory is listed in no fixed order; the frame numbers are padded with zeros, so sorting
    // by name puts the first frame in front.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    const testing::PngImage image = testing::ReadPng(files.front());
    // Stops here on another size, since the loop below indexes the image as 320 by 200.
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 200u);
    const auto& indexes = image.indexes;
    // Mismatches are counted, so a wrong pattern gives one failure instead of up to 64000.
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        wrong += indexes[static_cast<std::size_t>(y * 320 + x)] !=
                 PatternColorOf(static_cast<std::uint8_t>(pattern), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    EXPECT_EQ(wrong, 0) << "pattern " << pattern;
  }
}

}  // namespace
}  // namespace chroma
