// Build-time tool: reads an 8x16 PSF console font (version 1 or 2, gzipped or plain) and
// writes a C++ source with its glyphs and its Unicode table (see src/video/console_font.h).
//   psf_font_gen FONT.psf[.gz] OUT.cpp
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

bool ReadAll(const char* path, std::vector<std::uint8_t>& data) {
  gzFile file = gzopen(path, "rb");  // reads plain files as they are
  if (file == nullptr) return false;
  std::uint8_t buffer[16384];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  const bool ok = n == 0;
  gzclose(file);
  return ok;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

int Fail(const char* what) {
  std::fprintf(stderr, "psf_font_gen: %s\n", what);
  return 1;
}

// Decodes one UTF-8 sequence at d[i]; advances i. Returns false on a malformed byte.
bool NextUtf8(const std::vector<std::uint8_t>& d, std::size_t end, std::size_t& i, char32_t& out) {
  const std::uint8_t b = d[i];
  int extra = 0;
  if (b < 0x80) { out = b; extra = 0; }
  else if ((b & 0xE0) == 0xC0) { out = b & 0x1F; extra = 1; }
  else if ((b & 0xF0) == 0xE0) { out = b & 0x0F; extra = 2; }
  else if ((b & 0xF8) == 0xF0) { out = b & 0x07; extra = 3; }
  else return false;
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= end || (d[i] & 0xC0) != 0x80) return false;
    out = (out << 6) | (d[i] & 0x3F);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: psf_font_gen FONT.psf[.gz] OUT.cpp");
  std::vector<std::uint8_t> d;
  if (!ReadAll(argv[1], d)) return Fail("cannot read the font");

  std::size_t glyphs = 0, height = 0, width = 8, offset = 0, bytes_per_glyph = 0;
  bool has_table = false, psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    glyphs = (d[2] & 0x01) ? 512 : 256;
    has_table = (d[2] & 0x06) != 0;
    height = d[3];
    bytes_per_glyph = height;
    offset = 4;
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572u) {
    psf2 = true;
    offset = Le32(d, 8);
    has_table = (Le32(d, 12) & 1) != 0;
    glyphs = Le32(d, 16);
    bytes_per_glyph = Le32(d, 20);
    height = Le32(d, 24);
    width = Le32(d, 28);
  } else {
    return Fail("not a PSF font");
  }
  if (width != 8 || height != 16 || bytes_per_glyph != 16) return Fail("the font is not 8x16");
  const std::size_t table_start = offset + glyphs * bytes_per_glyph;
  if (table_start > d.size()) return Fail("the font is cut short");
  if (!has_table) return Fail("the font has no Unicode table");

  // Unicode table: for each glyph, its single code points (sequences are skipped).
  std::map<char32_t, std::size_t> map;
  std::size_t at = table_start;
  for (std::size_t g = 0; g < glyphs && at < d.size(); ++g) {
    if (!psf2) {
      bool in_sequence = false;
      while (at + 1 < d.size()) {
        const unsigned v = d[at] | (static_cast<unsigned>(d[at + 1]) << 8);
        at += 2;
        if (v == 0xFFFF) break;
        if (v == 0xFFFE) { in_sequence = true; continue; }
        if (!in_sequence) map.emplace(static_cast<char32_t>(v), g);
      }
    } else {
      bool in_sequence = false;
      while (at < d.size()) {
        if (d[at] == 0xFF) { ++at; break; }
        if (d[at] == 0xFE) { in_sequence = true; ++at; continue; }
        char32_t c = 0;
        if (!NextUtf8(d, d.size(), at, c)) return Fail("malformed Unicode table");
        if (!in_sequence) map.emplace(c, g);
      }
    }
  }
  if (map.empty()) return Fail("empty Unicode table");

  std::string out;
  out += "// Generated at build time from ";
  out += argv[1];
  out += " by psf_font_gen; do not edit.\n";
  out += "#include \"video/console_font.h\"\n\nnamespace chroma {\n\n";
  out += "const std::size_t kConsoleFontGlyphCount = " + std::to_string(glyphs) + ";\n";
  out += "const std::uint8_t kConsoleFontGlyphs[][16] = {\n";
  char cell[8];
  for (std::size_t g = 0; g < glyphs; ++g) {
    out += "  {";
    for (std::size_t r = 0; r < 16; ++r) {
      std::snprintf(cell, sizeof cell, "%s0x%02X", r == 0 ? "" : ",", d[offset + g * 16 + r]);
      out += cell;
    }
    out += "},\n";
  }
  out += "};\n\nconst std::size_t kConsoleFontMapSize = " + std::to_string(map.size()) + ";\n";
  out += "const ConsoleFontMapping kConsoleFontMap[] = {\n";
  for (const auto& [code, glyph] : map) {
    out += "  {" + std::to_string(static_cast<unsigned long>(code)) + "u, " + std::to_string(glyph) + "},\n";
  }
  out += "};\n\n}  // namespace chroma\n";

  const std::string temp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary);
    file << out;
    if (!file) return Fail("cannot write the output");
  }
  if (std::rename(temp.c_str(), argv[2]) != 0) return Fail("cannot write the output");
  return 0;
}
