// Runs a text screen in-process on the headless back end with a scripted keyboard, and keeps
// what the screen showed each time it read a key: the 80x25 cells and the colour table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless/headless_platform.h"
#include "platform/key_script.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "video/color_table.h"
#include "video/text_screen.h"

namespace chroma::testing {

struct ScreenSnapshot {
  TextCells cells;
  ColorTable colors;
  unsigned retraces;   // WaitRetrace calls since the previous key read
  unsigned waited_ms;  // milliseconds waited since the previous key read
};

// Forwards everything to a HeadlessPlatform and takes a snapshot before every key read.
class ProbePlatform final : public Platform {
 public:
  ProbePlatform(std::vector<ScriptStep> keys, std::vector<ScreenSnapshot>& snapshots)
      : inner_(Options{}, std::move(keys), nullptr), snapshots_(snapshots) {}

  void ModeChanged() override { inner_.ModeChanged(); }
  void PresentFrame() override { inner_.PresentFrame(); }
  void WaitRetrace() override {
    ++retraces_;
    inner_.WaitRetrace();
  }
  void Refresh() override { inner_.Refresh(); }
  bool KeyPressed() override { return inner_.KeyPressed(); }
  char ReadKey() override {
    snapshots_.push_back({CurrentTextCells(), CurrentColorTable(), retraces_, waited_ms_});
    retraces_ = 0;
    waited_ms_ = 0;
    return inner_.ReadKey();
  }
  int CurrentMinute() override { return inner_.CurrentMinute(); }
  std::uint64_t ClockSeed() override { return inner_.ClockSeed(); }
  double ShowSeconds() override { return inner_.ShowSeconds(); }
  void Wait(unsigned ms) override {
    waited_ms_ += ms;
    inner_.Wait(ms);
  }
  void WriteLine(OutputStream stream, std::string_view line) override { inner_.WriteLine(stream, line); }
  bool Close() override { return inner_.Close(); }

 private:
  HeadlessPlatform inner_;
  std::vector<ScreenSnapshot>& snapshots_;
  unsigned retraces_ = 0;
  unsigned waited_ms_ = 0;
};

// Installs a probe that plays `script` (the --keys syntax) into `snapshots`.
inline void InstallProbe(std::string_view script, std::vector<ScreenSnapshot>& snapshots) {
  std::string error;
  auto keys = ParseKeyScript(script, error);
  ASSERT_TRUE(keys.has_value()) << error;
  InstallPlatform(std::make_unique<ProbePlatform>(std::move(*keys), snapshots));
}

// An expected text screen, built cell by cell.
class ExpectedScreen {
 public:
  // Every cell blank in `fill_color`: what clearing the screen leaves.
  explicit ExpectedScreen(std::uint8_t fill_color) { cells_.fill(TextCell{' ', fill_color}); }

  // Puts `text` at the start of `row` in `color`.
  void Row(int row, std::uint8_t color, std::string_view text, int column = 0) {
    for (char c : text) {
      cells_[static_cast<std::size_t>(row * kTextColumns + column)] = {static_cast<std::uint8_t>(c), color};
      ++column;
    }
  }

  const TextCells& cells() const { return cells_; }

 private:
  TextCells cells_;
};

// The row as text, for readable failure messages.
inline std::string RowText(const TextCells& cells, int row) {
  std::string text;
  for (int x = 0; x < kTextColumns; ++x) text += static_cast<char>(cells[static_cast<std::size_t>(row * kTextColumns + x)].character);
  return text;
}

// Compares two screens cell by cell and names the first few differing cells.
inline ::testing::AssertionResult SameScreen(const TextCells& expected, const TextCells& actual) {
  std::string report;
  int differences = 0;
  for (int i = 0; i < kTextColumns * kTextRows; ++i) {
    const TextCell& e = expected[static_cast<std::size_t>(i)];
    const TextCell& a = actual[static_cast<std::size_t>(i)];
    if (e == a) continue;
    if (++differences <= 5) {
      report += "\n  row " + std::to_string(i / kTextColumns) + " column " + std::to_string(i % kTextColumns) +
                ": expected '" + std::string(1, static_cast<char>(e.character)) + "' colour " +
                std::to_string(e.color) + ", got '" + std::string(1, static_cast<char>(a.character)) +
                "' colour " + std::to_string(a.color);
      if (differences == 1) report += "\n  that row shows: [" + RowText(actual, i / kTextColumns) + "]";
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " cells differ:" << report;
}

}  // namespace chroma::testing

#include "palette/palette.h"
#include "screens/settings_screen.h"
#include "state/program_state.h"
#include "state/random.h"
#include "state/settings.h"
#include "video/display_mode.h"
#include "video/screen_buffer.h"

namespace chroma::testing {

// The text gradient as first set up: 38 colours for entries 57..94, red falling and blue
// rising by 3 from (57, 0, 6) to (0, 0, 63), then back down to (54, 0, 9).
inline DacColor GradientColor(int i) {
  const int c = i < 20 ? i + 2 : 40 - i;
  return {static_cast<std::uint8_t>(63 - 3 * c), 0, static_cast<std::uint8_t>(3 * c)};
}

// Expects entries 56..94 to show the gradient after `steps` rotations (steps >= 1): entry
// 57 + i holds colour (i + steps) mod 38, entry 56 trails one step behind entry 57.
inline void ExpectGradientRotated(const ColorTable& table, int steps) {
  for (int i = 0; i < 38; ++i) {
    EXPECT_EQ(table[static_cast<std::size_t>(57 + i)], GradientColor((i + steps) % 38)) << "entry " << 57 + i;
  }
  EXPECT_EQ(table[56], GradientColor((steps - 1) % 38)) << "entry 56";
}

// The colour table a closed screen leaves: Tricolor built and stepped once, then the
// current type's palette on top, drawn from the random source seeded with `seed`.
inline ColorTable RebuiltPalette(std::uint64_t seed) {
  Randomize(seed);
  SetupTricolorPalette();
  TricolorStep();
  if (Settings.Palette == "Simple") SetupSimplePalette();
  if (Settings.Palette == "Bars") SetupBarsPalette();
  return CurrentColorTable();
}

// Runs a screen with `run(script)` for each palette type and checks how it is left: LastKey
// "q", graphics mode, the last frame shown again, the palette rebuilt for the current type.
template <typename RunScreen>
void ExpectLeavesWithRebuiltPaletteAndLastFrame(RunScreen run, std::string_view script, std::uint64_t seed) {
  for (const char* palette : {"Tricolor", "Simple", "Bars"}) {
    Settings.Palette = palette;
    VgaScreen.pixels.fill(0);
    Randomize(seed);
    run(script);
    EXPECT_EQ(LastKey, 'q');
    EXPECT_EQ(CurrentDisplayMode(), DisplayMode::Graphics);
    EXPECT_TRUE(VgaScreen.pixels == WorkScreen->pixels) << palette;
    const ColorTable left = CurrentColorTable();
    EXPECT_TRUE(left == RebuiltPalette(seed)) << palette;
  }
}

// A text screen opened as the driver opens it: default settings, every pattern on, no key read
// yet, and the last frame of a show in WorkScreen. Run() opens the screen with a --keys style
// script and returns what it showed at each key read.
template <void (*OpenScreen)()>
class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings = SettingsRecord{};
    PatternEnabled.fill(1);
    LastKey = '\0';
    AllocWorkScreen();
    for (int i = 0; i < kScreenBytes; ++i) WorkScreen->pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
  }
  void TearDown() override {
    FreeWorkScreen();
    ReleasePlatform();
  }

  std::vector<ScreenSnapshot> Run(std::string_view script) {
    std::vector<ScreenSnapshot> snapshots;
    InstallProbe(script, snapshots);
    OpenScreen();
    return snapshots;
  }
};

}  // namespace chroma::testing
