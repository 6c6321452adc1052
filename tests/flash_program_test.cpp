// The flash analyser on what the program really shows: 10 s of headless runs (70 frames a
// second), recorded frame by frame and measured. Settings that strobe go beyond the limits,
// a calm palette stays within them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flash/flash_analyser.h"
#include "support/files.h"
#include "support/png_reading.h"
#include "support/run_program.h"
#include "video/frame.h"

namespace chroma {
namespace {

constexpr int kFrames = 700;

// Runs the program for 10 s from 10:00:00 with `settings` and measures every frame it showed.
FlashCounts MeasureRun(int seed, const std::vector<std::string>& settings) {
  const testing::TempDir dir;
  std::vector<std::string> arguments = {"--display=none", "--seed=" + std::to_string(seed), "--start-time=10:00:00",
                                        "--frames=" + std::to_string(kFrames), "--aspect=square", "Quotes:Off",
                                        "--record=" + dir.Path() + "/"};
  arguments.insert(arguments.end(), settings.begin(), settings.end());
  const testing::ProgramResult result = testing::RunProgram(arguments);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  FlashAnalyser analyser;
  auto frame = std::make_unique<Frame>();
  for (int n = 1; n <= kFrames; ++n) {
    if (!testing::ReadRecordedFrame(dir.Path(), n, *frame)) {
      ADD_FAILURE() << "frame " << n << " missing or not 320x200 with 256 colours";
      break;
    }
    analyser.Feed(*frame, (n - 1) / 70.0);
  }
  EXPECT_EQ(analyser.Frames(), static_cast<std::uint64_t>(kFrames));
  return analyser.Worst();
}

TEST(FlashProgram, StrobingSettingsExceedTheLimitsAndBarsStayWithin) {
  struct Case {
    std::vector<std::string> settings;
    bool within;
  };
  for (const Case& c : {
           Case{{"LPS:1"}, false},
           Case{{"Timer:0"}, false},
           Case{{"Palette:Bars"}, true},
       }) {
    const FlashCounts worst = MeasureRun(1, c.settings);
    EXPECT_EQ(worst.WithinLimits(), c.within)
        << c.settings.front() << ": " << worst.GeneralFlashes() << " general, " << worst.RedFlashes() << " red flashes";
  }
}

}  // namespace
}  // namespace chroma
