// The headless back end: the virtual clock, the key script and frame recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "headless/headless_platform.h"
#include "platform/key_script.h"
#include "platform/quit_request.h"
#include "support/banner.h"
#include "support/files.h"
#include "support/png_reading.h"
#include "support/run_program.h"

namespace chroma {
namespace {

std::vector<ScriptStep> Keys(std::string_view text) {
  std::string error;
  auto steps = ParseKeyScript(text, error);
  EXPECT_TRUE(steps.has_value()) << error;
  return steps.value_or(std::vector<ScriptStep>{});
}

TEST(KeyScript, NamedKeysWaitsAndBraces) {
  const auto steps = Keys("a{End}{{{Esc}{Enter}{wait 3}{F12}{Down}");
  const std::vector<std::pair<ScriptStep::Kind, unsigned>> expected = {
      {ScriptStep::Kind::Key, 'a'},  {ScriptStep::Kind::Key, 0},  {ScriptStep::Kind::Key, 79},
      {ScriptStep::Kind::Key, '{'},  {ScriptStep::Kind::Key, 27}, {ScriptStep::Kind::Key, 13},
      {ScriptStep::Kind::Wait, 3},   {ScriptStep::Kind::Key, 0},  {ScriptStep::Kind::Key, 134},
      {ScriptStep::Kind::Key, 0},    {ScriptStep::Kind::Key, 80}};
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].kind, expected[i].first) << i;
    EXPECT_EQ(steps[i].value, expected[i].second) << i;
  }
  std::string error;
  EXPECT_FALSE(ParseKeyScript("{Nope}", error));
  EXPECT_FALSE(ParseKeyScript("{End", error));
  EXPECT_FALSE(ParseKeyScript("{wait x}", error));
  EXPECT_TRUE(ParseKeyScript("{wait 4294967295}", error));
  EXPECT_FALSE(ParseKeyScript("{wait 4294967296}", error));
  EXPECT_EQ(error, "bad {wait N} in --keys: N is a whole number 0..4294967295");
}

TEST(HeadlessPlatform, KeysWaitForTheirTurn) {
  HeadlessPlatform platform(Options{}, Keys("x{wait 2}y"), nullptr);
  ASSERT_TRUE(platform.KeyPressed());
  ASSERT_TRUE(platform.KeyPressed());  // testing does not consume
  EXPECT_EQ(platform.ReadKey(), 'x');
  EXPECT_FALSE(platform.KeyPressed());
  EXPECT_FALSE(platform.KeyPressed());
  EXPECT_TRUE(platform.KeyPressed());
  EXPECT_EQ(platform.ReadKey(), 'y');
  EXPECT_FALSE(platform.KeyPressed());  // silent once the script is done
  EXPECT_FALSE(platform.KeyPressed());
}

TEST(HeadlessPlatform, VirtualClock) {
  Options options;
  options.start_time = 12 * 3600 + 59 * 60 + 59;  // 12:59:59
  HeadlessPlatform platform(options, {}, nullptr);
  EXPECT_EQ(platform.CurrentMinute(), 59);
  platform.Wait(999);
  EXPECT_EQ(platform.CurrentMinute(), 59);
  platform.Wait(1);
  EXPECT_EQ(platform.CurrentMinute(), 0);
  // 70 frames are one second.
  const double before = platform.Seconds();
  for (int i = 0; i < 70; ++i) platform.PresentFrame();
  EXPECT_DOUBLE_EQ(platform.Seconds() - before, 1.0);
  // A retrace wait ends at the next refresh, also when called right at one.
  platform.WaitRetrace();
  EXPECT_DOUBLE_EQ(platform.Seconds() - before, 1.0 + 1.0 / 70);
  platform.Wait(1);
  platform.WaitRetrace();
  EXPECT_DOUBLE_EQ(platform.Seconds() - before, 1.0 + 2.0 / 70);
}

TEST(HeadlessRun, RecordsPalettePngFrames) {
  const testing::TempDir temp;
  const std::string dir = temp / "frames/";
  const auto result = testing::RunProgram({"--display=none", "--seed=7", "--frames=3", "--aspect=square", "--record=" + dir});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, testing::kBanner.size()), testing::kBanner);
  for (int i = 1; i <= 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", i);
    const testing::PngImage image = testing::ReadPng(dir + name);
    ASSERT_TRUE(image.ok) << name;
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_EQ(image.color_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(image.palette.size(), 256u);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "frame-000004.png"));
}

// The frames of a y4m recording.
int Y4mFrames(const std::string& path) {
  const std::string bytes = testing::ReadFile(path);
  int frames = 0;
  for (std::size_t at = bytes.find("FRAME\n"); at != std::string::npos; at = bytes.find("FRAME\n", at + 1)) ++frames;
  return frames;
}

// --frames=N ends the run after N frames even when every show's timer has run out at once
// (Timer:0): the quit request does not wait for a key to be read.
TEST(HeadlessRun, FrameLimitEndsTimerZeroRuns) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  for (const char* frames : {"1", "3"}) {
    const auto result = testing::RunProgram({"--display=none", "--seed=3", "--start-time=10:00:00", "Timer:0",
                                             std::string("--frames=") + frames, "--record=" + dir + "/run.y4m"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, testing::kBanner.size()), testing::kBanner);
    EXPECT_EQ(Y4mFrames(dir + "/run.y4m"), std::atoi(frames));
  }
}

// A key left waiting by a show whose timer ran out is read after the first frame of the next
// show, even when that show's timer has run out as well: Space with Timer:0 ends the run
// after one more show (two frames), not at the next minute.
TEST(HeadlessRun, WaitingSpaceWithTimerZeroEndsAfterOneMoreShow) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  const auto result = testing::RunProgram({"--display=none", "--seed=3", "--start-time=10:00:00", "Timer:0",
                                           "--keys= ", "--stats", "--record=" + dir + "/run.y4m"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(Y4mFrames(dir + "/run.y4m"), 2);
  EXPECT_NE(result.err.find("frames shown: 2 in"), std::string::npos) << result.err;
}

// --record-text records the pattern screen too (it waits between its colour steps instead of
// waiting for the retrace): a text frame whose first rows hold text and whose lower part,
// below the list, is empty.
TEST(HeadlessRun, RecordTextIncludesThePatternScreen) {
  const testing::TempDir temp;
  const std::string dir = temp / "frames/";
  const auto result = testing::RunProgram({"--display=none", "--seed=3", "--start-time=10:00:00", "--frames=2",
                                           "--keys=P{wait 3} ", "--record-text", "--record=" + dir});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  int pattern_screens = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const testing::PngImage image = testing::ReadPng(entry.path().string());
    ASSERT_TRUE(image.ok) << entry.path();
    const auto row = [&](unsigned y) { return image.indexes.begin() + static_cast<std::ptrdiff_t>(y * image.width); };
    const bool text_on_top = std::any_of(row(0), row(image.height / 25), [](std::uint8_t i) { return i != 0; });
    const bool empty_below = std::all_of(row(image.height * 17 / 25), row(image.height), [](std::uint8_t i) { return i == 0; });
    if (text_on_top && empty_below) ++pattern_screens;
  }
  EXPECT_GE(pattern_screens, 1);
}

// The number of frame-*.png files in a directory.
long CountFrames(const std::string& dir) {
  return std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
}

// A key script that runs out while a text screen waits for a key ends the run there (the
// screen gets Space), and --frames counts the refreshes of a text screen, so a run that
// stays on one ends too.
struct ScreenRunCase {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const ScreenRunCase& c, std::ostream* os) { *os << c.name; }

class HeadlessScreenRun : public ::testing::TestWithParam<ScreenRunCase> {};

TEST_P(HeadlessScreenRun, EndsWithTheBanner) {
  const ScreenRunCase& c = GetParam();
  std::vector<std::string> arguments = {"--display=none", "--seed=3", "Quotes:Off"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  testing::ProgramSetup setup;
  setup.time_limit_seconds = 30;  // the run takes a fraction of a second
  const auto result = testing::RunProgram(arguments, setup);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "Chromaspindle v5\n\n");
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessScreenRun,
    ::testing::Values(ScreenRunCase{"settings_script_runs_out", {"--keys=O"}},
                      ScreenRunCase{"settings_script_runs_out_frames", {"--keys=O", "--frames=10"}},
                      ScreenRunCase{"end_key_opens_settings", {"--keys={End}"}},
                      ScreenRunCase{"pattern_script_runs_out", {"--keys=P"}},
                      ScreenRunCase{"settings_after_keys", {"--keys=O5]=", "--frames=1000"}},
                      ScreenRunCase{"settings_frames_count", {"--keys=O{wait 4294967295}x", "--frames=30"}},
                      ScreenRunCase{"pattern_frames_count", {"--keys=P{wait 4294967295}x", "--frames=30"}}),
    [](const ::testing::TestParamInfo<ScreenRunCase>& info) { return std::string(info.param.name); });

// With --record-text the refreshes of the screen are recorded, and --frames ends the run
// after that many frames shown, text refreshes among them.
TEST(HeadlessRun, FramesCountOnATextScreen) {
  const testing::TempDir temp;
  const std::string dir = temp.Path() + "/";
  const auto result = testing::RunProgram({"--display=none", "--seed=3", "--frames=30", "--keys=O{wait 1000}x",
                                           "--record-text", "--record=" + dir});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // One graphics frame, the screen as it opens, its refreshes up to frame 30; then the
  // picture back, the next show's first frame and the text mode of the exit.
  EXPECT_GE(CountFrames(dir), 30);
  EXPECT_LE(CountFrames(dir), 35);
}

// Waits in a row add up to at most the largest wait, never wrapping around to a short one.
TEST(HeadlessRun, WaitsSaturate) {
  const testing::TempDir temp;
  const std::string dir = temp.Path() + "/";
  const auto result =
      testing::RunProgram({"--display=none", "--frames=5", "--keys={wait 4294967295}{wait 2} ", "--record=" + dir});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(CountFrames(dir), 5);  // Space never came: --frames ended the run
}

TEST(HeadlessRun, UnwritableRecordingFailsBeforeAnythingRuns) {
  const auto result = testing::RunProgram({"--display=none", "--frames=1", "--record=/proc/nowhere/"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("/proc/nowhere/"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace chroma
