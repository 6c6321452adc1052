/*
 * Owns the visible picture and the pointers to the two heap buffers, and fills or copies their
 * bytes. Copying onto the visible picture is also what presents a frame.
 */
#include "video/screen_buffer.h"

#include <cstring>
#include <new>

#include "platform/platform.h"

namespace chroma {

namespace {
// The largest offset, 199 * 320 = 63680, still fits in 16 bits.
std::array<std::uint16_t, kScreenHeight> MakeRowOffset() {
  std::array<std::uint16_t, kScreenHeight> table{};
  for (int y = 0; y < kScreenHeight; ++y) table[y] = static_cast<std::uint16_t>(y * kScreenWidth);
  return table;
}
}  // namespace

const std::array<std::uint16_t, kScreenHeight> RowOffset = MakeRowOffset();

ScreenBuffer VgaScreen{};
ScreenBuffer* WorkScreen = nullptr;
ScreenBuffer* SourceScreen = nullptr;

// An allocation failure ends the program through std::bad_alloc: there is no fallback.
void AllocWorkScreen() { WorkScreen = new ScreenBuffer; }
void AllocSourceScreen() { SourceScreen = new ScreenBuffer; }
void FreeWorkScreen() {
  delete WorkScreen;
  // Deleting null does nothing, so a repeated free is harmless.
  WorkScreen = nullptr;
}
void FreeSourceScreen() {
  delete SourceScreen;
  SourceScreen = nullptr;
}

void ClearScreen(ScreenBuffer& buffer, std::uint8_t color) {
  std::memset(buffer.pixels.data(), color, kScreenBytes);
}

void CopyScreen(const ScreenBuffer& source, ScreenBuffer& destination) {
  // memcpy may not overlap, so copying VgaScreen onto itself skips the copy but still presents the
  // frame.
  if (&source != &destination) std::memcpy(destination.pixels.data(), source.pixels.data(), kScreenBytes);
  if (&destination == &VgaScreen) ThePlatform().PresentFrame();
}

void DrawHLine(std::uint16_t x1, std::uint16_t x2, std::uint16_t y, std::uint8_t color,
               ScreenBuffer& buffer) {
  // An empty or reversed run must stop here: a negative length would become a huge size in memset.
  if (x2 <= x1) return;
  std::memset(buffer.pixels.data() + RowOffset[y] + x1, color, x2 - x1);
}

}  // namespace chroma
