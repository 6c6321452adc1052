// The frame-rate overlay: the rate counted over each second, and the text written in the
// program's own font in the lower-left corner, over the picture and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "video/frame_rate_overlay.h"
#include "video/text_picture.h"

namespace chroma {
namespace {

struct RateCase {
  double interval;  // seconds between frames
  int frames;       // frames counted
  std::string text;
};

TEST(FrameRateCounterTest, RateOverEachSecond) {
  for (const RateCase& c : {RateCase{1.0 / 60, 30, ""}, RateCase{1.0 / 60, 61, "FPS: 60.0"},
                            RateCase{0.04, 26, "FPS: 25.0"}, RateCase{0.3, 5, "FPS: 3.3"},
                            RateCase{2.5, 2, "FPS: 0.4"}}) {
    FrameRateCounter counter;
    for (int i = 0; i < c.frames; ++i) counter.Count(100.0 + i * c.interval);
    EXPECT_EQ(counter.Text(), c.text) << c.interval << " " << c.frames;
  }
}

// After a slow second the next is measured on its own.
TEST(FrameRateCounterTest, EachSecondAnew) {
  FrameRateCounter counter;
  double t = 5;
  counter.Count(t);
  for (int i = 0; i < 8; ++i) counter.Count(t += 0.125);
  EXPECT_EQ(counter.Text(), "FPS: 8.0");
  for (int i = 0; i < 31; ++i) counter.Count(t += 0.03125);
  EXPECT_EQ(counter.Text(), "FPS: 8.0");  // not yet a whole second
  counter.Count(t += 0.03125);
  EXPECT_EQ(counter.Text(), "FPS: 32.0");
}

constexpr std::uint32_t kBackground = 0xFF123456u;

// A picture with a few pixels to spare at the end of each row, which must stay untouched.
struct Canvas {
  int width, height;
  std::size_t pitch;
  std::vector<std::uint32_t> pixels;
  Canvas(int w, int h) : width(w), height(h), pitch(static_cast<std::size_t>(w) + 3),
                         pixels(pitch * static_cast<std::size_t>(h), kBackground) {}
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * pitch + x]; }
};

// Each glyph's pixels, in white, at its place in the corner, on a black box; the rest of the
// picture as it was.
TEST(FrameRateOverlayTest, GlyphsInTheLowerLeftCorner) {
  for (const int scale : {1, 2}) {
    Canvas canvas(320, 200);
    const std::string text = "FPS: 59.9";
    DrawOverlayText(text, scale, canvas.pixels.data(), canvas.width, canvas.height, canvas.pitch);
    const int box_x = 4 * scale, box_h = (kGlyphHeight + 2) * scale;
    const int box_y = canvas.height - 4 * scale - box_h;
    const int box_w = (static_cast<int>(text.size()) * kGlyphWidth + 2) * scale;
    for (int y = 0; y < canvas.height; ++y) {
      for (std::size_t x = 0; x < canvas.pitch; ++x) {
        const int ix = static_cast<int>(x);
        const bool in_box = ix >= box_x && ix < box_x + box_w && y >= box_y && y < box_y + box_h;
        std::uint32_t expected = in_box ? 0xFF000000u : kBackground;
        const int gx = ix - box_x - scale, gy = y - box_y - scale;
        if (in_box && gx >= 0 && gy >= 0 && gx < box_w - 2 * scale && gy < kGlyphHeight * scale) {
          const std::uint8_t* glyph = Cp437Glyph(static_cast<std::uint8_t>(text[gx / (kGlyphWidth * scale)]));
          if (glyph[gy / scale] & (0x80u >> (gx / scale % kGlyphWidth))) expected = 0xFFFFFFFFu;
        }
        ASSERT_EQ(canvas.pixels[static_cast<std::size_t>(y) * canvas.pitch + x], expected)
            << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

// Too small for one glyph: nothing; too narrow for the whole text: the glyphs that fit.
TEST(FrameRateOverlayTest, OnlyWhatFits) {
  Canvas tiny(12, 40);
  DrawOverlayText("FPS: 1.0", 1, tiny.pixels.data(), tiny.width, tiny.height, tiny.pitch);
  EXPECT_EQ(std::count(tiny.pixels.begin(), tiny.pixels.end(), kBackground), static_cast<long>(tiny.pixels.size()));
  Canvas narrow(30, 40);
  DrawOverlayText("FPS: 1.0", 1, narrow.pixels.data(), narrow.width, narrow.height, narrow.pitch);
  EXPECT_EQ(narrow.At(4 + 2 + 3 * 8 - 1, 40 - 4 - 1), 0xFF000000u);  // the box of three glyphs
  for (int y = 0; y < narrow.height; ++y) EXPECT_EQ(narrow.At(30, y), kBackground) << y;  // past the width
}

TEST(FrameRateOverlayTest, ScaleFollowsTheHeight) {
  for (const auto& [height, scale] : {std::pair{100, 1}, {480, 1}, {959, 1}, {960, 2}, {1080, 2}, {2160, 4}}) {
    EXPECT_EQ(OverlayScale(height), scale) << height;
  }
}

}  // namespace
}  // namespace chroma
