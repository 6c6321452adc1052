// The 8x16 console font compiled into the program (generated at build time by
// cmake/psf_font_gen.cpp from a PSF font): its glyphs, and which glyph shows a code point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chroma {

struct ConsoleFontMapping {
  char32_t code;
  std::uint16_t glyph;
};

// 16 rows per glyph, top row first; bit 7 of a row is its leftmost pixel.
extern const std::size_t kConsoleFontGlyphCount;
extern const std::uint8_t kConsoleFontGlyphs[][16];
// Sorted by code point.
extern const std::size_t kConsoleFontMapSize;
extern const ConsoleFontMapping kConsoleFontMap[];

}  // namespace chroma
