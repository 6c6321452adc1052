// What the page's self-tests read from the program: every pattern's texture computed as the
// texture generation does, column by column without static (index.html?textures), and the
// characters of the text screen.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>

#include "patterns/pattern_color.h"
#include "patterns/trig_tables.h"
#include "video/display_mode.h"
#include "video/text_screen.h"

namespace {
std::array<std::uint8_t, 320 * 200> texture;
}  // namespace

// The sine and cosine tables, as the program builds them at start-up; needed before textures.
extern "C" EMSCRIPTEN_KEEPALIVE void chroma_web_build_tables() { chroma::BuildTrigTables(); }

// The 64000 colour indexes of `pattern` (row-major), valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* chroma_web_texture(int pattern) {
  std::array<std::uint8_t, 200> column{};
  for (int x = 0; x < 320; ++x) {
    chroma::RenderPatternColumn(static_cast<std::uint8_t>(pattern), static_cast<std::int16_t>(x), 0, 200,
                                column.data());
    for (int y = 0; y < 200; ++y) texture[static_cast<std::size_t>(y) * 320 + x] = column[y];
  }
  return texture.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int chroma_web_pattern_count() { return chroma::kPatternCount; }

// The text screen as 25 lines of 80 characters (code page 437 beyond ASCII shown as "?"), or
// an empty text in graphics mode.
extern "C" EMSCRIPTEN_KEEPALIVE const char* chroma_web_screen_text() {
  static std::string text;
  text.clear();
  if (chroma::CurrentDisplayMode() != chroma::DisplayMode::Text) return text.c_str();
  const chroma::TextCells& cells = chroma::CurrentTextCells();
  for (int row = 0; row < chroma::kTextRows; ++row) {
    for (int column = 0; column < chroma::kTextColumns; ++column) {
      const std::uint8_t c = cells[static_cast<std::size_t>(row) * chroma::kTextColumns + column].character;
      text.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : (c == 0 ? ' ' : '?'));
    }
    text.push_back('\n');
  }
  return text.c_str();
}
