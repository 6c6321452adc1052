// The driver: the fold table, repeatable runs and the exit sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "render/mirror_layouts.h"
#include "shell/driver.h"
#include "state/program_state.h"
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

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DriverRun, SameSeedSameFrames) {
  const std::string base = testing::MakeTempDir();
  for (const char* run : {"/a/", "/b/"}) {
    const auto result = testing::RunProgram(
        {"--display=none", "--seed=3", "--frames=4", "Palette:Bars", "Quotes:Off", "--record=" + base + run});
    ASSERT_EQ(result.exit_status, 0) << result.err;
  }
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "frame-00000" + std::to_string(i) + ".png";
    const std::string a = ReadAll(base + "/a/" + name);
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, ReadAll(base + "/b/" + name)) << name;
  }
  std::filesystem::remove_all(base);
}

TEST(DriverRun, ExitWritesBannerEmptyLineAndOneQuotation) {
  const auto result = testing::RunProgram({"--display=none", "--frames=2"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  ASSERT_EQ(result.out.substr(0, 18), "Chromaspindle v5\n\n");
  const std::string quote = result.out.substr(18);
  ASSERT_FALSE(quote.empty());
  EXPECT_EQ(quote.back(), '\n');
  EXPECT_EQ(quote.find("\n\n"), std::string::npos);  // no empty line inside or after it
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace chroma
