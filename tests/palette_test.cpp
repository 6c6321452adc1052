// The palette engine: the shape of each palette type, what a step does to it, and the
// random draws each operation makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>

#include "palette/palette.h"
#include "platform/platform.h"
#include "state/random.h"
#include "state/settings.h"
#include "support/quiet_platform.h"
#include "video/color_table.h"

namespace chroma {
namespace {

int Sum(const std::array<std::uint8_t, 256>& table) { return std::accumulate(table.begin(), table.end(), 0); }

// The table holds one ramp 0, 1, ..., 63, ..., 1, 0 over 127 consecutive entries (cyclically)
// and 0 everywhere else.
bool HoldsOneRamp(const std::array<std::uint8_t, 256>& table) {
  const auto peak = static_cast<int>(std::find(table.begin(), table.end(), 63) - table.begin());
  if (peak == 256) return false;
  for (int k = -128; k < 128; ++k) {
    const int expected = std::abs(k) <= 63 ? 63 - std::abs(k) : 0;
    if (table[static_cast<std::size_t>((peak + k + 256) % 256)] != expected) return false;
  }
  return true;
}

TEST(TricolorPalette, EachChannelKeepsOneRampThroughManySteps) {
  InstallPlatform(std::make_unique<testing::QuietPlatform>());
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    Randomize(seed);
    SetupTricolorPalette();
    for (const auto* table : {&RedTable, &GreenTable, &BlueTable}) {
      EXPECT_EQ(Sum(*table), 63 * 63);
      EXPECT_TRUE(HoldsOneRamp(*table));
    }
    // At set-up no ramp wraps: red starts at 0..126, green and blue at 0..128.
    EXPECT_LE(std::find(RedTable.begin(), RedTable.end(), 63) - RedTable.begin(), 126 + 63);
    EXPECT_EQ(RedTable[253], 0);
    EXPECT_EQ(RedTable[255], 0);
    for (const auto d : ChannelDirection) EXPECT_LE(d, 1);
    for (int step = 0; step < 500; ++step) TricolorStep();
    for (const auto* table : {&RedTable, &GreenTable, &BlueTable}) {
      EXPECT_EQ(Sum(*table), 63 * 63);
      EXPECT_TRUE(HoldsOneRamp(*table));
    }
  }
}

TEST(TricolorPalette, StepShowsTheTablesBeforeItsRotation) {
  Randomize(7);
  FillPalette(0, 0, 0);
  SetupTricolorPalette();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(CurrentColorTable()[i], (DacColor{0, 0, 0})) << "set-up writes nothing";
  const auto red = RedTable, green = GreenTable, blue = BlueTable;
  const auto directions = ChannelDirection;
  TricolorStep();
  for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(CurrentColorTable()[i], (DacColor{red[i], green[i], blue[i]}));
  // Each channel moved by 1..4 entries in its direction.
  const std::array<const std::array<std::uint8_t, 256>*, 3> before = {&red, &green, &blue};
  const std::array<const std::array<std::uint8_t, 256>*, 3> after = {&RedTable, &GreenTable, &BlueTable};
  for (int channel = 0; channel < 3; ++channel) {
    int moved = 0;
    for (int n = 1; n <= 4; ++n) {
      bool match = true;
      for (int j = 0; j < 256; ++j) {
        const int from = directions[channel] == 0 ? (j + n) % 256 : (j - n + 256) % 256;
        match = match && (*after[channel])[j] == (*before[channel])[from];
      }
      if (match) moved = n;
    }
    EXPECT_GE(moved, 1) << "channel " << channel;
  }
}

TEST(TricolorPalette, DrawsInTheStatedOrder) {
  // Set-up: red, green, blue offsets, then three directions; a step: three rotation counts,
  // then the 1-in-100 draw and, when it hits, three new directions.
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    Randomize(seed);
    SetupTricolorPalette();
    const auto peak = [](const std::array<std::uint8_t, 256>& t) {
      return static_cast<int>(std::find(t.begin(), t.end(), 63) - t.begin());
    };
    const int red = peak(RedTable), green = peak(GreenTable), blue = peak(BlueTable);
    const auto directions = ChannelDirection;
    TricolorStep();
    const double next = Random();

    Randomize(seed);
    ASSERT_EQ(red, RandomBelow(127) + 63);
    ASSERT_EQ(green, RandomBelow(129) + 63);
    ASSERT_EQ(blue, RandomBelow(129) + 63);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(directions[k], RandomRound());
    for (int k = 0; k < 3; ++k) RandomBelow(4);
    if (RandomBelow(100) == 1) for (int k = 0; k < 3; ++k) RandomRound();
    ASSERT_EQ(Random(), next) << "seed " << seed;
  }
}

TEST(RotatePalette, MovesEveryColorDownOneEntryAndRestoresAfter256) {
  for (int i = 0; i < 256; ++i) SetDacEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i % 64), 0, 0);
  RotatePalette();
  EXPECT_EQ(CurrentColorTable()[0], (DacColor{1, 0, 0}));
  EXPECT_EQ(CurrentColorTable()[255], (DacColor{0, 0, 0}));
  Randomize(11);
  for (int i = 0; i < 256; ++i) {
    SetDacEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(RandomBelow(64)),
                static_cast<std::uint8_t>(RandomBelow(64)), static_cast<std::uint8_t>(RandomBelow(64)));
  }
  const ColorTable start = CurrentColorTable();
  RotatePalette();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(CurrentColorTable()[i], start[(i + 1) % 256]);
  for (int k = 1; k < 256; ++k) RotatePalette();
  EXPECT_EQ(CurrentColorTable(), start);
}

TEST(PaletteStep, SimpleAndBarsRotateTheTableAndOtherTextsStepTricolor) {
  InstallPlatform(std::make_unique<testing::QuietPlatform>());
  for (const char* palette : {"Simple", "Bars"}) {
    Settings.Palette = palette;
    Randomize(5);
    SetupBarsPalette();
    const ColorTable start = CurrentColorTable();
    const double next = (Randomize(5), SetupBarsPalette(), Random());
    Randomize(5);
    SetupBarsPalette();
    PaletteStep();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(CurrentColorTable()[i], start[(i + 1) % 256]) << palette;
    EXPECT_EQ(Random(), next) << "a rotation draws nothing";
  }
  Settings.Palette = "tricolor";  // not one of the two names: stepped as Tricolor
  Randomize(9);
  SetupTricolorPalette();
  const auto red = RedTable;
  PaletteStep();
  for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(CurrentColorTable()[i].red, red[i]);
  Settings.Palette = "Tricolor";
}

TEST(SimplePalette, WandersInUnitStepsBelow63) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    Randomize(seed);
    SetupSimplePalette();
    const ColorTable& table = CurrentColorTable();
    for (int i = 0; i < 256; ++i) {
      EXPECT_LE(table[i].red, 62);
      EXPECT_LE(table[i].green, 62);
      EXPECT_LE(table[i].blue, 62);
      if (i == 0) continue;
      EXPECT_LE(std::abs(table[i].red - table[i - 1].red), 1) << "seed " << seed << " entry " << i;
      EXPECT_LE(std::abs(table[i].green - table[i - 1].green), 1);
      EXPECT_LE(std::abs(table[i].blue - table[i - 1].blue), 1);
    }
  }
}

TEST(SimplePalette, FirstEntryIsOneStepFromTheDrawnStart) {
  Randomize(21);
  SetupSimplePalette();
  Randomize(21);
  const int current_red = RandomBelow(63), target_red = RandomBelow(63);
  const int step = target_red > current_red ? 1 : target_red < current_red ? -1 : 0;
  EXPECT_EQ(CurrentColorTable()[0].red, current_red + step);
}

TEST(BarsPalette, BarsOfThreeToNineEntriesWithBlackBetween) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    // The bars as the draws describe them: start, length, colour; a bar running past 255
    // continues at 0.
    Randomize(seed);
    ColorTable expected{};
    int start = 0;
    int bars = 0;
    for (;;) {
      const int length = RandomBelow(7) + 3;
      const DacColor color{static_cast<std::uint8_t>(RandomBelow(64)), static_cast<std::uint8_t>(RandomBelow(64)),
                            static_cast<std::uint8_t>(RandomBelow(64))};
      for (int k = 0; k < length; ++k) expected[static_cast<std::size_t>((start + k) % 256)] = color;
      ++bars;
      const int next = start + length - 3 + RandomBelow(60);
      if (next >= 255) break;
      start = next + 1;
    }
    const double after = Random();
    Randomize(seed);
    for (int i = 0; i < 256; ++i) SetDacEntry(static_cast<std::uint8_t>(i), 9, 9, 9);
    SetupBarsPalette();
    EXPECT_EQ(CurrentColorTable(), expected) << "seed " << seed;
    EXPECT_EQ(Random(), after);
    EXPECT_GE(bars, 5);
  }
}

}  // namespace
}  // namespace chroma
