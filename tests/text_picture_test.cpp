// The text screen drawn with the 8x16 font, and the keys of the window.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "video/frame.h"
#include "video/text_picture.h"
#include "video/text_screen.h"

#ifdef CHROMA_HAVE_WINDOW
#include "window/window_keys.h"
#endif

namespace chroma {
namespace {

// Checks the font's glyphs, the picture drawn from a frame of text cells, and the bytes that key
// events of the window append to a string. A glyph is read as kGlyphHeight bytes, one per pixel
// row, and counts as blank when all of them are zero. The picture test takes its expected pixels
// from Cp437Glyph, the function the font test examines, so it proves placement and colour rather
// than the shapes. The key tests are built only with window support and call the translation
// functions directly, without opening a window.
bool Blank(const std::uint8_t* glyph) {
  for (int y = 0; y < kGlyphHeight; ++y) {
    if (glyph[y] != 0) return false;
  }
  return true;
}

TEST(TextPictureTest, TheFontHasTheBoxCharactersAndAsciiAsGlyphsOfTheirOwn) {
  const std::uint8_t* question = Cp437Glyph('?');
  ASSERT_FALSE(Blank(question));
  EXPECT_TRUE(Blank(Cp437Glyph(' ')));
  EXPECT_TRUE(Blank(Cp437Glyph(0)));
  std::set<std::string> seen;
  // The int{...} casts give the list a single element type, which the deduced initializer list
  // needs beside the hexadecimal ints.
  for (const int c : {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, int{'A'}, int{'a'}, int{'0'}, int{':'}, int{'"'}, int{'~'}}) {
    const std::uint8_t* glyph = Cp437Glyph(static_cast<std::uint8_t>(c));
    EXPECT_FALSE(Blank(glyph)) << c;
    EXPECT_NE(std::memcmp(glyph, question, kGlyphHeight), 0) << c;
    // The length is passed explicitly because a glyph may hold zero rows, which would end a C
    // string early.
    seen.insert(std::string(reinterpret_cast<const char*>(glyph), kGlyphHeight));
  }
  EXPECT_EQ(seen.size(), 12u) << "each character has its own glyph";
  // The double horizontal line runs through the whole cell, so frame lines join up.
  const std::uint8_t* horizontal = Cp437Glyph(0xCD);
  int full_rows = 0;
  // 0xFF means all eight pixels of the row are lit, so the line reaches both edges of the cell.
  for (int y = 0; y < kGlyphHeight; ++y) full_rows += horizontal[y] == 0xFF ? 1 : 0;
  EXPECT_EQ(full_rows, 2);
}

TEST(TextPictureTest, InkShowsThroughTheCellColorsEntryAndTheBackgroundThroughEntryZero) {
  auto frame = std::make_unique<Frame>();
  frame->mode = DisplayMode::Text;
  for (TextCell& cell : frame->text) cell = {' ', 7};
  // (column, row, character, colour) and the colour-table entry its ink must use.
  struct Case { int column, row; std::uint8_t character, color, entry; };
  // The cells include both ends of the screen and two neighbours in row 0, so a glyph that spills
  // sideways is noticed. Colours 8 to 15 use entries 48 higher (8 gives 56), while colour 6 uses
  // entry 20.
  const Case cases[] = {{0, 0, 0xC9, 8, 56}, {79, 24, 0xBC, 15, 63}, {40, 12, 'A', 6, 20}, {1, 0, 'x', 9, 57}};
  for (const Case& c : cases) frame->text[static_cast<std::size_t>(c.row * kTextColumns + c.column)] = {c.character, c.color};
  // The filler is neither background nor an expected entry, so a pixel that DrawTextPicture leaves
  // unwritten fails the checks below.
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight, 0xEE);
  DrawTextPicture(*frame, picture.data());
  std::size_t ink_total = 0;
  for (const Case& c : cases) {
    const std::uint8_t* glyph = Cp437Glyph(c.character);
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        // For column 79, row 24, x 7 and y 15 this is 399 * 640 + 639 = 255999, the last pixel of
        // the 640x400 picture.
        const std::size_t at = static_cast<std::size_t>((c.row * kGlyphHeight + y) * kTextPictureWidth + c.column * kGlyphWidth + x);
        // The top bit of a row is its leftmost pixel.
        const bool ink = (glyph[y] & (0x80 >> x)) != 0;
        ASSERT_EQ(picture[at], ink ? c.entry : 0) << int(c.character) << " at " << x << "," << y;
        ink_total += ink ? 1 : 0;
      }
    }
  }
  // Guards against blank glyphs, with which the comparisons above would pass without testing any
  // ink.
  EXPECT_GT(ink_total, 40u);
  std::size_t nonzero = 0;
  for (std::uint8_t v : picture) nonzero += v != 0 ? 1 : 0;
  EXPECT_EQ(nonzero, ink_total) << "blank cells are all background";
}

#ifdef CHROMA_HAVE_WINDOW
TEST(WindowKeysTest, KeysWithoutACharacterGiveZeroThenTheirScanCode) {
  struct Case { SDL_Keycode key; std::string keys; };
  // Two-byte sequences are built with an explicit length, since a plain literal would stop at its
  // leading zero and compare as empty.
  const Case cases[] = {
      {SDLK_RETURN, "\r"}, {SDLK_KP_ENTER, "\r"}, {SDLK_ESCAPE, "\x1B"}, {SDLK_BACKSPACE, "\b"}, {SDLK_TAB, "\t"},
      {SDLK_F1, std::string("\0\x3B", 2)}, {SDLK_F10, std::string("\0\x44", 2)}, {SDLK_F11, std::string("\0\x85", 2)},
      {SDLK_F12, std::string("\0\x86", 2)}, {SDLK_HOME, std::string("\0\x47", 2)}, {SDLK_UP, std::string("\0\x48", 2)},
      {SDLK_PAGEUP, std::string("\0\x49", 2)}, {SDLK_LEFT, std::string("\0\x4B", 2)}, {SDLK_RIGHT, std::string("\0\x4D", 2)},
      {SDLK_END, std::string("\0\x4F", 2)}, {SDLK_DOWN, std::string("\0\x50", 2)}, {SDLK_PAGEDOWN, std::string("\0\x51", 2)},
      {SDLK_INSERT, std::string("\0\x52", 2)}, {SDLK_DELETE, std::string("\0\x53", 2)},
      // Keys with a character come as text input; modifiers alone give nothing.
      {SDLK_a, ""}, {SDLK_SPACE, ""}, {SDLK_LSHIFT, ""}, {SDLK_LCTRL, ""},
  };
  for (const Case& c : cases) {
    std::string keys;
    AppendKeyDown(c.key, keys);
    EXPECT_EQ(keys, c.keys) << SDL_GetKeyName(c.key);
  }
}

TEST(WindowKeysTest, TextInputArrivesAsTypedInCodePage437) {
  // Both calls append to this one string, so the final comparison also shows that earlier input is
  // kept.
  std::string keys;
  AppendTextInput("!@\":oO ", keys);
  AppendTextInput("\u2550\u00E9x", keys);  // a box character, one code page 437 does not have here, then x
  // The x follows 0xCD directly: the character without a mapping adds no byte, not even a
  // placeholder.
  EXPECT_EQ(keys, std::string("!@\":oO ") + static_cast<char>(0xCD) + "x");
}
#endif

}  // namespace
}  // namespace chroma
