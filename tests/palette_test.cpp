// The palette engine: the shape of each palette type, what a step does to it, and the
// random draws each operation makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <vector>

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

// One rotation of a channel table by a single entry: direction 0 moves the values toward
// lower entries (entry j takes entry j + 1), direction 1 toward higher ones.
void RotateByOne(std::array<std::uint8_t, 256>& table, int direction) {
  if (direction == 0) {
    const std::uint8_t first = table[0];
    for (std::size_t j = 0; j < 255; ++j) table[j] = table[j + 1];
    table[255] = first;
  } else {
    const std::uint8_t last = table[255];
    for (std::size_t j = 255; j > 0; --j) table[j] = table[j - 1];
    table[0] = last;
  }
}

struct TricolorState {
  std::array<std::array<std::uint8_t, 256>, 3> tables;
  std::array<std::uint8_t, 3> directions;
  bool operator==(const TricolorState&) const = default;
};

TricolorState CurrentTricolor() { return {{RedTable, GreenTable, BlueTable}, ChannelDirection}; }

// Every step, for many seeds: the colour table shows the tables as they were, each channel
// then moves by exactly the one to four entries its own draw gives, in its own direction,
// and a draw of 1 out of 100 (and only that) draws the three directions again.
TEST(TricolorPalette, EachStepMovesEachChannelByItsDrawInItsOwnDirection) {
  constexpr int kSteps = 400;
  int redrawn = 0, turned = 0, mixed = 0;
  std::array<int, 4> counts{};
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    Randomize(seed);
    SetupTricolorPalette();
    std::vector<TricolorState> states = {CurrentTricolor()};
    std::vector<ColorTable> shown;
    for (int step = 0; step < kSteps; ++step) {
      TricolorStep();
      shown.push_back(CurrentColorTable());
      states.push_back(CurrentTricolor());
    }

    // The same steps worked out from the draws alone.
    Randomize(seed);
    for (const int n : {127, 129, 129}) RandomBelow(n);
    for (int k = 0; k < 3; ++k) RandomRound();
    TricolorState expected = states[0];
    for (int step = 0; step < kSteps; ++step) {
      for (std::size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(shown[static_cast<std::size_t>(step)][i],
                  (DacColor{expected.tables[0][i], expected.tables[1][i], expected.tables[2][i]}))
            << "seed " << seed << " step " << step << " entry " << i;
      }
      for (std::size_t channel = 0; channel < 3; ++channel) {
        const int n = RandomBelow(4);
        ++counts[static_cast<std::size_t>(n)];
        for (int k = 0; k <= n; ++k) RotateByOne(expected.tables[channel], expected.directions[channel]);
      }
      if (RandomBelow(100) == 1) {
        const auto before = expected.directions;
        for (auto& direction : expected.directions) direction = static_cast<std::uint8_t>(RandomRound());
        ++redrawn;
        turned += before != expected.directions;
      }
      mixed += expected.directions[0] != expected.directions[1] || expected.directions[1] != expected.directions[2];
      ASSERT_EQ(states[static_cast<std::size_t>(step) + 1], expected) << "seed " << seed << " step " << step;
    }
  }
  // The seeds reach every count, new directions that differ from the old, and channels that
  // move apart.
  for (const int count : counts) EXPECT_GT(count, 0);
  EXPECT_GT(redrawn, 50);
  EXPECT_GT(turned, 20);
  EXPECT_GT(mixed, 1000);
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

// Where the Simple palette heads at each entry, worked out from the draws: the table, the
// first entry from 191 on at which it reached its target (-1 when it never did), and whether
// a target was reached at entry 190 (which draws a new random one).
struct SimpleWalk {
  ColorTable table{};
  int turn = -1;
  bool reached_at_190 = false;
};

SimpleWalk WalkSimple(std::uint64_t seed) {
  Randomize(seed);
  std::array<int, 3> current{}, target{};
  for (std::size_t c = 0; c < 3; ++c) {
    current[c] = RandomBelow(63);
    target[c] = RandomBelow(63);
  }
  SimpleWalk walk;
  for (int i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c) current[c] += target[c] > current[c] ? 1 : target[c] < current[c] ? -1 : 0;
    if (current == target) {
      if (i <= 190) {
        for (auto& t : target) t = RandomBelow(63);
        walk.reached_at_190 = walk.reached_at_190 || i == 190;
      } else {
        const DacColor first = walk.table[0];
        target = {first.red, first.green, first.blue};
        if (walk.turn < 0) walk.turn = i;
      }
    }
    walk.table[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(current[0]), static_cast<std::uint8_t>(current[1]),
                                               static_cast<std::uint8_t>(current[2])};
  }
  return walk;
}

// From the first target it reaches at entry 191 or later, the palette heads for the colour of
// entry 0, one unit per channel and entry, and stays there once it arrives; a target reached
// up to entry 190 draws a new random one. The seeds include turns exactly at 191 and targets
// reached exactly at 190.
TEST(SimplePalette, TurnsTowardEntryZeroAtTheFirstTargetReachedFromEntry191) {
  int turns = 0, turns_at_191 = 0, reached_at_190 = 0, arrived = 0;
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    const SimpleWalk walk = WalkSimple(seed);
    const double after = Random();
    Randomize(seed);
    SetupSimplePalette();
    const ColorTable& table = CurrentColorTable();
    ASSERT_EQ(table, walk.table) << "seed " << seed;
    ASSERT_EQ(Random(), after) << "seed " << seed << ": not the same number of draws";

    reached_at_190 += walk.reached_at_190;
    if (walk.turn < 0) continue;
    ++turns;
    turns_at_191 += walk.turn == 191;
    const DacColor home = table[0];
    const auto toward = [](std::uint8_t from, std::uint8_t to) {
      return static_cast<std::uint8_t>(from + (to > from ? 1 : 0) - (to < from ? 1 : 0));
    };
    for (int i = walk.turn + 1; i < 256; ++i) {
      const DacColor before = table[static_cast<std::size_t>(i - 1)];
      const DacColor expected{toward(before.red, home.red), toward(before.green, home.green),
                              toward(before.blue, home.blue)};
      ASSERT_EQ(table[static_cast<std::size_t>(i)], expected) << "seed " << seed << " entry " << i << " turn " << walk.turn;
    }
    arrived += table[255] == home;
  }
  EXPECT_GT(turns, 100);
  EXPECT_GT(turns_at_191, 0);
  EXPECT_GT(reached_at_190, 0);
  EXPECT_GT(arrived, 0);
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
