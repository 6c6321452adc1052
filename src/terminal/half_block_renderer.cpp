#include "terminal/half_block_renderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "terminal/terminal_colors.h"
#include "video/picture_scaling.h"

namespace chroma {

namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr char32_t kLowerHalfBlock = U'\u2584';
constexpr char32_t kFullBlock = U'\u2588';
constexpr char32_t kShades[4] = {U' ', U'\u2591', U'\u2592', U'\u2593'};  // by quarters covered
constexpr Rgb kBlack{0, 0, 0};
constexpr std::string_view kBeginSync = "\x1b[?2026h";
constexpr std::string_view kEndSync = "\x1b[?2026l";
constexpr int kWhite16 = 15, kBlack16 = 0;

// A blank shows only its background; its foreground is kept equal to it, so two blanks of
// one background compare equal.
ShownCell Cell(char32_t glyph, Pen fg, Pen bg) {
  if (glyph == U' ') fg = bg;
  return {glyph, fg, bg};
}

// The pen of a colour in the terminal's depth (none: 0).
Pen PenOf(ColorDepth depth, Rgb c) {
  switch (depth) {
    case ColorDepth::Full: return (Pen{c.r} << 16) | (Pen{c.g} << 8) | Pen{c.b};
    case ColorDepth::Palette256: return Nearest256(c);
    case ColorDepth::Palette16: return Nearest16(c);
    case ColorDepth::Mono: return 0;
  }
  return 0;
}

Rgb ColorOfPen(ColorDepth depth, Pen pen) {
  if (depth == ColorDepth::Full) {
    return {static_cast<std::uint8_t>(pen >> 16), static_cast<std::uint8_t>(pen >> 8), static_cast<std::uint8_t>(pen)};
  }
  return PaletteColor(static_cast<int>(pen & 255));
}

// The glyph of the two halves' lightness when there is no colour: blank, a shade, a full
// block or a half block, whichever comes nearest to both.
char32_t LightnessGlyph(Rgb top, Rgb bottom) {
  struct Choice {
    char32_t glyph;
    int top, bottom;  // quarters lit
  };
  static constexpr Choice kChoices[] = {{U' ', 0, 0}, {kShades[1], 1, 1}, {kShades[2], 2, 2}, {kShades[3], 3, 3},
                                        {kFullBlock, 4, 4}, {kUpperHalfBlock, 4, 0}, {kLowerHalfBlock, 0, 4}};
  static const float kLevels[5] = {GridOklab(ShadeColor({0, kWhite16, kBlack16})).l,
                                   GridOklab(ShadeColor({1, kWhite16, kBlack16})).l,
                                   GridOklab(ShadeColor({2, kWhite16, kBlack16})).l,
                                   GridOklab(ShadeColor({3, kWhite16, kBlack16})).l,
                                   GridOklab(ShadeColor({4, kWhite16, kBlack16})).l};
  const float t = GridOklab(top).l, b = GridOklab(bottom).l;
  char32_t best = U' ';
  float best_error = 1e9f;
  for (const Choice& c : kChoices) {
    const float dt = t - kLevels[c.top], db = b - kLevels[c.bottom];
    const float error = dt * dt + db * db;
    if (error < best_error) {
      best_error = error;
      best = c.glyph;
    }
  }
  return best;
}

// One pixel's lightness in ASCII, darkest first.
char AsciiLightness(Rgb c) {
  static constexpr char kRamp[] = " .:-=+*#%@";
  const float l = GridOklab(c).l;
  const int i = static_cast<int>(l * static_cast<float>(sizeof kRamp - 1));
  return kRamp[std::clamp(i, 0, static_cast<int>(sizeof kRamp - 2))];
}

// A character of the text screens in what ASCII has: the box lines as + - |.
char32_t AsciiGlyph(char32_t c) {
  if (c < 0x80) return c;
  switch (c) {
    case U'\u2500': case U'\u2550': case U'\u2580': case U'\u2584': return U'-';
    case U'\u2502': case U'\u2551': return U'|';
    default: break;
  }
  if (c >= 0x2500 && c <= 0x257F) return U'+';  // corners and crossings
  if (c >= 0x2588 && c <= 0x2593) return U'#';  // blocks and shades
  return U'?';
}

// The cell of a picture cell's two halves in the screen's style.
ShownCell PictureCell(const TerminalStyle& style, Rgb top, Rgb bottom) {
  if (!style.utf8) {
    // One pixel per cell: the mean of both halves as a coloured space.
    const Rgb mean{static_cast<std::uint8_t>((top.r + bottom.r + 1) / 2),
                   static_cast<std::uint8_t>((top.g + bottom.g + 1) / 2),
                   static_cast<std::uint8_t>((top.b + bottom.b + 1) / 2)};
    if (style.depth == ColorDepth::Mono) return Cell(static_cast<char32_t>(AsciiLightness(mean)), 0, 0);
    const Pen pen = PenOf(style.depth, mean);
    return Cell(U' ', pen, pen);
  }
  switch (style.depth) {
    case ColorDepth::Full:
    case ColorDepth::Palette256: {
      const Pen t = PenOf(style.depth, top), b = PenOf(style.depth, bottom);
      return t == b ? Cell(U' ', t, t) : Cell(kUpperHalfBlock, t, b);
    }
    case ColorDepth::Palette16: {
      const SixteenCell c = Draw16(top, bottom);
      if (c.half_block) return c.fg == c.bg ? Cell(U' ', c.bg, c.bg) : Cell(kUpperHalfBlock, c.fg, c.bg);
      return Cell(kShades[c.mix.coverage], c.mix.fg, c.mix.bg);
    }
    case ColorDepth::Mono:
      return Cell(LightnessGlyph(top, bottom), 0, 0);
  }
  return Cell(U' ', 0, 0);
}

void LayOut(TerminalSize terminal, DisplayMode mode, bool square_pixels, TerminalScreen& screen) {
  const TerminalSize size{std::min(terminal.columns, kMostDrawnColumns), std::min(terminal.rows, kMostDrawnRows)};
  screen.laid_out_style = screen.style;
  screen.terminal = terminal;
  screen.size = size;
  screen.origin_left = (terminal.columns - size.columns) / 2;
  screen.origin_top = (terminal.rows - size.rows) / 2;
  screen.clear_around = size != terminal;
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
  // Each column and half row covers the pixels from the one it shows at every other surface
  // (SourceIndex) to the next one's; at least that one pixel.
  const int half_rows = 2 * p.rows;
  for (int c = 0; c < p.columns; ++c) {
    const int begin = SourceIndex(c, p.columns, kScreenWidth);
    const int end = std::max(begin + 1, SourceIndex(c + 1, p.columns, kScreenWidth));
    screen.x_begin.push_back(static_cast<std::uint16_t>(begin));
    screen.x_end.push_back(static_cast<std::uint16_t>(end));
  }
  for (int h = 0; h < half_rows; ++h) {
    const int begin = SourceIndex(h, half_rows, kScreenHeight);
    const int end = std::max(begin + 1, SourceIndex(h + 1, half_rows, kScreenHeight));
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
      screen.next[base + static_cast<std::size_t>(c)] = PictureCell(screen.style, top, bottom);
    }
  }
}

// A character of text in the screen's style.
ShownCell TextCellOf(const TerminalStyle& style, char32_t glyph, Rgb fg, Rgb bg) {
  if (!style.utf8) glyph = AsciiGlyph(glyph);
  return Cell(glyph, PenOf(style.depth, fg), PenOf(style.depth, bg));
}

void PutText(TerminalScreen& screen, int row, int column, std::string_view text, Rgb fg, Rgb bg) {
  if (row < 0 || row >= screen.size.rows) return;
  for (char ch : text) {
    if (column >= 0 && column < screen.size.columns) {
      screen.next[static_cast<std::size_t>(row) * static_cast<std::size_t>(screen.size.columns) +
                  static_cast<std::size_t>(column)] = TextCellOf(screen.style, static_cast<unsigned char>(ch), fg, bg);
    }
    ++column;
  }
}

void ComposeText(const Frame& frame, TerminalScreen& screen) {
  const Rgb background = TextColorRgb(frame, 0);
  const TerminalSize size = screen.size;
  if (size.columns < kTextScreenMinColumns || size.rows < kTextScreenMinRows) {
    const std::string have = std::to_string(screen.terminal.columns) + "x" + std::to_string(screen.terminal.rows);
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
                  static_cast<std::size_t>(p.left + c)] =
          TextCellOf(screen.style, glyph, TextColorRgb(frame, cell.color), background);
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
  // The parameters of a colour: `base` 38 for the foreground, 48 for the background.
  void Color(ColorDepth depth, int base, Pen pen) {
    switch (depth) {
      case ColorDepth::Full:
        Byte(static_cast<std::uint8_t>(base));
        Put(";2;");
        Byte(static_cast<std::uint8_t>(pen >> 16));
        Put(';');
        Byte(static_cast<std::uint8_t>(pen >> 8));
        Put(';');
        Byte(static_cast<std::uint8_t>(pen));
        return;
      case ColorDepth::Palette256:
        Byte(static_cast<std::uint8_t>(base));
        Put(";5;");
        Byte(static_cast<std::uint8_t>(pen));
        return;
      case ColorDepth::Palette16:
        // 30..37 and 40..47, the bright ones 90..97 and 100..107.
        Number(static_cast<unsigned>(base - 8 + (pen >= 8 ? 60 : 0)) + (pen & 7));
        return;
      case ColorDepth::Mono:
        return;
    }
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

// The same look the other way round, with foreground and background swapped; 0 for none.
char32_t Flipped(char32_t glyph) {
  switch (glyph) {
    case kUpperHalfBlock: return kLowerHalfBlock;
    case kLowerHalfBlock: return kUpperHalfBlock;
    case kShades[1]: return kShades[3];
    case kShades[2]: return kShades[2];
    case kShades[3]: return kShades[1];
    default: return 0;
  }
}

// The whole terminal in the margin colour; the cells drawn follow.
void ClearAround(TerminalScreen& screen, Writer& w) {
  const ColorDepth depth = screen.style.depth;
  w.Put("\x1b[");
  if (depth != ColorDepth::Mono) {
    w.Color(depth, 48, screen.margin);
    screen.bg = screen.margin;
    screen.bg_known = true;
  } else {
    w.Put('0');
  }
  w.Put("m\x1b[2J");
  screen.clear_around = false;
}

// Moves the cursor to cell (r, c) from (cursor_row, cursor_column), if it is not there:
// forwards along the row when it is on it, else to the cell's place.
void MoveCursor(const TerminalScreen& screen, int r, int c, int cursor_row, int cursor_column, Writer& w) {
  if (cursor_row == r && cursor_column < c) {
    w.Put("\x1b[");
    if (c - cursor_column > 1) w.Number(static_cast<unsigned>(c - cursor_column));
    w.Put('C');
  } else if (cursor_row != r || cursor_column != c) {
    w.Put("\x1b[");
    w.Number(static_cast<unsigned>(screen.origin_top + r + 1));
    w.Put(';');
    w.Number(static_cast<unsigned>(screen.origin_left + c + 1));
    w.Put('H');
  }
}

// A cell as it is written: its glyph and colours, and which of the colours must be set.
struct CellForm {
  char32_t glyph;
  Pen fg, bg;
  bool set_fg = false, set_bg = false;
};

// A cell may be drawn in another form that needs fewer colour changes: a half block or shade
// the other way round (colours swapped), a plain cell as a full block in the foreground
// colour.
CellForm FormOf(const TerminalScreen& screen, const ShownCell& want) {
  auto matches_fg = [&](Pen c) { return screen.fg_known && screen.fg == c; };
  auto matches_bg = [&](Pen c) { return screen.bg_known && screen.bg == c; };
  CellForm form{want.glyph, want.fg, want.bg};
  if (screen.style.depth == ColorDepth::Mono) {
    // Nothing to set.
  } else if (want.glyph == U' ') {
    if (!matches_bg(want.bg) && matches_fg(want.fg) && screen.style.utf8) {
      form.glyph = kFullBlock;
    } else {
      form.set_bg = !matches_bg(form.bg);
    }
  } else {
    const char32_t flipped_glyph = Flipped(want.glyph);
    if (flipped_glyph != 0) {
      const int upright = !matches_fg(want.fg) + !matches_bg(want.bg);
      const int flipped = !matches_fg(want.bg) + !matches_bg(want.fg);
      if (flipped < upright) {
        std::swap(form.fg, form.bg);
        form.glyph = flipped_glyph;
      }
    }
    form.set_fg = !matches_fg(form.fg);
    form.set_bg = !matches_bg(form.bg);
  }
  return form;
}

// Sets the colours the form needs; the terminal then has them.
void SetColors(const CellForm& form, TerminalScreen& screen, Writer& w) {
  if (!form.set_fg && !form.set_bg) return;
  const ColorDepth depth = screen.style.depth;
  w.Put("\x1b[");
  if (form.set_fg) {
    w.Color(depth, 38, form.fg);
    if (form.set_bg) w.Put(';');
    screen.fg = form.fg;
    screen.fg_known = true;
  }
  if (form.set_bg) {
    w.Color(depth, 48, form.bg);
    screen.bg = form.bg;
    screen.bg_known = true;
  }
  w.Put('m');
}

// Writes the cells that differ from what the terminal shows.
void EmitChanges(TerminalScreen& screen, std::string& out) {
  const int columns = screen.size.columns;
  std::string& buffer = screen.output;
  const std::size_t room = kBeginSync.size() + kEndSync.size() + kMostBytesPerCell + screen.cells.size() * kMostBytesPerCell;
  if (buffer.size() < room) buffer.resize(room);
  Writer w{buffer.data()};
  w.Put(kBeginSync);
  bool any = false;
  if (screen.clear_around) {
    ClearAround(screen, w);
    any = true;
  }
  int cursor_row = -1, cursor_column = -1;  // -1: not known
  std::size_t i = 0;
  for (int r = 0; r < screen.size.rows; ++r) {
    for (int c = 0; c < columns; ++c, ++i) {
      const ShownCell& want = screen.next[i];
      ShownCell& have = screen.cells[i];
      if (want == have) continue;
      any = true;
      MoveCursor(screen, r, c, cursor_row, cursor_column, w);
      const CellForm form = FormOf(screen, want);
      SetColors(form, screen, w);
      w.Glyph(form.glyph);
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

void ShownHalves(const TerminalScreen& screen, const ShownCell& cell, Rgb& top, Rgb& bottom) {
  const ColorDepth depth = screen.style.depth;
  if (depth == ColorDepth::Mono) {
    // Light on dark, as a terminal's default colours mostly are.
    auto lit = [](int quarters) { return ShadeColor({static_cast<std::uint8_t>(quarters), kWhite16, kBlack16}); };
    int t = 0, b = 0;
    switch (cell.glyph) {
      case kShades[1]: t = b = 1; break;
      case kShades[2]: t = b = 2; break;
      case kShades[3]: t = b = 3; break;
      case kFullBlock: t = b = 4; break;
      case kUpperHalfBlock: t = 4; break;
      case kLowerHalfBlock: b = 4; break;
      default: {
        // An ASCII character of the lightness ramp, or text.
        const char* ramp = " .:-=+*#%@";
        const char* at = cell.glyph < 0x80 ? std::strchr(ramp, static_cast<int>(cell.glyph)) : nullptr;
        const int level = at == nullptr || cell.glyph == 0 ? 0 : static_cast<int>(at - ramp);
        const std::uint8_t v = static_cast<std::uint8_t>((level * 255 + 5) / 10);
        top = bottom = Rgb{v, v, v};
        return;
      }
    }
    top = lit(t);
    bottom = lit(b);
    return;
  }
  const Rgb fg = ColorOfPen(depth, cell.fg), bg = ColorOfPen(depth, cell.bg);
  switch (cell.glyph) {
    case kUpperHalfBlock: top = fg; bottom = bg; return;
    case kLowerHalfBlock: top = bg; bottom = fg; return;
    case kFullBlock: top = bottom = fg; return;
    case kShades[1]: case kShades[2]: case kShades[3]: {
      const int quarters = cell.glyph == kShades[1] ? 1 : cell.glyph == kShades[2] ? 2 : 3;
      top = bottom = ShadeColor({static_cast<std::uint8_t>(quarters), static_cast<std::uint8_t>(cell.fg),
                                 static_cast<std::uint8_t>(cell.bg)});
      return;
    }
    default: top = bottom = bg; return;
  }
}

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
  size.columns = std::max(size.columns, 0);
  size.rows = std::max(size.rows, 0);
  if (!screen.laid_out || screen.terminal != size || screen.mode != frame.mode || screen.laid_out_style != screen.style ||
      (frame.mode == DisplayMode::Graphics && screen.square_pixels != square_pixels)) {
    LayOut(size, frame.mode, square_pixels, screen);
  }
  const Pen margin = PenOf(screen.style.depth, frame.mode == DisplayMode::Text ? TextColorRgb(frame, 0) : kBlack);
  screen.margin = margin;
  screen.next.assign(screen.cells.size(), Cell(U' ', margin, margin));
  if (frame.mode == DisplayMode::Graphics) {
    ComposeGraphics(frame, screen);
  } else {
    ComposeText(frame, screen);
  }
  EmitChanges(screen, out);
}

}  // namespace chroma
