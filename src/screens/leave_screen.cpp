#include "screens/leave_screen.h"

#include "palette/palette.h"
#include "state/program_state.h"
#include "state/settings.h"
#include "video/display_mode.h"
#include "video/screen_buffer.h"

namespace chroma {

void LeaveTextScreen() {
  LastKey = 'q';
  SetGraphicsMode();
  ClearScreen(VgaScreen, 0);
  SetupTricolorPalette();
  TricolorStep();
  if (Settings.Palette == "Simple") SetupSimplePalette();
  if (Settings.Palette == "Bars") SetupBarsPalette();
  // The driver opens a screen only after a show, so the frame is there; without one the
  // cleared picture stays.
  if (WorkScreen != nullptr) CopyScreen(*WorkScreen, VgaScreen);
}

}  // namespace chroma
