// The driver: the fold table, repeatable runs and the exit sequence.
#include <gtest/gtest.h>

#include "render/mirror_layouts.h"
#include "shell/driver.h"
#include "state/program_state.h"
#include "support/banner.h"
#include "support/files.h"
#include "support/run_program.h"

namespace chroma {
namespace {

TEST(FoldTable, IsTheExactFloorOfFiveEighths) {
  BuildFoldTable();
  for (int i = 0; i < 160; ++i) ASSERT_EQ(FoldTable[static_cast<std::size_t>(i)], (5 * i) / 8) << i;
  EXPECT_EQ(FoldTable[7], 4);
  EXPECT_EQ(FoldTable[8], 5);
  EXPECT_EQ(FoldTable[9], 5);
  EXPECT_EQ(FoldTable[80], 50);
  EXPECT_EQ(FoldTable[159], 99);
}

TEST(DriverRun, SameSeedSameFrames) {
  const testing::TempDir base;
  for (const char* run : {"/a/", "/b/"}) {
    const auto result = testing::RunProgram(
        {"--display=none", "--seed=3", "--frames=4", "Palette:Bars", "Quotes:Off", "--record=" + base.Path() + run});
    ASSERT_EQ(result.exit_status, 0) << result.err;
  }
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "frame-00000" + std::to_string(i) + ".png";
    const std::string a = testing::ReadFile(base / ("a/" + name));
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, testing::ReadFile(base / ("b/" + name))) << name;
  }
}

TEST(DriverRun, ExitWritesBannerEmptyLineAndOneQuotation) {
  const auto result = testing::RunProgram({"--display=none", "--frames=2"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // The banner, an empty line, one whole quotation ending its line, no empty line after it.
  EXPECT_TRUE(testing::BannerAndOneQuotation(result.out));
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace chroma
