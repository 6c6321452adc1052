/*
 * Runs the text screen that edits the shared Settings in place, and provides the colour cycle that
 * makes its text flow. SettingsScreen draws the whole page, rotates the gradient until a key or a
 * quit request comes, passes the key to ApplySettingsKey and draws again, so a new value shows at
 * once. Text mode and gradient must be set up before the first rotation, which only moves colours
 * already in the table.
 */
#include "screens/settings_screen.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/quit_request.h"
#include "screens/leave_screen.h"
#include "state/program_state.h"
#include "state/settings.h"
#include "video/color_table.h"
#include "video/display_mode.h"
#include "video/text_screen.h"

namespace chroma {

namespace {

constexpr int kFrameInner = 77;

// A count of zero or less writes nothing, so an over-long text in KeyLine simply gets no padding.
void WriteRepeated(char c, int count) {
  for (int i = 0; i < count; ++i) WriteChar(c);
}

// A frame line: corner, 77 characters between, corner.
void FrameLine(std::uint8_t color, char left, char right) {
  SetTextColor(color);
  WriteChar(left);
  WriteRepeated(cp437::kHorizontal, kFrameInner);
  WriteChar(right);
  EndLine();
}

// A line inside the key box: the text padded with blanks to 77 characters.
void KeyLine(std::uint8_t color, std::string_view text) {
  SetTextColor(color);
  WriteChar(cp437::kVertical);
  WriteText(text);
  WriteRepeated(' ', kFrameInner - static_cast<int>(text.size()));
  WriteChar(cp437::kVertical);
  EndLine();
}

void NumberLine(std::uint8_t color, std::string_view before, unsigned value, std::string_view after) {
  SetTextColor(color);
  WriteText(before);
  WriteNumber(value);
  WriteText(after);
  EndLine();
}

void TextLine(std::uint8_t color, std::string_view before, std::string_view value, std::string_view after) {
  SetTextColor(color);
  WriteText(before);
  WriteText(value);
  WriteText(after);
  EndLine();
}

void DrawSettingsScreen() {
  ClearTextScreen();
  SetTextColor(8);
  WriteChar(cp437::kTopLeft);
  // 27, the 22 characters of the title and 28 make 77, so the corners line up with those of
  // FrameLine.
  WriteRepeated(cp437::kHorizontal, 27);
  WriteText(" Chromaspindle Config ");
  WriteRepeated(cp437::kHorizontal, 28);
  WriteChar(cp437::kTopRight);
  EndLine();
  FrameLine(9, cp437::kBottomLeft, cp437::kBottomRight);
  NumberLine(10, "Current draw delay is-", Settings.Delay, "ms (0 to 255)");
  // "pallete" and "Pattern's" below are the screen's own spelling, kept on purpose.
  NumberLine(11, "Current pallete shift delay is-", Settings.LPS, "LPS (Lines Drawn Per Shift) (1 to 159)");
  NumberLine(12, "The pattern is-", Settings.Pattern, " (0 to 68)");
  TextLine(13, "Resolution is set to-", Settings.Res, " (High to Low)");
  TextLine(14, "Palette type is set to-", Settings.Palette, " (Bars,Tricolor or Simple)");
  NumberLine(15, "Pattern's switch every-", Settings.Timer, " mins (1 to 255)");
  NumberLine(14, "The current mirroring mode is-", Settings.Mirror, " (1 to 9)");
  NumberLine(13, "Static level is now at-", Settings.Static, " (0 to 255)");
  FrameLine(12, cp437::kTopLeft, cp437::kTopRight);
  KeyLine(11, "1/2-Delay down/up");
  KeyLine(9, "3/4-LPS down/up");
  KeyLine(10, "5/6-Pattern down/up");
  KeyLine(9, "7/8-Resolution down/up");
  KeyLine(8, "9/0-Palette type down/up");
  KeyLine(9, "-/=-Time between pattern switching down/up");
  KeyLine(10, "[/]-Mirroring mode down/up");
  KeyLine(11, ";/'-Static increase/decrease");
  KeyLine(12, "");
  KeyLine(13, "Shift+# will move quickly");
  KeyLine(14, "Space-Exit");
  FrameLine(15, cp437::kBottomLeft, cp437::kBottomRight);
}

// value - step when value is above `floor`, else unchanged.
template <typename T>
void StepDown(T& value, unsigned floor, unsigned step) {
  // The limit is tested before the step, so a floor below step - 1 could take the value under
  // zero. Floor 4 with step 5 takes 5 to 0 and leaves 4 alone.
  if (value > floor) value = static_cast<T>(value - step);
}

// value + step when value is below `ceiling`, else unchanged.
template <typename T>
void StepUp(T& value, unsigned ceiling, unsigned step) {
  // Ceiling 250 with step 5 takes 249 to 254 and leaves 250 alone, so the result stays within 255.
  if (value < ceiling) value = static_cast<T>(value + step);
}

// One place along a list of three, toward `to`; the end stays.
void MoveText(std::string& value, std::string_view middle, std::string_view to, std::string_view from) {
  // With middle Tricolor, to Bars and from Simple, repeated calls go from Simple to Tricolor to
  // Bars and then stay.
  if (value == middle) {
    value = to;
  } else if (value == from) {
    value = middle;
  }
}

// The change one key makes; keys without a step change nothing.
void ApplySettingsKey(char key) {
  switch (key) {
    case '1': StepDown(Settings.Delay, 0, 1); break;
    case '2': StepUp(Settings.Delay, 255, 1); break;
    case '!': StepDown(Settings.Delay, 5, 5); break;
    case '@': StepUp(Settings.Delay, 250, 5); break;
    case '3': StepDown(Settings.LPS, 1, 1); break;
    case '4': StepUp(Settings.LPS, 159, 1); break;
    case '#': StepDown(Settings.LPS, 5, 5); break;
    case '$': StepUp(Settings.LPS, 154, 5); break;
    case '5': StepDown(Settings.Pattern, 0, 1); break;
    case '6': StepUp(Settings.Pattern, kPatternCount - 1, 1); break;
    case '%': StepDown(Settings.Pattern, 4, 5); break;
    case '^': StepUp(Settings.Pattern, 59, 5); break;
    case '7': MoveText(Settings.Res, "Medium", "Low", "High"); break;
    case '8': MoveText(Settings.Res, "Medium", "High", "Low"); break;
    case '9': MoveText(Settings.Palette, "Tricolor", "Bars", "Simple"); break;
    case '0': MoveText(Settings.Palette, "Tricolor", "Simple", "Bars"); break;
    case '-': StepDown(Settings.Timer, 1, 1); break;
    case '=': StepUp(Settings.Timer, 255, 1); break;
    case '_': StepDown(Settings.Timer, 6, 5); break;
    case '+': StepUp(Settings.Timer, 249, 5); break;
    case '[': StepDown(Settings.Mirror, 1, 1); break;
    case ']': StepUp(Settings.Mirror, 9, 1); break;
    case ';': StepDown(Settings.Static, 0, 1); break;
    case '\'': StepUp(Settings.Static, 255, 1); break;
    case ':': StepDown(Settings.Static, 6, 5); break;
    case '"': StepUp(Settings.Static, 249, 5); break;
    default: break;
  }
}

}  // namespace

void SetupTextGradient() {
  int c = 1;
  int d = 1;
  for (int k = 57; k <= 94; ++k) {
    // c climbs from 2 at entry 57 to 21 at entry 76; there the sign flips once, and c falls to 3
    // at entry 94. That is one step from the 2 at entry 57, so the cycle closes without a jump.
    // Red thus runs from 57 to 0 and blue from 6 to 63, both within the 0 to 63 of a VGA colour
    // component.
    if (c > 20) d = -d;
    c += d;
    SetDacEntry(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(63 - 3 * c), 0,
                static_cast<std::uint8_t>(3 * c));
  }
}

void RotateTextGradient() {
  std::uint8_t held_red, held_green, held_blue;
  GetDacEntry(57, held_red, held_green, held_blue);
  // Going upward, each entry is read before the next pass overwrites it. Entry 57 is lost when 58
  // is copied down, so its colour is held beforehand for entry 94.
  for (int k = 57; k <= 94; ++k) {
    std::uint8_t red, green, blue;
    GetDacEntry(static_cast<std::uint8_t>(k), red, green, blue);
    SetDacEntry(static_cast<std::uint8_t>(k - 1), red, green, blue);
  }
  SetDacEntry(94, held_red, held_green, held_blue);
}

void SettingsScreen() {
  SetTextMode();
  SetupTextGradient();
  for (;;) {
    DrawSettingsScreen();
    do {
      // Two retraces per step set the speed of the flow.
      WaitRetrace();
      WaitRetrace();
      RotateTextGradient();
    } while (!ThePlatform().KeyPressed() && !QuitRequested());
    // Tested before ReadKey, since a quit request can end the wait with no key pressed.
    if (QuitRequested()) break;
    LastKey = ThePlatform().ReadKey();
    if (LastKey == ' ') break;
    ApplySettingsKey(LastKey);
  }
  // Replaces the closing Space in LastKey, which would otherwise end the driver's loop as well.
  LeaveTextScreen();
}

}  // namespace chroma
