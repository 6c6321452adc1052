/*
 * Keeps the current mode and notifies the platform last on each switch, once the mode, and for
 * text the colours and blank cells, are in place.
 */
#include "video/display_mode.h"

#include "platform/platform.h"
#include "video/color_table.h"
#include "video/text_screen.h"

namespace chroma {

namespace {
DisplayMode gMode = DisplayMode::Text;
}

DisplayMode CurrentDisplayMode() { return gMode; }

void SetGraphicsMode() {
  gMode = DisplayMode::Graphics;
  ThePlatform().ModeChanged();
}

void SetTextMode() {
  gMode = DisplayMode::Text;
  LoadTextModeColors();
  ResetTextScreen();
  ThePlatform().ModeChanged();
}

void WaitRetrace() { ThePlatform().WaitRetrace(); }

}  // namespace chroma
