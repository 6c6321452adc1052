/*
 * Runs a text-mode loop that draws the flag list afresh after each key and rotates the colour
 * gradient while it waits. PatternScreen edits the shared PatternEnabled flags in place, and
 * DrawPatternScreen restores the rule that one stays on at the next redraw. Both ways out, Space
 * and a quit request, pass through LeaveTextScreen.
 */
#include "screens/pattern_screen.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "platform/quit_request.h"
#include "screens/leave_screen.h"
#include "screens/settings_screen.h"
#include "state/program_state.h"
#include "video/display_mode.h"
#include "video/text_screen.h"

namespace chroma {

namespace {

constexpr int kEntriesPerLine = 6;
constexpr unsigned kGradientStepMs = 50;

void DrawPatternScreen(int selection) {
  ClearTextScreen();
  // Switching off the last pattern lands here on the next redraw: the selected flag goes back to 1
  // before the list is written, so it shows as on.
  if (std::none_of(PatternEnabled.begin(), PatternEnabled.end(), [](std::uint8_t f) { return f == 1; })) {
    WriteText("One pattern must be turned on!");
    EndLine();
    PatternEnabled[static_cast<std::size_t>(selection)] = 1;
  }
  std::uint8_t color = 7;
  for (int k = 0; k < kPatternCount; ++k) {
    ++color;
    SetTextColor(color);
    WriteText("Pattern ");
    WriteNumber(static_cast<unsigned>(k));
    WriteChar(':');
    WriteNumber(PatternEnabled[static_cast<std::size_t>(k)]);
    WriteText(k < 10 ? "  " : " ");
    if ((k + 1) % kEntriesPerLine == 0) {
      color = 7;
      EndLine();
    }
  }
  EndLine();
  EndLine();
  WriteText("Pattern to turn off/on:");
  WriteNumber(static_cast<unsigned>(selection));
  EndLine();
  WriteText("Use [/] to select, space to exit, any other key to enter");
  EndLine();
}

}  // namespace

void PatternScreen() {
  SetTextMode();
  SetupTextGradient();
  int selection = 0;
  for (;;) {
    DrawPatternScreen(selection);
    do {
      ThePlatform().Wait(kGradientStepMs);
      RotateTextGradient();
    } while (!ThePlatform().KeyPressed() && !QuitRequested());
    if (QuitRequested()) break;
    LastKey = ThePlatform().ReadKey();
    if (LastKey == ' ') break;
    if (LastKey == '[') {
      if (selection > 0) --selection;
    } else if (LastKey == ']') {
      if (selection < kPatternCount - 1) ++selection;
    } else {
      std::uint8_t& flag = PatternEnabled[static_cast<std::size_t>(selection)];
      flag = flag == 1 ? 0 : 1;
    }
  }
  // This sets LastKey to 'q', so the Space that closed the screen does not also end the driver's
  // loop.
  LeaveTextScreen();
}

}  // namespace chroma
