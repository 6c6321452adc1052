// A whole headless run through both text screens, in-process so that the settings and the
// pattern flags it leaves behind can be read: O opens the settings screen, four "2" raise
// Delay to 4, Space closes it; P opens the pattern screen, "]" selects pattern 1, "x"
// switches it off, Space closes it; the frame limit (which counts the refreshes of the text
// screens too) then ends the run normally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/driver.h"
#include "state/program_state.h"
#include "state/settings.h"
#include "support/banner.h"
#include "video/display_mode.h"

namespace chroma {
namespace {

TEST(ScreensRun, SettingsAndPatternKeysTakeEffectAndTheRunEndsNormally) {
  std::vector<std::string> args = {"chromaspindle", "--display=none", "--keys=O2222 P]x ", "--frames=100"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  ::testing::internal::CaptureStdout();
  const int status = RunProgram(static_cast<int>(args.size()), argv.data());
  const std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(status, 0);
  EXPECT_EQ(Settings.Delay, 4);
  for (int p = 0; p < 69; ++p) EXPECT_EQ(PatternEnabled[static_cast<std::size_t>(p)], p == 1 ? 0 : 1) << "pattern " << p;
  // Everything else as the defaults left it.
  EXPECT_EQ(Settings.LPS, 100);
  EXPECT_EQ(Settings.Timer, 1);
  EXPECT_EQ(Settings.Mirror, 1);
  EXPECT_EQ(Settings.Static, 0);
  EXPECT_EQ(Settings.Res, "High");
  EXPECT_EQ(Settings.Palette, "Tricolor");
  // The normal exit: Space as the last key, text mode, the banner, an empty line, a quotation.
  EXPECT_EQ(LastKey, ' ');
  EXPECT_EQ(CurrentDisplayMode(), DisplayMode::Text);
  EXPECT_TRUE(testing::BannerAndOneQuotation(out));
}

}  // namespace
}  // namespace chroma
