// Writes the sine and cosine tables and every texture of every pattern, for the check of
// the pattern engine against an independent computation (tests/patterns_check.py).
// Output: SineTable, CosineTable (6284 little-endian singles each), then for patterns
// 0..68 the 320x200 colours, row-major.
#include <cstdint>
#include <cstdio>

#include "patterns/pattern_color.h"
#include "patterns/trig_tables.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dump_textures OUTPUT\n");
    return 2;
  }
  chroma::BuildTrigTables();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fwrite(chroma::SineTable.data(), sizeof(float), chroma::SineTable.size(), out);
  std::fwrite(chroma::CosineTable.data(), sizeof(float), chroma::CosineTable.size(), out);
  static std::uint8_t texture[320 * 200];
  for (int pattern = 0; pattern < chroma::kPatternCount; ++pattern) {
    // Column by column, as the texture generation renders it.
    std::uint8_t column[200];
    for (int x = 0; x < 320; ++x) {
      chroma::RenderPatternColumn(static_cast<std::uint8_t>(pattern), static_cast<std::int16_t>(x), 0,
                                  200, column);
      for (int y = 0; y < 200; ++y) texture[y * 320 + x] = column[y];
    }
    std::fwrite(texture, 1, sizeof texture, out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
