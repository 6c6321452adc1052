#include "terminal/half_block_renderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace chroma {

namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr std::string_view kUpperHalfBlockUtf8 = "\xe2\x96\x80";
constexpr std::string_view kLowerHalfBlockUtf8 = "\xe2\x96\x84";
constexpr std::string_view kFullBlockUtf8 = "\xe2\x96\x88";
constexpr Rgb kBlack{0, 0, 0};
constexpr std::string_view kBeginSync = "\x1b[?2026h";
constexpr std::string_view kEndSync = "\x1b[?2026l";

// A blank shows only its background; its foreground is kept equal to it, so two blanks of
// one background compare equal.
ShownCell Cell(char32_t glyph, Rgb fg, Rgb bg) {
  if (glyph == U' ') fg = bg;
  return {glyph, fg, bg};
}

void LayOut(TerminalSize size, DisplayMode mode, bool square_pixels, TerminalScreen& screen) {
  screen.size = size;
  screen.mode = mode;
  screen.square_pixels = square_pixels;
  screen.laid_out = true;
  screen.cells.assign(static_cast<std::size_t>(size.columns) * static_cast<std::size_t>(size.rows), ShownCell{});
  screen.fg_known = screen.bg_known = false;
  screen.x_begin.clear();
  screen.x_end.clear();
  screen.y_begin.clear();
  screen.y_end.clear();
  screen.reciprocal.clear();
  if (mode == DisplayMode::Text) {
    screen.picture = {(size.columns - kTextColumns) / 2, (size.rows - kTextRows) / 2, kTextColumns, kTextRows};
    return;
  }
  const PictureLayout p = FitPicture(size, square_pixels);
  screen.picture = p;
  const int half_rows = 2 * p.rows;
  for (int c = 0; c < p.columns; ++c) {
    const int begin = c * kScreenWidth / p.columns;
    const int end = std::max(begin + 1, (c + 1) * kScreenWidth / p.columns);
    screen.x_begin.push_back(static_cast<std::uint16_t>(begin));
    screen.x_end.push_back(static_cast<std::uint16_t>(end));
  }
  for (int h = 0; h < half_rows; ++h) {
    const int begin = h * kScreenHeight / half_rows;
    const int end = std::max(begin + 1, (h + 1) * kScreenHeight / half_rows);
    screen.y_begin.push_back(static_cast<std::uint16_t>(begin));
    screen.y_end.push_back(static_cast<std::uint16_t>(end));
  }
  for (int h = 0; h < half_rows; ++h) {
    for (int c = 0; c < p.columns; ++c) {
      const std::uint32_t count = static_cast<std::uint32_t>(screen.y_end[h] - screen.y_begin[h]) *
                                  static_cast<std::uint32_t>(screen.x_end[c] - screen.x_begin[c]);
      screen.reciprocal.push_back(((1u << 24) + count / 2) / count);
    }
  }
}

// Three channel sums in one word, 21 bits each: a row of up to 320 pixels of 255 fits.
constexpr int kChannelBits = 21;
constexpr std::uint64_t kChannelMask = (std::uint64_t{1} << kChannelBits) - 1;

// The picture's half cells: the mean colour of the pixels each one covers.
void ComposeGraphics(const Frame& frame, TerminalScreen& screen) {
  const PictureLayout& p = screen.picture;
  std::uint64_t packed[256];
  for (int i = 0; i < 256; ++i) {
    const Rgb c = frame.colors[static_cast<std::size_t>(i)];
    packed[i] = std::uint64_t{c.r} | (std::uint64_t{c.g} << kChannelBits) | (std::uint64_t{c.b} << (2 * kChannelBits));
  }
  std::uint32_t sums[2][kScreenWidth][3];  // per half of the cell row and column: r, g, b
  for (int r = 0; r < p.rows; ++r) {
    for (int half = 0; half < 2; ++half) {
      const int h = 2 * r + half;
      std::uint32_t(*cell_sums)[3] = sums[half];
      std::fill(&cell_sums[0][0], &cell_sums[0][0] + 3 * p.columns, 0u);
      for (int y = screen.y_begin[h]; y < screen.y_end[h]; ++y) {
        const std::uint8_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * kScreenWidth;
        for (int c = 0; c < p.columns; ++c) {
          std::uint64_t sum = 0;
          for (int x = screen.x_begin[c]; x < screen.x_end[c]; ++x) sum += packed[row[x]];
          cell_sums[c][0] += static_cast<std::uint32_t>(sum & kChannelMask);
          cell_sums[c][1] += static_cast<std::uint32_t>((sum >> kChannelBits) & kChannelMask);
          cell_sums[c][2] += static_cast<std::uint32_t>(sum >> (2 * kChannelBits));
        }
      }
    }
    const std::size_t base = static_cast<std::size_t>(p.top + r) * static_cast<std::size_t>(screen.size.columns) +
                             static_cast<std::size_t>(p.left);
    const std::uint32_t* top_recip = screen.reciprocal.data() + static_cast<std::size_t>(2 * r) * p.columns;
    const std::uint32_t* bottom_recip = top_recip + p.columns;
    auto mean = [](std::uint32_t sum, std::uint32_t recip) {
      const std::uint64_t value = (static_cast<std::uint64_t>(sum) * recip + (1u << 23)) >> 24;
      return static_cast<std::uint8_t>(std::min<std::uint64_t>(value, 255));
    };
    for (int c = 0; c < p.columns; ++c) {
      const Rgb top{mean(sums[0][c][0], top_recip[c]), mean(sums[0][c][1], top_recip[c]),
                    mean(sums[0][c][2], top_recip[c])};
      const Rgb bottom{mean(sums[1][c][0], bottom_recip[c]), mean(sums[1][c][1], bottom_recip[c]),
                       mean(sums[1][c][2], bottom_recip[c])};
      screen.next[base + static_cast<std::size_t>(c)] =
          top == bottom ? Cell(U' ', top, top) : Cell(kUpperHalfBlock, top, bottom);
    }
  }
}

void PutText(TerminalScreen& screen, int row, int column, std::string_view text, Rgb fg, Rgb bg) {
  if (row < 0 || row >= screen.size.rows) return;
  for (char ch : text) {
    if (column >= 0 && column < screen.size.columns) {
      screen.next[static_cast<std::size_t>(row) * static_cast<std::size_t>(screen.size.columns) +
                  static_cast<std::size_t>(column)] = Cell(static_cast<unsigned char>(ch), fg, bg);
    }
    ++column;
  }
}

void ComposeText(const Frame& frame, TerminalScreen& screen) {
  const Rgb background = TextColorRgb(frame, 0);
  const TerminalSize size = screen.size;
  if (size.columns < kTextScreenMinColumns || size.rows < kTextScreenMinRows) {
    const std::string have = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    const std::string lines[] = {"Terminal too small", "for the text screen:", "80x25 needed, " + have + " here.",
                                 "Please enlarge it."};
    const int first = size.rows / 2 - 2;
    for (int i = 0; i < 4; ++i) {
      const int width = static_cast<int>(lines[i].size());
      PutText(screen, first + i, std::max(0, (size.columns - width) / 2), lines[i], Rgb{170, 170, 170}, kBlack);
    }
    return;
  }
  const PictureLayout& p = screen.picture;
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) {
      const TextCell& cell = frame.text[static_cast<std::size_t>(r * kTextColumns + c)];
      const char32_t glyph = cell.character == 0 ? U' ' : Cp437ToUnicode(cell.character);
      screen.next[static_cast<std::size_t>(p.top + r) * static_cast<std::size_t>(size.columns) +
                  static_cast<std::size_t>(p.left + c)] = Cell(glyph, TextColorRgb(frame, cell.color), background);
    }
  }
}

// Decimal forms of 0..255 for the colour sequences: length, then up to three digits.
struct DecimalTable {
  char text[256][4];
  constexpr DecimalTable() : text{} {
    for (int v = 0; v < 256; ++v) {
      const int n = v >= 100 ? 3 : v >= 10 ? 2 : 1;
      text[v][0] = static_cast<char>(n);
      for (int k = n, x = v; k >= 1; --k, x /= 10) text[v][k] = static_cast<char>('0' + x % 10);
    }
  }
};
constexpr DecimalTable kDecimal;

// Writes into a buffer made large enough beforehand.
struct Writer {
  char* at;
  void Put(char c) { *at++ = c; }
  void Put(std::string_view s) {
    std::memcpy(at, s.data(), s.size());
    at += s.size();
  }
  void Byte(std::uint8_t v) {
    const char* d = kDecimal.text[v];
    std::memcpy(at, d + 1, 3);  // the buffer has room: copying one digit too many is harmless
    at += d[0];
  }
  void Number(unsigned v) {
    char digits[10];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (n > 0) *at++ = digits[--n];
  }
  void Color(Rgb c) {
    Byte(c.r);
    Put(';');
    Byte(c.g);
    Put(';');
    Byte(c.b);
  }
  void Glyph(char32_t c) {
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
      Put(static_cast<char>(u));
    } else if (u < 0x800) {
      Put(static_cast<char>(0xC0 | (u >> 6)));
      Put(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
      Put(static_cast<char>(0xE0 | (u >> 12)));
      Put(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      Put(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      Put(static_cast<char>(0xF0 | (u >> 18)));
      Put(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
      Put(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      Put(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
};

// The most one cell can need: a cursor position, both colours and a glyph.
constexpr std::size_t kMostBytesPerCell = 64;

// Writes the cells that differ from what the terminal shows.
void EmitChanges(TerminalScreen& screen, std::string& out) {
  const int columns = screen.size.columns;
  std::string& buffer = screen.output;
  const std::size_t room = kBeginSync.size() + kEndSync.size() + screen.cells.size() * kMostBytesPerCell;
  if (buffer.size() < room) buffer.resize(room);
  Writer w{buffer.data()};
  w.Put(kBeginSync);
  bool any = false;
  int cursor_row = -1, cursor_column = -1;  // -1: not known
  std::size_t i = 0;
  for (int r = 0; r < screen.size.rows; ++r) {
    for (int c = 0; c < columns; ++c, ++i) {
      const ShownCell& want = screen.next[i];
      ShownCell& have = screen.cells[i];
      if (want == have) continue;
      any = true;
      if (cursor_row == r && cursor_column < c) {
        w.Put("\x1b[");
        if (c - cursor_column > 1) w.Number(static_cast<unsigned>(c - cursor_column));
        w.Put('C');
      } else if (cursor_row != r || cursor_column != c) {
        w.Put("\x1b[");
        w.Number(static_cast<unsigned>(r + 1));
        w.Put(';');
        w.Number(static_cast<unsigned>(c + 1));
        w.Put('H');
      }
      // A cell may be drawn in another form that needs fewer colour changes: a half block
      // upside down (lower half block, colours swapped), a plain cell as a full block in
      // the foreground colour.
      auto matches_fg = [&](Rgb c) { return screen.fg_known && screen.fg == c; };
      auto matches_bg = [&](Rgb c) { return screen.bg_known && screen.bg == c; };
      std::string_view glyph_bytes;
      Rgb fg = want.fg, bg = want.bg;
      bool set_fg = false, set_bg = false;
      if (want.glyph == kUpperHalfBlock) {
        const int upright = !matches_fg(want.fg) + !matches_bg(want.bg);
        const int flipped = !matches_fg(want.bg) + !matches_bg(want.fg);
        if (flipped < upright) {
          std::swap(fg, bg);
          glyph_bytes = kLowerHalfBlockUtf8;
        } else {
          glyph_bytes = kUpperHalfBlockUtf8;
        }
        set_fg = !matches_fg(fg);
        set_bg = !matches_bg(bg);
      } else if (want.glyph == U' ') {
        if (!matches_bg(want.bg) && matches_fg(want.fg)) {
          glyph_bytes = kFullBlockUtf8;
        } else {
          glyph_bytes = " ";
          set_bg = !matches_bg(bg);
        }
      } else {
        set_fg = !matches_fg(fg);
        set_bg = !matches_bg(bg);
      }
      if (set_fg || set_bg) {
        w.Put("\x1b[");
        if (set_fg) {
          w.Put("38;2;");
          w.Color(fg);
          if (set_bg) w.Put(';');
          screen.fg = fg;
          screen.fg_known = true;
        }
        if (set_bg) {
          w.Put("48;2;");
          w.Color(bg);
          screen.bg = bg;
          screen.bg_known = true;
        }
        w.Put('m');
      }
      if (!glyph_bytes.empty()) {
        w.Put(glyph_bytes);
      } else {
        w.Glyph(want.glyph);
      }
      have = want;
      cursor_row = r;
      cursor_column = c + 1;
      // After the last column the cursor waits to wrap; only an absolute move is safe then.
      if (cursor_column >= columns) cursor_row = -1;
    }
  }
  if (!any) return;
  w.Put(kEndSync);
  out.append(buffer.data(), static_cast<std::size_t>(w.at - buffer.data()));
}

}  // namespace

PictureLayout FitPicture(TerminalSize size, bool square_pixels) {
  if (size.columns <= 0 || size.rows <= 0) return {};
  // Width to height in half cells, which are about square: 4:3, or 320:200 for square pixels.
  const int num = square_pixels ? 8 : 4;
  const int den = square_pixels ? 5 : 3;
  // Never wider than the picture itself: more columns would only repeat pixels.
  const int columns = std::max(1, std::min({size.columns, 2 * size.rows * num / den, kScreenWidth}));
  const int half_rows = (columns * den + num / 2) / num;
  const int rows = std::clamp((half_rows + 1) / 2, 1, size.rows);
  return {(size.columns - columns) / 2, (size.rows - rows) / 2, columns, rows};
}

void RenderToTerminal(const Frame& frame, TerminalSize size, bool square_pixels, TerminalScreen& screen,
                      std::string& out) {
  size.columns = std::clamp(size.columns, 0, 10000);
  size.rows = std::clamp(size.rows, 0, 10000);
  if (!screen.laid_out || screen.size != size || screen.mode != frame.mode ||
      (frame.mode == DisplayMode::Graphics && screen.square_pixels != square_pixels)) {
    LayOut(size, frame.mode, square_pixels, screen);
  }
  const Rgb margin = frame.mode == DisplayMode::Text ? TextColorRgb(frame, 0) : kBlack;
  screen.next.assign(screen.cells.size(), Cell(U' ', margin, margin));
  if (frame.mode == DisplayMode::Graphics) {
    ComposeGraphics(frame, screen);
  } else {
    ComposeText(frame, screen);
  }
  EmitChanges(screen, out);
}

}  // namespace chroma
