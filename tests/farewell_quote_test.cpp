// The farewell quotation: the shape of the table, the one entry written, and the end of a
// run's output with quotations on and off.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "headless/headless_platform.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "screens/farewell_quote.h"
#include "state/random.h"
#include "support/banner.h"
#include "support/run_program.h"

namespace chroma {
namespace {

// Lines per entry, by groups of entries.
std::map<int, std::size_t> ExpectedLineCounts() {
  // Every entry from 0 to 46 stands in exactly one group. The lines add up to 1 + 14 + 45 + 36 +
  // 35 + 12 + 14 + 24 + 14 = 195, the total checked by the shape test.
  const std::vector<std::pair<std::size_t, std::vector<int>>> groups = {
      {1, {34}},
      {2, {5, 16, 21, 22, 23, 28, 33}},
      {3, {4, 6, 9, 13, 14, 20, 27, 30, 32, 36, 38, 39, 42, 44, 46}},
      {4, {2, 3, 12, 19, 29, 31, 35, 37, 41}},
      {5, {0, 7, 8, 10, 11, 15, 45}},
      {6, {40, 43}},
      {7, {17, 26}},
      {8, {1, 18, 25}},
      {14, {24}},
  };
  std::map<int, std::size_t> counts;
  for (const auto& [lines, entries] : groups) {
    for (int e : entries) counts[e] = lines;
  }
  return counts;
}

TEST(QuoteTable, HasTheShapeOfItsEntries) {
  const auto counts = ExpectedLineCounts();
  // A number listed twice would overwrite its own key and leave the map short of 47.
  ASSERT_EQ(counts.size(), 47u);
  std::size_t total = 0;
  for (int k = 0; k < kQuoteCount; ++k) {
    const auto lines = QuoteLines(k);
    // at() throws for an entry missing from the map, so a table grown past 47 entries fails here
    // instead of comparing with a default 0.
    EXPECT_EQ(lines.size(), counts.at(k)) << "entry " << k;
    total += lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      EXPECT_GE(line.size(), 4u) << "entry " << k << " line " << i;
      EXPECT_LE(line.size(), 79u) << "entry " << k << " line " << i;
      // Bytes above 127 fail whether char is signed (negative, below 32) or unsigned (above 126).
      for (char c : line) EXPECT_TRUE(c >= 32 && c <= 126) << "entry " << k << " line " << i;
      const bool last = i + 1 == lines.size();
      const bool attribution = line.substr(0, 2) == " -";
      const bool starts_blank = !line.empty() && line[0] == ' ';
      // Entry 34 is a single line without attribution, so its last line is held to the rule for
      // text lines: no leading blank.
      if (last && k != 34) {
        EXPECT_TRUE(attribution) << "entry " << k << " ends without attribution: " << line;
      } else {
        EXPECT_FALSE(starts_blank) << "entry " << k << " line " << i << ": " << line;
      }
    }
  }
  EXPECT_EQ(total, 195u);
  EXPECT_TRUE(QuoteLines(-1).empty());
  EXPECT_TRUE(QuoteLines(47).empty());
}

TEST(FarewellQuote, WritesTheLinesOfTheDrawnEntryAndNothingElse) {
  InstallPlatform(std::make_unique<HeadlessPlatform>(Options{}, std::vector<ScriptStep>{}, nullptr));
  for (std::uint64_t seed = 1; seed <= 30; ++seed) {
    // The first draw after seeding predicts the entry. Seeding again rewinds the generator, so
    // FarewellQuote must pick with the same first draw to match k.
    Randomize(seed);
    const int k = RandomBelow(kQuoteCount);
    Randomize(seed);
    ::testing::internal::CaptureStdout();
    FarewellQuote();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), testing::QuotationText(k)) << "seed " << seed;
  }
  ReleasePlatform();
}

TEST(FarewellQuote, QuotesOffEndsWithTheEmptyLineAfterTheBanner) {
  // The whole output is compared, so even one extra newline after the banner fails.
  const auto result = testing::RunProgram({"--display=none", "--frames=3", "Quotes:Off"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, testing::kBanner);
}

TEST(FarewellQuote, QuotesOnEndsWithOneWholeEntry) {
  // No seed is passed, so no particular entry can be expected.
  for (int run = 0; run < 3; ++run) {
    const auto result = testing::RunProgram({"--display=none", "--frames=3"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(testing::BannerAndOneQuotation(result.out));
  }
}

}  // namespace
}  // namespace chroma
