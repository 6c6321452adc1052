// A minimal terminal for tests of the terminal display's output: it understands exactly
// the sequences a terminal has to understand for it (cursor position and forward, 24-bit,
// 256 and 16 colours, synchronized output) and fails the test on anything else. Palette
// colours are kept as the colours the terminal display takes them to show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_colors.h"
#include "video/frame.h"

namespace chroma::testing {

struct EmulatedCell {
  char32_t glyph = 0;  // 0: never written; a blank's foreground is its background
  Rgb fg{0, 0, 0};
  Rgb bg{0, 0, 0};
  char32_t raw = 0;  // the character as written
};

class TerminalEmulator {
 public:
  TerminalEmulator(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  const EmulatedCell& At(int column, int row) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
  // Cells written by the last Apply, colour sequences (38;2 and 48;2 separately) in it.
  int written = 0;
  int fg_sets = 0;
  int bg_sets = 0;
  int sync_begins = 0;
  int sync_ends = 0;
  // Colour sequences of each kind in the last Apply.
  int direct_sets = 0, indexed_sets = 0, sixteen_sets = 0;
  int lowest_index = 256;  // the lowest 256-colour index set

  void Apply(std::string_view bytes) {
    written = fg_sets = bg_sets = sync_begins = sync_ends = 0;
    direct_sets = indexed_sets = sixteen_sets = 0;
    lowest_index = 256;
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "unexpected escape at " << i;
        std::size_t j = i + 2;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7e)) ++j;
        ASSERT_LT(j, bytes.size());
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
        continue;
      }
      char32_t c = b;
      int extra = 0;
      if (b >= 0xF0) { c = b & 0x07; extra = 3; }
      else if (b >= 0xE0) { c = b & 0x0F; extra = 2; }
      else if (b >= 0xC0) { c = b & 0x1F; extra = 1; }
      else ASSERT_GE(b, 0x20) << "control byte " << int(b);
      for (int k = 0; k < extra; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + 1 + k]) & 0x3F);
      i += 1 + extra;
      ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_)
          << "write outside the screen at " << column_ << "," << row_;
      // Stored in one form: the lower half block as the upper one with its colours
      // swapped, a full block as a blank of its colour.
      EmulatedCell cell{c, fg_, bg_};
      if (c == U'\u2584') cell = {U'\u2580', bg_, fg_};
      if (c == U'\u2588') cell = {U' ', fg_, fg_};
      if (c == U'\u2593') cell = {U'\u2591', bg_, fg_};
      if (cell.glyph == U' ') cell.fg = cell.bg;
      cell.raw = c;
      cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = cell;
      ++written;
      ++column_;
      if (column_ >= columns_) row_ = -1;  // pending wrap: the next write must position first
    }
  }

 private:
  int columns_, rows_;
  std::vector<EmulatedCell> cells_;
  int row_ = -1, column_ = -1;
  Rgb fg_{0, 0, 0}, bg_{0, 0, 0};

  static std::vector<int> Params(std::string_view s) {
    std::vector<int> out{0};
    for (char c : s) {
      if (c == ';') out.push_back(0);
      else if (c >= '0' && c <= '9') out.back() = out.back() * 10 + (c - '0');
    }
    return out;
  }

  void Csi(std::string_view params, char final) {
    if (params == "?2026" && final == 'h') { ++sync_begins; return; }
    if (params == "?2026" && final == 'l') { ++sync_ends; return; }
    const std::vector<int> p = Params(params);
    switch (final) {
      case 'H':
        row_ = (p.size() > 0 && p[0] > 0 ? p[0] : 1) - 1;
        column_ = (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1;
        return;
      case 'J':
        // Erase in display, the whole screen (2): blanks in the background colour.
        ASSERT_EQ(p[0], 2) << "only the whole screen is erased";
        for (EmulatedCell& cell : cells_) cell = {U' ', bg_, bg_, U' '};
        return;
      case 'C':
        ASSERT_GE(row_, 0) << "relative move from an unknown position";
        column_ += p[0] > 0 ? p[0] : 1;
        return;
      case 'm':
        for (std::size_t k = 0; k < p.size(); ++k) {
          if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
            const Rgb c{static_cast<std::uint8_t>(p[k + 2]), static_cast<std::uint8_t>(p[k + 3]),
                        static_cast<std::uint8_t>(p[k + 4])};
            if (p[k] == 38) { fg_ = c; ++fg_sets; } else { bg_ = c; ++bg_sets; }
            ++direct_sets;
            k += 4;
          } else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5 && p[k + 2] < 256) {
            const Rgb c = PaletteColor(p[k + 2]);
            if (p[k] == 38) { fg_ = c; ++fg_sets; } else { bg_ = c; ++bg_sets; }
            ++indexed_sets;
            lowest_index = std::min(lowest_index, p[k + 2]);
            k += 2;
          } else if ((p[k] >= 30 && p[k] <= 37) || (p[k] >= 90 && p[k] <= 97)) {
            fg_ = PaletteColor(p[k] % 10 + (p[k] >= 90 ? 8 : 0));
            ++fg_sets;
            ++sixteen_sets;
          } else if ((p[k] >= 40 && p[k] <= 47) || (p[k] >= 100 && p[k] <= 107)) {
            bg_ = PaletteColor(p[k] % 10 + (p[k] >= 100 ? 8 : 0));
            ++bg_sets;
            ++sixteen_sets;
          } else if (p[k] == 0) {
            fg_ = bg_ = Rgb{0, 0, 0};  // the defaults: light on black, as seen from here
          } else {
            ADD_FAILURE() << "unexpected SGR parameter " << p[k];
          }
        }
        return;
      default:
        ADD_FAILURE() << "unexpected CSI final " << final;
    }
  }
};

}  // namespace chroma::testing
