// The half-block renderer: layout, averaging, and that only changed cells and changed
// colours are sent. Its output is played into a small terminal emulator and compared with
// the picture it should show.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/terminal_emulator.h"
#include "terminal/half_block_renderer.h"
#include "terminal/terminal_colors.h"
#include "video/text_screen.h"

namespace chroma {
namespace {

using testing::TerminalEmulator;

constexpr char32_t kHalfBlock = U'\u2580';

std::unique_ptr<Frame> BlankFrame() {
  auto frame = std::make_unique<Frame>();
  frame->mode = DisplayMode::Graphics;
  frame->pixels.fill(0);
  frame->colors.fill(Rgb{0, 0, 0});
  return frame;
}

// A frame whose pixels all differ by position, through a palette of distinct colours.
std::unique_ptr<Frame> BusyFrame() {
  auto frame = BlankFrame();
  for (int i = 0; i < kScreenBytes; ++i) frame->pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320 * 13) & 255);
  for (int i = 0; i < 256; ++i) frame->colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3)};
  return frame;
}

// A smooth picture as the patterns give, through a smooth palette.
std::unique_ptr<Frame> SmoothFrame() {
  auto frame = BlankFrame();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) frame->pixels[y * 320 + x] = static_cast<std::uint8_t>((x / 3 + y / 2 + (x * y) / 400) & 255);
  }
  for (int i = 0; i < 256; ++i) {
    frame->colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i * 3) & 255),
                        static_cast<std::uint8_t>(255 - i)};
  }
  return frame;
}

std::string Render(const Frame& frame, TerminalSize size, TerminalScreen& screen, bool square = false) {
  std::string out;
  RenderToTerminal(frame, size, square, screen, out);
  return out;
}

struct FitCase {
  TerminalSize size;
  bool square;
  PictureLayout want;
};

TEST(HalfBlockRenderer, FitsThePictureCentred) {
  const FitCase cases[] = {
      {{160, 50}, false, {13, 0, 133, 50}},  // 133 x 100 half cells: 4:3
      {{80, 25}, false, {7, 0, 66, 25}},
      {{100, 100}, false, {0, 31, 100, 38}},  // narrow: full width, 75 half rows
      {{160, 50}, true, {0, 0, 160, 50}},    // 160 x 100 half cells: 8:5
      {{400, 150}, false, {40, 15, 320, 120}},  // never wider than 320
      {{1, 1}, false, {0, 0, 1, 1}},
  };
  for (const FitCase& c : cases) {
    const PictureLayout got = FitPicture(c.size, c.square);
    EXPECT_EQ(got.left, c.want.left) << c.size.columns << "x" << c.size.rows;
    EXPECT_EQ(got.top, c.want.top) << c.size.columns << "x" << c.size.rows;
    EXPECT_EQ(got.columns, c.want.columns) << c.size.columns << "x" << c.size.rows;
    EXPECT_EQ(got.rows, c.want.rows) << c.size.columns << "x" << c.size.rows;
  }
}

// A terminal larger than the picture can use is drawn in its middle 320x120 cells, cleared
// around them once; what is kept and written never grows with the size it reports.
TEST(HalfBlockRenderer, HugeTerminalsDrawOnlyWhatThePictureUses) {
  const auto frame = BusyFrame();
  TerminalScreen small_screen, large_screen;
  TerminalEmulator small(320, 120), large(400, 150);
  small.Apply(Render(*frame, {320, 120}, small_screen));
  large.Apply(Render(*frame, {400, 150}, large_screen));
  for (int row = 0; row < 150; ++row) {
    for (int column = 0; column < 400; ++column) {
      const bool inside = column >= 40 && column < 360 && row >= 15 && row < 135;
      const testing::EmulatedCell& cell = large.At(column, row);
      if (inside) {
        const testing::EmulatedCell& want = small.At(column - 40, row - 15);
        ASSERT_EQ(cell.glyph, want.glyph) << column << "," << row;
        ASSERT_EQ(cell.fg, want.fg) << column << "," << row;
        ASSERT_EQ(cell.bg, want.bg) << column << "," << row;
      } else {
        ASSERT_EQ(cell.glyph, U' ') << column << "," << row;
        ASSERT_EQ(cell.bg, (Rgb{0, 0, 0})) << column << "," << row;
      }
    }
  }
  // The largest size a terminal can report: the same cells, a picture in the middle.
  TerminalScreen huge;
  const std::string out = Render(*frame, {65535, 65535}, huge);
  EXPECT_EQ(huge.cells.size(), 320u * 120u);
  EXPECT_LT(out.size(), 4u << 20);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[32708;32608H"), std::string::npos);  // the first cell of the picture
  // The text screen in the middle too.
  auto text = BlankFrame();
  text->mode = DisplayMode::Text;
  const std::string text_out = Render(*text, {65535, 65535}, huge);
  EXPECT_EQ(huge.cells.size(), 320u * 120u);
  EXPECT_LT(text_out.size(), 4u << 20);
}

// With square pixels on 160x50 each half cell covers exactly 2x2 pixels.
TEST(HalfBlockRenderer, HalfCellsAverageTheirPixels) {
  auto frame = BlankFrame();
  frame->colors[1] = {255, 0, 0};
  frame->colors[2] = {0, 100, 200};
  frame->pixels[0] = 1;  // (0,0): a quarter of the upper half of cell (0,0)
  for (int x = 2; x < 4; ++x) {
    for (int y = 2; y < 4; ++y) frame->pixels[y * 320 + x] = 2;  // lower half of cell (1,0) whole
  }
  TerminalScreen screen;
  TerminalEmulator term(160, 50);
  term.Apply(Render(*frame, {160, 50}, screen, true));
  EXPECT_EQ(term.At(0, 0).glyph, kHalfBlock);
  EXPECT_EQ(term.At(0, 0).fg, (Rgb{64, 0, 0}));
  EXPECT_EQ(term.At(0, 0).bg, (Rgb{0, 0, 0}));
  EXPECT_EQ(term.At(1, 0).glyph, kHalfBlock);
  EXPECT_EQ(term.At(1, 0).fg, (Rgb{0, 0, 0}));
  EXPECT_EQ(term.At(1, 0).bg, (Rgb{0, 100, 200}));
  // Two equal halves are sent as a blank in the background colour.
  EXPECT_EQ(term.At(5, 5).glyph, U' ');
  EXPECT_EQ(term.At(5, 5).bg, (Rgb{0, 0, 0}));
}

// The first frame writes every cell (margins in black), wrapped in synchronized output;
// the same frame again writes nothing at all.
TEST(HalfBlockRenderer, FirstFrameWritesAllThenNothing) {
  auto frame = BusyFrame();
  TerminalScreen screen;
  TerminalEmulator term(160, 50);
  term.Apply(Render(*frame, {160, 50}, screen));
  EXPECT_EQ(term.written, 160 * 50);
  EXPECT_EQ(term.sync_begins, 1);
  EXPECT_EQ(term.sync_ends, 1);
  EXPECT_EQ(term.At(0, 10).glyph, U' ');
  EXPECT_EQ(term.At(0, 10).bg, (Rgb{0, 0, 0}));
  EXPECT_EQ(term.At(13, 0).glyph, kHalfBlock);
  EXPECT_EQ(Render(*frame, {160, 50}, screen), "");
}

// After changes, only the changed cells are written, and the emulated terminal then shows
// exactly what a fresh render of the new frame shows.
TEST(HalfBlockRenderer, SendsOnlyChangedCells) {
  auto before = BusyFrame();
  auto after = BusyFrame();
  for (int y = 40; y < 60; ++y) {
    for (int x = 100; x < 140; ++x) after->pixels[y * 320 + x] ^= 0x55;
  }
  TerminalScreen screen;
  TerminalEmulator term(160, 50);
  term.Apply(Render(*before, {160, 50}, screen));
  term.Apply(Render(*after, {160, 50}, screen));

  TerminalScreen fresh;
  TerminalEmulator reference(160, 50);
  reference.Apply(Render(*after, {160, 50}, fresh));
  TerminalScreen old_state;
  TerminalEmulator old_view(160, 50);
  old_view.Apply(Render(*before, {160, 50}, old_state));

  int differing = 0;
  for (int r = 0; r < 50; ++r) {
    for (int c = 0; c < 160; ++c) {
      const auto& want = reference.At(c, r);
      const auto& got = term.At(c, r);
      ASSERT_EQ(got.glyph, want.glyph) << c << "," << r;
      ASSERT_EQ(got.bg, want.bg) << c << "," << r;
      if (want.glyph != U' ') {
        ASSERT_EQ(got.fg, want.fg) << c << "," << r;
      }
      const auto& old = old_view.At(c, r);
      if (old.glyph != want.glyph || !(old.bg == want.bg) || (want.glyph != U' ' && !(old.fg == want.fg))) ++differing;
    }
  }
  EXPECT_GT(differing, 0);
  EXPECT_LT(differing, 300);
  EXPECT_EQ(term.written, differing);
}

// A colour is sent only when it differs from the one last set: a plain picture needs one
// background; stripes over it then need one foreground and no background.
TEST(HalfBlockRenderer, SendsColorsOnlyWhenTheyChange) {
  auto frame = BlankFrame();
  frame->colors[0] = {10, 20, 30};
  TerminalScreen screen;
  TerminalEmulator term(160, 50);
  term.Apply(Render(*frame, {160, 50}, screen, true));
  EXPECT_EQ(term.fg_sets, 0);
  EXPECT_EQ(term.bg_sets, 1);

  frame->colors[1] = {200, 0, 0};
  for (int y = 0; y < 200; y += 4) {
    for (int x = 0; x < 320; ++x) {
      frame->pixels[y * 320 + x] = 1;
      frame->pixels[(y + 1) * 320 + x] = 1;
    }
  }
  term.Apply(Render(*frame, {160, 50}, screen, true));
  EXPECT_EQ(term.written, 160 * 50);
  EXPECT_EQ(term.fg_sets, 1);
  EXPECT_EQ(term.bg_sets, 0);  // still the one set for the plain picture
  EXPECT_EQ(term.At(7, 7).fg, (Rgb{200, 0, 0}));
  EXPECT_EQ(term.At(7, 7).bg, (Rgb{10, 20, 30}));
}

TEST(HalfBlockRenderer, ResizeRedrawsEverything) {
  auto frame = BusyFrame();
  TerminalScreen screen;
  Render(*frame, {160, 50}, screen);
  TerminalEmulator term(100, 40);
  term.Apply(Render(*frame, {100, 40}, screen));
  EXPECT_EQ(term.written, 100 * 40);
}

std::unique_ptr<Frame> TextFrame() {
  auto frame = BlankFrame();
  frame->mode = DisplayMode::Text;
  frame->colors[0] = {0, 0, 0};
  frame->colors[57] = {1, 2, 3};    // text colour 9
  frame->colors[7] = {170, 170, 170};
  frame->text.fill(TextCell{' ', 7});
  frame->text[0] = {0xC9, 9};      // ╔
  frame->text[1] = {'C', 9};
  frame->text[79] = {0xBB, 7};     // ╗
  frame->text[24 * 80] = {0xC8, 7};  // ╚
  return frame;
}

TEST(HalfBlockRenderer, TextScreenAsCentredText) {
  auto frame = TextFrame();
  TerminalScreen screen;
  TerminalEmulator term(100, 31);
  term.Apply(Render(*frame, {100, 31}, screen));
  EXPECT_EQ(term.written, 100 * 31);
  EXPECT_EQ(term.At(10, 3).glyph, U'\u2554');
  EXPECT_EQ(term.At(10, 3).fg, (Rgb{1, 2, 3}));
  EXPECT_EQ(term.At(11, 3).glyph, U'C');
  EXPECT_EQ(term.At(89, 3).glyph, U'\u2557');
  EXPECT_EQ(term.At(89, 3).fg, (Rgb{170, 170, 170}));
  EXPECT_EQ(term.At(10, 27).glyph, U'\u255A');

  // The gradient flows: a change of entry 57 rewrites just the cells in colour 9.
  frame->colors[57] = {50, 60, 70};
  term.Apply(Render(*frame, {100, 31}, screen));
  EXPECT_EQ(term.written, 2);
  EXPECT_EQ(term.At(11, 3).fg, (Rgb{50, 60, 70}));
}

TEST(HalfBlockRenderer, TooSmallForTextGivesAMessage) {
  auto frame = TextFrame();
  TerminalScreen screen;
  TerminalEmulator term(60, 20);
  term.Apply(Render(*frame, {60, 20}, screen));
  std::string all;
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 60; ++c) all.push_back(static_cast<char>(term.At(c, r).glyph));
    all.push_back('\n');
  }
  EXPECT_NE(all.find("80x25 needed, 60x20 here."), std::string::npos) << all;
  // Made larger, the text screen appears.
  TerminalEmulator large(80, 25);
  large.Apply(Render(*frame, {80, 25}, screen));
  EXPECT_EQ(large.At(0, 0).glyph, U'\u2554');
}

// The two halves an emulated cell shows (a shade as its mixture).
void Halves(const testing::EmulatedCell& cell, Rgb& top, Rgb& bottom) {
  top = bottom = cell.bg;
  if (cell.glyph == kHalfBlock) top = cell.fg;
}

TEST(HalfBlockRendererDepths, Palette256ShowsTheNearestCubeAndGreyColors) {
  auto frame = SmoothFrame();
  TerminalScreen full, indexed;
  indexed.style.depth = ColorDepth::Palette256;
  TerminalEmulator full_view(160, 50), indexed_view(160, 50);
  const std::string full_bytes = Render(*frame, {160, 50}, full);
  const std::string indexed_bytes = Render(*frame, {160, 50}, indexed);
  full_view.Apply(full_bytes);
  indexed_view.Apply(indexed_bytes);
  EXPECT_EQ(indexed_view.direct_sets, 0);
  EXPECT_GT(indexed_view.indexed_sets, 0);
  EXPECT_GE(indexed_view.lowest_index, 16);  // the theme's 16 colours are left alone
  for (int r = 0; r < 50; ++r) {
    for (int c = 0; c < 160; ++c) {
      Rgb want_top, want_bottom, top, bottom;
      Halves(full_view.At(c, r), want_top, want_bottom);
      Halves(indexed_view.At(c, r), top, bottom);
      ASSERT_EQ(top, PaletteColor(Nearest256(want_top))) << c << "," << r;
      ASSERT_EQ(bottom, PaletteColor(Nearest256(want_bottom))) << c << "," << r;
    }
  }
  // Fewer bytes: shorter colour sequences, and neighbours that share a palette colour.
  EXPECT_LT(indexed_bytes.size() * 2, full_bytes.size());
}

// Sixteen colours: only 30..37, 90..97, 40..47, 100..107; half blocks and shades; and the
// shades bring the picture nearer to the full-colour one than the plain nearest colours.
TEST(HalfBlockRendererDepths, Palette16UsesShadesWhereTheyComeNearer) {
  auto frame = SmoothFrame();
  TerminalScreen full, sixteen;
  sixteen.style.depth = ColorDepth::Palette16;
  TerminalEmulator full_view(160, 50), view(160, 50);
  full_view.Apply(Render(*frame, {160, 50}, full));
  view.Apply(Render(*frame, {160, 50}, sixteen));
  EXPECT_EQ(view.direct_sets + view.indexed_sets, 0);
  EXPECT_GT(view.sixteen_sets, 0);
  int shades = 0;
  double error = 0, plain_error = 0;
  for (int r = 0; r < 50; ++r) {
    for (int c = 0; c < 160; ++c) {
      const testing::EmulatedCell& cell = view.At(c, r);
      ASSERT_TRUE(cell.glyph == U' ' || cell.glyph == kHalfBlock || cell.glyph == U'\u2591' || cell.glyph == U'\u2592')
          << static_cast<int>(cell.glyph);
      Rgb want_top, want_bottom, top, bottom;
      Halves(full_view.At(c, r), want_top, want_bottom);
      Halves(cell, top, bottom);
      if (cell.glyph == U'\u2591' || cell.glyph == U'\u2592') {
        ++shades;
        // The emulator keeps a shade's colours; what it looks like is their mixture.
        const ShadeMix mix{static_cast<std::uint8_t>(cell.glyph == U'\u2591' ? 1 : 2), Nearest16(cell.fg), Nearest16(cell.bg)};
        top = bottom = ShadeColor(mix);
      }
      error += ColorDistance(top, want_top) + ColorDistance(bottom, want_bottom);
      plain_error += ColorDistance(PaletteColor(Nearest16(want_top)), want_top) +
                     ColorDistance(PaletteColor(Nearest16(want_bottom)), want_bottom);
    }
  }
  EXPECT_GT(shades, 100);
  EXPECT_LT(error, plain_error * 0.9);
}

// No colour: not one colour sequence; lightness as blanks, shades and blocks.
TEST(HalfBlockRendererDepths, NoColorDrawsLightness) {
  auto frame = BlankFrame();
  frame->colors[1] = {255, 255, 255};
  frame->colors[2] = {188, 188, 188};  // half white in linear light
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Left third white, middle third white above black (the rows alternate in pairs), right third grey.
      frame->pixels[y * 320 + x] = x < 106 ? 1 : x < 213 ? ((y / 2) % 2 == 0 ? 1 : 0) : 2;
    }
  }
  TerminalScreen screen;
  screen.style.depth = ColorDepth::Mono;
  TerminalEmulator term(160, 50);
  term.Apply(Render(*frame, {160, 50}, screen, true));
  EXPECT_EQ(term.fg_sets + term.bg_sets, 0);
  EXPECT_EQ(term.At(10, 10).raw, U'\u2588');   // white: a full block
  EXPECT_EQ(term.At(80, 10).raw, kHalfBlock);   // white over black
  EXPECT_EQ(term.At(150, 10).raw, U'\u2592');   // half white: the half shade
  // The text screens as plain text.
  frame->mode = DisplayMode::Text;
  frame->text.fill(TextCell{'x', 9});
  frame->text[0] = {0xC9, 9};
  term.Apply(Render(*frame, {80, 25}, screen));
  EXPECT_EQ(term.fg_sets + term.bg_sets, 0);
  EXPECT_EQ(term.At(0, 0).glyph, U'\u2554');
  EXPECT_EQ(term.At(1, 0).glyph, U'x');
}

// Without UTF-8: ASCII only; the picture one pixel per cell as coloured blanks, the boxes
// of the text screens in + - |, and without colour a lightness ramp of ASCII characters.
TEST(HalfBlockRendererDepths, AsciiOnlyWithoutUtf8) {
  auto frame = SmoothFrame();
  for (ColorDepth depth : {ColorDepth::Full, ColorDepth::Palette256, ColorDepth::Palette16, ColorDepth::Mono}) {
    TerminalScreen screen;
    screen.style = {depth, false};
    const std::string bytes = Render(*frame, {160, 50}, screen);
    for (char b : bytes) ASSERT_LT(static_cast<unsigned char>(b), 0x80) << static_cast<int>(depth);
    TerminalEmulator term(160, 50);
    term.Apply(bytes);
    if (depth != ColorDepth::Mono) {
      for (int r = 0; r < 50; ++r) {
        for (int c = 0; c < 160; ++c) ASSERT_EQ(term.At(c, r).glyph, U' ') << c << "," << r;
      }
    } else {
      EXPECT_EQ(term.fg_sets + term.bg_sets, 0);
      int marks = 0;
      for (int c = 0; c < 160; ++c) marks += term.At(c, 25).glyph != U' ';
      EXPECT_GT(marks, 100);
    }
  }
  auto text = TextFrame();
  TerminalScreen screen;
  screen.style = {ColorDepth::Palette16, false};
  TerminalEmulator term(80, 25);
  term.Apply(Render(*text, {80, 25}, screen));
  EXPECT_EQ(term.At(0, 0).glyph, U'+');
  EXPECT_EQ(term.At(1, 0).glyph, U'C');
  EXPECT_EQ(term.At(79, 0).glyph, U'+');
  EXPECT_EQ(term.At(79, 0).fg, PaletteColor(7));
}

}  // namespace
}  // namespace chroma
