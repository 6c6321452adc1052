/*
 * Builds a glyph table for the 256 character bytes from the console font once, then draws text
 * cells from it as colour indexes. Callers wanting either mode's picture go through FramePicture,
 * which draws only for text.
 */
#include "video/text_picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "video/console_font.h"
#include "video/text_screen.h"

namespace chroma {

namespace {

// Binary search, so the map must stay sorted by code point. Null means no entry, or an entry whose
// glyph number is out of range.
const std::uint8_t* FindGlyph(char32_t code) {
  const ConsoleFontMapping* end = kConsoleFontMap + kConsoleFontMapSize;
  const ConsoleFontMapping* found = std::lower_bound(
      kConsoleFontMap, end, code, [](const ConsoleFontMapping& m, char32_t c) { return m.code < c; });
  if (found == end || found->code != code || found->glyph >= kConsoleFontGlyphCount) return nullptr;
  return kConsoleFontGlyphs[found->glyph];
}

struct Cp437Font {
  std::array<std::array<std::uint8_t, kGlyphHeight>, 256> glyphs{};
  Cp437Font() {
    const std::uint8_t* question = FindGlyph(U'?');
    // Starts at 1 because byte 0 keeps its zeroed, blank rows. If even "?" has no glyph, the
    // unmatched bytes stay blank too.
    for (int c = 1; c < 256; ++c) {
      const std::uint8_t* glyph = FindGlyph(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
      if (glyph == nullptr) glyph = question;
      if (glyph != nullptr) std::memcpy(glyphs[static_cast<std::size_t>(c)].data(), glyph, kGlyphHeight);
    }
  }
};

const Cp437Font& Font() {
  // Built on first use; later calls share it, so glyph pointers stay valid until the program
  // exits.
  static const Cp437Font font;
  return font;
}

}  // namespace

const std::uint8_t* Cp437Glyph(std::uint8_t c) { return Font().glyphs[c].data(); }

void DrawTextPicture(const Frame& frame, std::uint8_t* indexes) {
  const Cp437Font& font = Font();
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = frame.text[static_cast<std::size_t>(row * kTextColumns + column)];
      const std::uint8_t ink = TextColorEntry(cell.color);
      const auto& glyph = font.glyphs[cell.character];
      // The cell's top-left pixel: row 1, column 2 starts at 1 * 16 * 640 + 2 * 8 = 10256.
      std::uint8_t* out = indexes + static_cast<std::size_t>(row) * kGlyphHeight * kTextPictureWidth +
                          static_cast<std::size_t>(column) * kGlyphWidth;
      for (int y = 0; y < kGlyphHeight; ++y, out += kTextPictureWidth) {
        const unsigned bits = glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < kGlyphWidth; ++x) out[x] = (bits & (0x80u >> x)) != 0 ? ink : std::uint8_t{0};
      }
    }
  }
}

// The result borrows its pixels from the frame or from text_picture, so that owner must outlive it
// and not be resized meanwhile.
IndexedPicture FramePicture(const Frame& frame, std::vector<std::uint8_t>& text_picture) {
  if (frame.mode != DisplayMode::Text) return {frame.pixels.data(), kScreenWidth, kScreenHeight};
  text_picture.resize(static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight);
  DrawTextPicture(frame, text_picture.data());
  return {text_picture.data(), kTextPictureWidth, kTextPictureHeight};
}

}  // namespace chroma
