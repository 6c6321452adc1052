// The settings screen: its drawn layout, the key table with its range guards, the flowing
// gradient while it waits, and the way it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/settings_screen.h"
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

// Scripted keys drive the settings screen, and both the pictures taken while it waits and the
// global Settings it leaves behind are compared with values built here. Run gives one snapshot for
// each key read, the first showing the screen before that key has acted. Settings is shared state,
// so a test fills it before Run and reads it afterwards, and scripts end in Space because that key
// closes the screen. The gradient tests at the end work on the colour table directly, where the
// ramp has to be set up before it is rotated.
class SettingsScreenTest : public testing::TextScreenTest<&SettingsScreen> {};

// A border line of 79 characters: two corners around 77 double bars, the same width as KeyLine
// gives.
std::string Frame(char left, char right) { return left + std::string(77, '\xCD') + right; }
// Pads the text with spaces to 77 characters between the side bars. The text must not be longer
// than that, since 77 - text.size() is unsigned and would wrap to a huge count.
std::string KeyLine(const std::string& text) { return '\xBA' + text + std::string(77 - text.size(), ' ') + '\xBA'; }

// The 23 lines with the value lines given, on a screen cleared in `fill`.
TextCells SettingsLayout(std::uint8_t fill, const std::vector<std::string>& values) {
  ExpectedScreen screen(fill);
  // The title takes 22 characters, so 1 + 27 + 22 + 28 + 1 gives the same 79 as the other border
  // lines.
  screen.Row(0, 8, '\xC9' + std::string(27, '\xCD') + " Chromaspindle Config " + std::string(28, '\xCD') + '\xBB');
  screen.Row(1, 9, Frame('\xC8', '\xBC'));
  // One colour for each value line, in row order from row 2; `values` must hold at least eight
  // strings.
  const std::uint8_t value_colors[] = {10, 11, 12, 13, 14, 15, 14, 13};
  for (int i = 0; i < 8; ++i) screen.Row(2 + i, value_colors[i], values[static_cast<std::size_t>(i)]);
  screen.Row(10, 12, Frame('\xC9', '\xBB'));
  screen.Row(11, 11, KeyLine("1/2-Delay down/up"));
  screen.Row(12, 9, KeyLine("3/4-LPS down/up"));
  screen.Row(13, 10, KeyLine("5/6-Pattern down/up"));
  screen.Row(14, 9, KeyLine("7/8-Resolution down/up"));
  screen.Row(15, 8, KeyLine("9/0-Palette type down/up"));
  screen.Row(16, 9, KeyLine("-/=-Time between pattern switching down/up"));
  screen.Row(17, 10, KeyLine("[/]-Mirroring mode down/up"));
  screen.Row(18, 11, KeyLine(";/'-Static increase/decrease"));
  screen.Row(19, 12, KeyLine(""));
  screen.Row(20, 13, KeyLine("Shift+# will move quickly"));
  screen.Row(21, 14, KeyLine("Space-Exit"));
  // The last line drawn has colour 15, which is why a redrawn screen is expected with a fill of
  // 15.
  screen.Row(22, 15, Frame('\xC8', '\xBC'));
  return screen.cells();
}

TEST_F(SettingsScreenTest, DrawsTheWholeLayoutAndRedrawsItAfterEachKey) {
  Settings.Delay = 17;
  Settings.LPS = 100;
  Settings.Pattern = 42;
  Settings.Res = "Medium";
  Settings.Palette = "Bars";
  Settings.Timer = 255;
  Settings.Mirror = 9;
  Settings.Static = 0;
  // Three keys give three pictures: before "1", after "1" and after "x". Space closes the screen
  // without another one.
  const auto shown = Run("1x ");
  ASSERT_EQ(shown.size(), 3u);

  std::vector<std::string> values = {
      "Current draw delay is-17ms (0 to 255)",
      "Current pallete shift delay is-100LPS (Lines Drawn Per Shift) (1 to 159)",
      "The pattern is-42 (0 to 68)",
      "Resolution is set to-Medium (High to Low)",
      "Palette type is set to-Bars (Bars,Tricolor or Simple)",
      "Pattern's switch every-255 mins (1 to 255)",
      "The current mirroring mode is-9 (1 to 9)",
      "Static level is now at-0 (0 to 255)",
  };
  // The first drawing clears a fresh text screen (colour 7); later ones clear in the colour
  // of the last line drawn.
  EXPECT_TRUE(SameScreen(SettingsLayout(7, values), shown[0].cells));
  // "1" takes Delay from 17 to 16 and "x" changes nothing, so the second and third pictures are
  // the same.
  values[0] = "Current draw delay is-16ms (0 to 255)";
  EXPECT_TRUE(SameScreen(SettingsLayout(15, values), shown[1].cells));
  EXPECT_TRUE(SameScreen(SettingsLayout(15, values), shown[2].cells));
}

// Names a numeric setting, so that a constant table row can say which one its key acts on.
enum class Field { Delay, LPS, Pattern, Timer, Mirror, Static };

// Narrows v to the width of the field: 16 bits for LPS, 8 for the others, where a value above 255
// would wrap.
void Set(SettingsRecord& s, Field f, unsigned v) {
  switch (f) {
    case Field::Delay: s.Delay = static_cast<std::uint8_t>(v); break;
    case Field::LPS: s.LPS = static_cast<std::uint16_t>(v); break;
    case Field::Pattern: s.Pattern = static_cast<std::uint8_t>(v); break;
    case Field::Timer: s.Timer = static_cast<std::uint8_t>(v); break;
    case Field::Mirror: s.Mirror = static_cast<std::uint8_t>(v); break;
    case Field::Static: s.Static = static_cast<std::uint8_t>(v); break;
  }
}

// Every field of the record, for comparing whole records.
std::string Describe(const SettingsRecord& s) {
  // The numbers go through to_string because an 8-bit value appended directly would become a
  // character. As text, a mismatch also prints both whole records.
  return "Delay " + std::to_string(s.Delay) + " LPS " + std::to_string(s.LPS) + " Pattern " +
         std::to_string(s.Pattern) + " Timer " + std::to_string(s.Timer) + " Mirror " +
         std::to_string(s.Mirror) + " Static " + std::to_string(s.Static) + " Res " + s.Res +
         " Palette " + s.Palette + " Quotes " + s.Quotes + " ArgumentError " + s.ArgumentError;
}

// One key press: the field holds `before`, the key is read, and the field must then hold `after`.
struct NumberCase {
  Field field;
  unsigned before;
  char key;
  unsigned after;
};

// Plain keys step by 1 and shifted keys by 5, with values on both sides of each guard. A step of
// five is made whole or not at all, never cut short at the limit: "$" takes LPS from 153 to 158
// but leaves 154 alone. The guards differ between fields: "%" takes Pattern from 5 to 0, while "!"
// leaves Delay at 5 and acts from 6, giving 1.
constexpr NumberCase kNumberCases[] = {
    {Field::Delay, 0, '1', 0},       {Field::Delay, 1, '1', 0},       {Field::Delay, 254, '2', 255},
    {Field::Delay, 255, '2', 255},   {Field::Delay, 5, '!', 5},       {Field::Delay, 6, '!', 1},
    {Field::Delay, 249, '@', 254},   {Field::Delay, 250, '@', 250},
    {Field::LPS, 1, '3', 1},         {Field::LPS, 2, '3', 1},         {Field::LPS, 158, '4', 159},
    {Field::LPS, 159, '4', 159},     {Field::LPS, 6, '#', 1},         {Field::LPS, 5, '#', 5},
    {Field::LPS, 153, '$', 158},     {Field::LPS, 154, '$', 154},
    {Field::Pattern, 0, '5', 0},     {Field::Pattern, 1, '5', 0},     {Field::Pattern, 67, '6', 68},
    {Field::Pattern, 68, '6', 68},   {Field::Pattern, 5, '%', 0},     {Field::Pattern, 4, '%', 4},
    {Field::Pattern, 58, '^', 63},   {Field::Pattern, 59, '^', 59},
    {Field::Timer, 1, '-', 1},       {Field::Timer, 2, '-', 1},       {Field::Timer, 254, '=', 255},
    {Field::Timer, 255, '=', 255},   {Field::Timer, 7, '_', 2},       {Field::Timer, 6, '_', 6},
    {Field::Timer, 248, '+', 253},   {Field::Timer, 249, '+', 249},
    {Field::Mirror, 1, '[', 1},      {Field::Mirror, 2, '[', 1},      {Field::Mirror, 8, ']', 9},
    {Field::Mirror, 9, ']', 9},
    {Field::Static, 0, ';', 0},      {Field::Static, 1, ';', 0},      {Field::Static, 254, '\'', 255},
    {Field::Static, 255, '\'', 255}, {Field::Static, 7, ':', 2},      {Field::Static, 6, ':', 6},
    {Field::Static, 248, '"', 253},  {Field::Static, 249, '"', 249},
};

TEST_F(SettingsScreenTest, NumberKeysStepWithinTheirGuards) {
  for (const NumberCase& c : kNumberCases) {
    // Starting from a default record keeps the result of one case out of the next.
    Settings = SettingsRecord{};
    Set(Settings, c.field, c.before);
    // The expected record is a copy that differs in the tested field alone, so a key that also
    // touches another setting fails the comparison.
    SettingsRecord expected = Settings;
    Set(expected, c.field, c.after);
    Run(std::string(1, c.key) + " ");
    EXPECT_EQ(Describe(Settings), Describe(expected)) << "key '" << c.key << "' from " << c.before;
  }
}

// One key press on a setting held as text; `res` picks which of the two strings is set and
// checked.
struct TextCase {
  bool res;  // Res, else Palette
  const char* before;
  char key;
  const char* after;
};

// Resolution runs High, Medium, Low with "7" going towards Low and "8" back; the palette runs
// Simple, Tricolor, Bars with "9" going towards Bars and "0" back. At either end the key leaves
// the value as it is.
constexpr TextCase kTextCases[] = {
    {true, "High", '7', "Medium"},     {true, "Medium", '7', "Low"},     {true, "Low", '7', "Low"},
    {true, "Low", '8', "Medium"},      {true, "Medium", '8', "High"},    {true, "High", '8', "High"},
    {false, "Simple", '9', "Tricolor"}, {false, "Tricolor", '9', "Bars"}, {false, "Bars", '9', "Bars"},
    {false, "Bars", '0', "Tricolor"},  {false, "Tricolor", '0', "Simple"}, {false, "Simple", '0', "Simple"},
};

TEST_F(SettingsScreenTest, TextSettingsMoveOnePlaceWithoutWrapping) {
  for (const TextCase& c : kTextCases) {
    Settings = SettingsRecord{};
    (c.res ? Settings.Res : Settings.Palette) = c.before;
    // Copied after the starting text is in place, so the other settings must come through
    // unchanged as well.
    SettingsRecord expected = Settings;
    (c.res ? expected.Res : expected.Palette) = c.after;
    Run(std::string(1, c.key) + " ");
    EXPECT_EQ(Describe(Settings), Describe(expected)) << "key '" << c.key << "' from " << c.before;
  }
}

TEST_F(SettingsScreenTest, OtherKeysChangeNothingAndRedraw) {
  // {End} arrives as 0 and then its scan code 79, which is 'O'.
  for (const char* script : {"O", "o", "x", "P", "q", "{Esc}", "{End}", "{Enter}", "a"}) {
    Settings = SettingsRecord{};
    // 128 lies far from both limits, so a key wrongly taken as a step in either direction would
    // show instead of being stopped by a guard.
    Settings.Delay = 128;
    Settings.Static = 128;
    Settings.Timer = 128;
    const SettingsRecord before = Settings;
    const auto shown = Run(std::string(script) + " ");
    EXPECT_EQ(Describe(Settings), Describe(before)) << script;
    // At least two rather than exactly two, because {End} counts as two keys and brings one more
    // redraw.
    ASSERT_GE(shown.size(), 2u);
    // Redrawn: the same lines, now on a screen cleared in colour 15.
    for (std::size_t i = 1; i < shown.size(); ++i) {
      for (int cell = 0; cell < kTextColumns * 23; ++cell) {
        const TextCell& a = shown[0].cells[static_cast<std::size_t>(cell)];
        const TextCell& b = shown[i].cells[static_cast<std::size_t>(cell)];
        // Blank cells are skipped since they carry the clearing colour, which is 7 in the first
        // picture and 15 later.
        if (a.character != ' ') {
          EXPECT_EQ(a, b) << script << " cell " << cell;
        }
      }
    }
  }
}

TEST_F(SettingsScreenTest, GradientAdvancesOncePerTwoRetracesAndKeepsFlowingAcrossRedraws) {
  const auto shown = Run("{wait 5}x{wait 3} ");
  ASSERT_EQ(shown.size(), 2u);
  // Five key tests find nothing, the sixth finds "x": six steps of two retraces each.
  EXPECT_EQ(shown[0].retraces, 12u);
  testing::ExpectGradientRotated(shown[0].colors, 6);
  // Three key tests find nothing and the fourth finds Space, so this picture counts 4 x 2 = 8
  // retraces of its own. The rotation is not restarted by the redraw: 6 + 4 = 10 steps in all.
  EXPECT_EQ(shown[1].retraces, 8u);
  testing::ExpectGradientRotated(shown[1].colors, 10);
}

TEST_F(SettingsScreenTest, SpaceLeavesInGraphicsWithTheRebuiltPaletteAndTheLastFrame) {
  // The shared check drives the screen through this callback, which drops the snapshots because
  // only the state after closing matters.
  testing::ExpectLeavesWithRebuiltPaletteAndLastFrame([this](std::string_view script) { Run(script); }, " ", 99);
}

TEST(TextGradient, SetupWritesTheRampIntoEntries57To94Only) {
  // Every entry gets the same marker colour first, so that one the setup did not write can be
  // recognised.
  for (int i = 0; i < 256; ++i) SetDacEntry(static_cast<std::uint8_t>(i), 1, 2, 3);
  SetupTextGradient();
  const ColorTable& t = CurrentColorTable();
  // Red falls from 57 to 0 over the 19 entries up to 76 while blue rises from 6 to 63, 3 a step;
  // then they turn back, reaching 54 and 9 after 18 more. Red and blue add up to 63 at each of
  // these points.
  EXPECT_EQ(t[57], (DacColor{57, 0, 6}));
  EXPECT_EQ(t[76], (DacColor{0, 0, 63}));
  EXPECT_EQ(t[77], (DacColor{3, 0, 60}));
  EXPECT_EQ(t[94], (DacColor{54, 0, 9}));
  for (int i = 0; i < 38; ++i) EXPECT_EQ(t[static_cast<std::size_t>(57 + i)], testing::GradientColor(i)) << 57 + i;
  // Both neighbours of the ramp and the ends of the table still hold the marker.
  for (int i : {0, 55, 56, 95, 255}) EXPECT_EQ(t[static_cast<std::size_t>(i)], (DacColor{1, 2, 3})) << i;
}

TEST(TextGradient, RotationIsACycleOf38WithEntry56Trailing) {
  for (int i = 0; i < 256; ++i) SetDacEntry(static_cast<std::uint8_t>(i), 1, 2, 3);
  SetupTextGradient();
  RotateTextGradient();
  const ColorTable& t = CurrentColorTable();
  // Colours move one entry down: the one from 57 goes to 56 and also comes round to 94, while 57
  // takes the one from 58.
  EXPECT_EQ(t[56], (DacColor{57, 0, 6}));
  EXPECT_EQ(t[57], (DacColor{54, 0, 9}));
  EXPECT_EQ(t[94], (DacColor{57, 0, 6}));
  // One rotation is already done, so 37 more complete the cycle. `t` refers to the live table and
  // shows them without being fetched again.
  for (int step = 2; step <= 38; ++step) RotateTextGradient();
  for (int i = 0; i < 38; ++i) EXPECT_EQ(t[static_cast<std::size_t>(57 + i)], testing::GradientColor(i)) << 57 + i;
  // Entry 56 holds what 57 held before the last rotation. After 37 steps that was the colour first
  // set at 94, so it lags the ramp by one step.
  EXPECT_EQ(t[56], (DacColor{54, 0, 9}));
  for (int i : {0, 55, 95, 255}) EXPECT_EQ(t[static_cast<std::size_t>(i)], (DacColor{1, 2, 3})) << i;
}

}  // namespace
}  // namespace chroma
