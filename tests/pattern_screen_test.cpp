// The pattern selection screen: its drawn list, moving the selection, toggling, the rule
// that one pattern stays on, the gradient while it waits, and the way it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screens/pattern_screen.h"
#include "state/program_state.h"
#include "state/random.h"
#include "state/settings.h"
#include "support/screen_probe.h"
#include "video/color_table.h"
#include "video/display_mode.h"
#include "video/screen_buffer.h"

namespace chroma {
namespace {

using testing::ExpectedScreen;
using testing::InstallProbe;
using testing::SameScreen;
using testing::ScreenSnapshot;

using Flags = std::array<std::uint8_t, 69>;

Flags AllOn() {
  Flags f;
  f.fill(1);
  return f;
}

// Run plays a key script and returns one snapshot for each key, taken while the screen waits for
// that key. shown[k] is therefore the screen before key k takes effect, and the last snapshot is
// what the closing space found.
class PatternScreenTest : public testing::TextScreenTest<&PatternScreen> {};

// The screen as drawn: an optional message line, 69 entries of 13 characters six to a line
// in colours 8..13, an empty line, then the selection and the help line in colour 10.
TextCells PatternLayout(std::uint8_t fill, const Flags& flags, int selection, int message_color = -1) {
  ExpectedScreen screen(fill);
  int row = 0;
  if (message_color >= 0) screen.Row(row++, static_cast<std::uint8_t>(message_color), "One pattern must be turned on!");
  for (int k = 0; k < 69; ++k) {
    std::string entry = "Pattern " + std::to_string(k) + ":" + (flags[static_cast<std::size_t>(k)] ? "1" : "0");
    // Padding to 13 makes six entries fill 78 columns; the last two cells of a row keep the fill.
    entry.resize(13, ' ');
    // Entry 68, for example, lands in the twelfth list row at column 26 in colour 10.
    screen.Row(row + k / 6, static_cast<std::uint8_t>(8 + k % 6), entry, 13 * (k % 6));
  }
  // The 69 entries take eleven full rows and one of three, so the selection is on row 13, or on
  // row 14 below a message.
  row += 12 + 1;
  screen.Row(row++, 10, "Pattern to turn off/on:" + std::to_string(selection));
  screen.Row(row, 10, "Use [/] to select, space to exit, any other key to enter");
  return screen.cells();
}

TEST_F(PatternScreenTest, DrawsTheWholeListAndRedrawsItAfterEachKey) {
  const auto shown = Run("]]x ");
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(SameScreen(PatternLayout(7, AllOn(), 0), shown[0].cells));
  // Spelled out once: the first line and the short twelfth line with every flag on.
  EXPECT_EQ(testing::RowText(shown[0].cells, 0),
            "Pattern 0:1  Pattern 1:1  Pattern 2:1  Pattern 3:1  Pattern 4:1  Pattern 5:1    ");
  EXPECT_EQ(testing::RowText(shown[0].cells, 11).substr(0, 40), "Pattern 66:1 Pattern 67:1 Pattern 68:1  ");
  EXPECT_TRUE(SameScreen(PatternLayout(10, AllOn(), 1), shown[1].cells));
  Flags two_off = AllOn();
  two_off[2] = 0;
  EXPECT_TRUE(SameScreen(PatternLayout(10, two_off, 2), shown[3].cells));
  EXPECT_TRUE(PatternEnabled == two_off);
}

TEST_F(PatternScreenTest, SwitchingOffTheLastPatternRedrawsWithTheMessageAndTurnsItOnAgain) {
  PatternEnabled.fill(0);
  PatternEnabled[12] = 1;
  // Twelve moves reach pattern 12, so shown[12] is the screen before the toggle and shown[13] the
  // one after it. Here the message takes colour 10, left over from the previous drawing.
  const auto shown = Run(std::string(12, ']') + "x ");
  ASSERT_EQ(shown.size(), 14u);
  Flags only12{};
  only12[12] = 1;
  EXPECT_TRUE(SameScreen(PatternLayout(10, only12, 12), shown[12].cells));
  EXPECT_TRUE(SameScreen(PatternLayout(10, only12, 12, 10), shown[13].cells));
  EXPECT_TRUE(PatternEnabled == only12);
}

TEST_F(PatternScreenTest, OpeningWithEveryPatternOffTurnsOnTheFirst) {
  PatternEnabled.fill(0);
  const auto shown = Run(" ");
  ASSERT_EQ(shown.size(), 1u);
  Flags only0{};
  only0[0] = 1;
  // The message comes before any colour is set on the fresh text screen: colour 7.
  EXPECT_TRUE(SameScreen(PatternLayout(7, only0, 0, 7), shown[0].cells));
  EXPECT_TRUE(PatternEnabled == only0);
}

struct SelectionCase {
  std::string keys;
  int selection;
};

TEST_F(PatternScreenTest, BracketsMoveTheSelectionAndStopAtTheEnds) {
  // The last case shows that a press beyond the end is not remembered: after 69 moves up, one move
  // down gives 67, not 68.
  const SelectionCase cases[] = {
      {"[", 0},
      {"]", 1},
      {"][", 0},
      {"]][[[", 0},
      {std::string(67, ']'), 67},
      {std::string(68, ']'), 68},
      {std::string(69, ']'), 68},
      {std::string(69, ']') + "[", 67},
  };
  for (const SelectionCase& c : cases) {
    // The toggle of the previous case would otherwise still be in the flags.
    PatternEnabled.fill(1);
    // The toggle after the moves shows which pattern is selected.
    const auto shown = Run(c.keys + "x ");
    ASSERT_FALSE(shown.empty());
    const std::string shown_selection = testing::RowText(shown.back().cells, 13);
    // The label is 23 characters long, so the search for a space starts at the number and skips
    // the spaces within the label.
    EXPECT_EQ(shown_selection.substr(0, shown_selection.find(' ', 23)), "Pattern to turn off/on:" + std::to_string(c.selection))
        << c.keys.size() << " keys";
    Flags expected = AllOn();
    expected[static_cast<std::size_t>(c.selection)] = 0;
    EXPECT_TRUE(PatternEnabled == expected) << c.keys.size() << " keys";
  }
}

TEST_F(PatternScreenTest, EveryKeyButBracketsAndSpaceToggles) {
  // "{{" has to count as a single key press, since two toggles would cancel out and fail the first
  // check.
  for (const char* key : {"x", "X", "a", "7", "0", "!", "{{", "}", "q", "O", "P", "p", "\\", "\"", "{Esc}", "{Enter}"}) {
    PatternEnabled.fill(1);
    Run(std::string("]]]]]") + key + " ");
    Flags expected = AllOn();
    expected[5] = 0;
    EXPECT_TRUE(PatternEnabled == expected) << key;
    PatternEnabled.fill(1);
    // A second press must bring the flag back, so the key neither moves the selection nor closes
    // the screen.
    Run(std::string("]]]]]") + key + key + " ");
    EXPECT_TRUE(PatternEnabled == AllOn()) << key << " twice";
  }
  for (const char* key : {"[", "]"}) {
    PatternEnabled.fill(1);
    Run(std::string(key) + " ");
    EXPECT_TRUE(PatternEnabled == AllOn()) << key;
  }
}

TEST_F(PatternScreenTest, GradientAdvancesEvery50MsAndKeepsFlowingAcrossRedraws) {
  const auto shown = Run("{wait 5}]{wait 2} ");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].waited_ms, 300u);
  EXPECT_EQ(shown[0].retraces, 0u);
  // 300 ms at 50 ms a step gives 6 rotations. The second wait adds 150 ms, or 3 more, and the
  // total of 9 shows that the redraw does not restart the gradient.
  testing::ExpectGradientRotated(shown[0].colors, 6);
  EXPECT_EQ(shown[1].waited_ms, 150u);
  testing::ExpectGradientRotated(shown[1].colors, 9);
}

TEST_F(PatternScreenTest, SpaceLeavesInGraphicsWithTheRebuiltPaletteAndTheLastFrame) {
  testing::ExpectLeavesWithRebuiltPaletteAndLastFrame(
      [this](std::string_view script) {
        Run(script);
        // Turns pattern 0 on again after the x in the script, so that the next run starts from the
        // same flags.
        PatternEnabled.fill(1);
      },
      "x ", 7);
}

}  // namespace
}  // namespace chroma
