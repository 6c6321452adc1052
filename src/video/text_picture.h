// The text screen as a picture, as a PC's text mode draws it: 80x25 cells of an 8x16 font,
// 640x400 pixels of colour indexes, so the frame's colour table gives the colours (ink
// through the cell colour's table entry, background through entry 0). Used by every surface
// that shows text screens, by recordings of them and by the flash analyser.
#pragma once

#include <cstdint>
#include <vector>

#include "video/frame.h"

namespace chroma {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kTextPictureWidth = kTextColumns * kGlyphWidth;    // 640
constexpr int kTextPictureHeight = kTextRows * kGlyphHeight;     // 400

// The 16 rows of the glyph that shows a code page 437 byte; bit 7 is the leftmost pixel.
// Bytes the font cannot show give the glyph of "?"; 0 gives a blank.
const std::uint8_t* Cp437Glyph(std::uint8_t c);

// Draws the frame's text cells into `indexes`, 640x400 bytes, row-major.
void DrawTextPicture(const Frame& frame, std::uint8_t* indexes);

// A frame's picture as colour indexes, row-major.
struct IndexedPicture {
  const std::uint8_t* indexes = nullptr;
  int width = 0;
  int height = 0;
};
// The graphics screen itself (320x200), or the text cells drawn into `text_picture`
// (640x400, sized to fit), which the result then points into.
IndexedPicture FramePicture(const Frame& frame, std::vector<std::uint8_t>& text_picture);

}  // namespace chroma
