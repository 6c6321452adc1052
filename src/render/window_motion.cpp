/*
 * Bounces the window offset one pixel per pass, then paces palette steps and waits column by
 * column.
 */
#include "render/window_motion.h"

#include "platform/platform.h"
#include "render/flash_limiter.h"
#include "state/settings.h"

namespace chroma {

std::uint16_t WindowX = 0, WindowY = 0;
std::int8_t StepX = 1, StepY = 1;

void OffsetStep(std::uint16_t XLo, std::uint16_t XHi, std::uint16_t YLo, std::uint16_t YHi) {
  // The test precedes the move, so the offset overshoots by one: with XHi 159 it reaches 160, then
  // turns back to 159.
  if (WindowX > XHi || WindowX < XLo) StepX = static_cast<std::int8_t>(-StepX);
  WindowX = static_cast<std::uint16_t>(WindowX + StepX);
  if (WindowY > YHi || WindowY < YLo) StepY = static_cast<std::int8_t>(-StepY);
  WindowY = static_cast<std::uint16_t>(WindowY + StepY);
}

void ColumnStep(std::uint16_t c) {
  // LPS is kept in 1..159; a 0 that slipped through steps at every column.
  const unsigned lps = Settings.LPS == 0 ? 1u : Settings.LPS;
  // Column 0 steps at any LPS.
  if (c % lps == 0) PacedPaletteStep();
  ThePlatform().Wait(Settings.Delay);
}

}  // namespace chroma
