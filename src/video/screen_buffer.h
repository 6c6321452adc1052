// Screen buffers: the visible 320x200 picture and the two off-screen buffers of a show,
// with whole-buffer clear and copy, pixels and horizontal runs.
#pragma once

#include <array>
#include <cstdint>

namespace chroma {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenBytes = kScreenWidth * kScreenHeight;

// 200 rows of 320 colour indexes, row-major; pixel (x, y) at offset y*320 + x.
struct ScreenBuffer {
  std::array<std::uint8_t, kScreenBytes> pixels;
};

// RowOffset[y] = y*320, ready before main() runs.
extern const std::array<std::uint16_t, kScreenHeight> RowOffset;

// The visible picture. Writing into it changes what the display shows at its next refresh;
// a CopyScreen onto it is a frame shown.
extern ScreenBuffer VgaScreen;
// The buffers of the running show; null while none is allocated.
extern ScreenBuffer* WorkScreen;
extern ScreenBuffer* SourceScreen;

void AllocWorkScreen();
void AllocSourceScreen();
void FreeWorkScreen();
void FreeSourceScreen();

void ClearScreen(ScreenBuffer& buffer, std::uint8_t color);
// Copies all 64000 bytes; a copy onto VgaScreen hands the frame to the display.
void CopyScreen(const ScreenBuffer& source, ScreenBuffer& destination);

// Callers keep x < 320, y < 200 and x1 <= x2 <= 320; nothing is checked.
inline void PutPixel(std::uint16_t x, std::uint16_t y, std::uint8_t color, ScreenBuffer& buffer) {
  buffer.pixels[RowOffset[y] + x] = color;
}
inline std::uint8_t GetPixel(std::uint16_t x, std::uint16_t y, const ScreenBuffer& buffer) {
  return buffer.pixels[RowOffset[y] + x];
}
// Sets pixels x1 <= x < x2 of row y.
void DrawHLine(std::uint16_t x1, std::uint16_t x2, std::uint16_t y, std::uint8_t color,
               ScreenBuffer& buffer);

}  // namespace chroma
