// The half-block renderer: layout, averaging, and that only changed cells and changed
// colours are sent. Its output is played into a small terminal emulator and compared with
// the picture it should show.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/terminal_emulator.h"
#include "terminal/half_block_renderer.h"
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
TEST(HalfBlockRenderer, SendsColoursOnlyWhenTheyChange) {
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

}  // namespace
}  // namespace chroma
