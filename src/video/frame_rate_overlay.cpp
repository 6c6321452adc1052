/*
 * Turns the times of shown frames into a rate text, and paints text as enlarged glyphs straight
 * into a 32-bit picture.
 */
#include "video/frame_rate_overlay.h"

#include <algorithm>
#include <cstdio>

#include "video/text_picture.h"

namespace chroma {

void FrameRateCounter::Count(double seconds) {
  if (!started_) {
    started_ = true;
    start_ = seconds;
    frames_ = 0;
    return;
  }
  // The first call only sets the start, so intervals are counted: calls at 0, 0.5 and 1.0 seconds
  // give 2 / 1.0, "FPS: 2.0".
  ++frames_;
  const double elapsed = seconds - start_;
  if (elapsed < 1.0) return;
  char text[32];
  std::snprintf(text, sizeof text, "FPS: %.1f", frames_ / elapsed);
  text_ = text;
  // The frame that closes one span also opens the next, so no interval is lost.
  start_ = seconds;
  frames_ = 0;
}

int OverlayScale(int height) { return std::max(1, height / 480); }

void DrawOverlayText(std::string_view text, int scale, std::uint32_t* pixels, int width, int height,
                     std::size_t pitch) {
  constexpr std::uint32_t kInk = 0xFFFFFFFFu;
  constexpr std::uint32_t kBox = 0xFF000000u;
  const int margin = 4 * scale;
  const int pad = scale;
  const int glyph_w = kGlyphWidth * scale;
  const int glyph_h = kGlyphHeight * scale;
  // Demands room for one whole glyph, which keeps the count below at 1 or more and the box inside
  // the picture.
  if (text.empty() || width < margin + 2 * pad + glyph_w || height < margin + 2 * pad + glyph_h) return;
  const int fitting = (width - margin - 2 * pad) / glyph_w;
  const int count = std::min(static_cast<int>(text.size()), fitting);
  const int box_x = margin;
  const int box_y = height - margin - 2 * pad - glyph_h;
  const int box_w = 2 * pad + count * glyph_w;
  const int box_h = 2 * pad + glyph_h;
  for (int y = box_y; y < box_y + box_h; ++y) {
    std::fill_n(pixels + static_cast<std::size_t>(y) * pitch + box_x, box_w, kBox);
  }
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* glyph = Cp437Glyph(static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]));
    const int left = box_x + pad + i * glyph_w;
    for (int y = 0; y < glyph_h; ++y) {
      const unsigned bits = glyph[y / scale];
      std::uint32_t* row = pixels + static_cast<std::size_t>(box_y + pad + y) * pitch + left;
      for (int x = 0; x < glyph_w; ++x) {
        // Each font bit covers scale x scale pixels: at scale 2, x = 0 and 1 both test bit 7.
        if ((bits & (0x80u >> (x / scale))) != 0) row[x] = kInk;
      }
    }
  }
}

}  // namespace chroma
