// The frame-rate overlay of --show-fps (a screensaver hack's "-fps"): the frames shown each
// second, counted as they are shown, and written in the program's own 8x16 font in the
// lower-left corner of what a surface shows. It is drawn over the shown picture only, never
// into a frame, so recordings and the flash analyser see the frames without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace chroma {

class FrameRateCounter {
 public:
  // One frame shown at `seconds` (any steady clock's seconds). The rate is measured anew
  // over each second.
  void Count(double seconds);
  // "FPS: 59.9", or empty before a whole second has been measured.
  const std::string& Text() const { return text_; }

 private:
  bool started_ = false;
  double start_ = 0;
  int frames_ = 0;
  std::string text_;
};

// Writes `text` into the width x height 32-bit pixels (`pitch` pixels a row), glyphs of
// `scale` times 8x16 in white on a black box, the box's lower-left corner `scale` x 4 pixels
// from the picture's. Characters that do not fit are left out.
void DrawOverlayText(std::string_view text, int scale, std::uint32_t* pixels, int width, int height,
                     std::size_t pitch);

// The glyph scale for a picture `height` pixels high: 1 up to 959 rows, so it reads as a
// text line of a 640x480 screen does.
int OverlayScale(int height);

}  // namespace chroma
