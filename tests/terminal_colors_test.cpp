// What the terminal can show: the choice of colour depth from the environment and terminfo,
// the terminfo questions themselves, and the maps of colours into the terminal's palettes.
#include <gtest/gtest.h>

#include <string>

#include "support/required_tool.h"
#include "terminal/color_depth.h"
#include "terminal/terminal_colors.h"

namespace chroma {
namespace {

TerminfoAnswers Entry(int colors, bool rgb = false) { return {true, colors, rgb, true}; }
constexpr TerminfoAnswers kNoEntry{};

struct DepthCase {
  const char* what;
  ColorChoice choice;
  TerminalFacts facts;
  ColorDepth want;
};

TEST(ColorDepth, ChosenFromEnvironmentAndTerminfo) {
  using C = ColorChoice;
  using D = ColorDepth;
  const DepthCase cases[] = {
      {"xterm-256color", C::Auto, {"xterm-256color", "", false, false, false, "UTF-8", Entry(256)}, D::Palette256},
      {"VTE, Konsole: COLORTERM", C::Auto, {"xterm-256color", "truecolor", false, false, false, "UTF-8", Entry(256)}, D::Full},
      {"COLORTERM=24bit", C::Auto, {"xterm", "24bit", false, false, false, "UTF-8", Entry(8)}, D::Full},
      {"terminfo RGB", C::Auto, {"xterm-direct", "", false, false, false, "UTF-8", Entry(1 << 24, true)}, D::Full},
      {"terminfo Tc alone", C::Auto, {"foo", "", false, false, false, "UTF-8", Entry(256, true)}, D::Full},
      {"direct, no entry", C::Auto, {"mlterm-direct", "", false, false, false, "UTF-8", kNoEntry}, D::Full},
      {"kitty, no entry", C::Auto, {"xterm-kitty", "", false, false, false, "UTF-8", kNoEntry}, D::Full},
      {"256color, no entry", C::Auto, {"foo-256color", "", false, false, false, "UTF-8", kNoEntry}, D::Palette256},
      {"GNU screen", C::Auto, {"screen", "", false, false, true, "UTF-8", Entry(8)}, D::Palette256},
      {"GNU screen passing COLORTERM on", C::Auto, {"screen.xterm-256color", "truecolor", false, false, true, "UTF-8", Entry(256)}, D::Palette256},
      {"GNU screen told TERM=xterm-256color", C::Auto, {"xterm-256color", "truecolor", false, false, true, "UTF-8", Entry(256)}, D::Palette256},
      {"tmux inside GNU screen", C::Auto, {"tmux-256color", "truecolor", false, true, true, "UTF-8", Entry(256)}, D::Full},
      {"GNU screen inside tmux", C::Auto, {"screen-256color", "truecolor", false, true, true, "UTF-8", Entry(256)}, D::Palette256},
      {"tmux calling itself screen", C::Auto, {"screen-256color", "truecolor", false, true, false, "UTF-8", Entry(256)}, D::Full},
      {"tmux without 24-bit", C::Auto, {"tmux-256color", "", false, true, false, "UTF-8", Entry(256)}, D::Palette256},
      {"tmux with 24-bit", C::Auto, {"tmux-256color", "truecolor", false, true, false, "UTF-8", Entry(256)}, D::Full},
      {"tmux-direct", C::Auto, {"tmux-direct", "", false, true, false, "UTF-8", Entry(1 << 24, true)}, D::Full},
      {"Linux console", C::Auto, {"linux", "", false, false, false, "UTF-8", Entry(8)}, D::Palette16},
      {"Linux console, no entry", C::Auto, {"linux", "", false, false, false, "UTF-8", kNoEntry}, D::Palette16},
      {"8 colours", C::Auto, {"ansi", "", false, false, false, "UTF-8", Entry(8)}, D::Palette16},
      {"vt100: no colours", C::Auto, {"vt100", "", false, false, false, "UTF-8", Entry(-1)}, D::Mono},
      {"vt220, no entry", C::Auto, {"vt220", "", false, false, false, "UTF-8", kNoEntry}, D::Mono},
      {"unknown, no entry", C::Auto, {"frobterm", "", false, false, false, "UTF-8", kNoEntry}, D::Palette16},
      {"NO_COLOR", C::Auto, {"xterm-256color", "truecolor", true, false, false, "UTF-8", Entry(256)}, D::Mono},
      {"NO_COLOR, --colors=256", C::Palette256, {"xterm-256color", "truecolor", true, false, false, "UTF-8", Entry(256)}, D::Palette256},
      {"--colors=full in screen", C::Full, {"screen", "", false, false, true, "UTF-8", Entry(8)}, D::Full},
      {"--colors=16", C::Palette16, {"xterm-direct", "truecolor", false, false, false, "UTF-8", Entry(1 << 24, true)}, D::Palette16},
  };
  for (const DepthCase& c : cases) {
    EXPECT_EQ(ChooseColorDepth(c.choice, c.facts), c.want) << c.what;
  }
}

TEST(ColorDepth, UsableTerminals) {
  struct Case {
    TerminalFacts facts;
    bool usable;
  };
  const Case cases[] = {
      {{"xterm-256color", "", false, false, false, "UTF-8", Entry(256)}, true},
      {{"frobterm", "", false, false, false, "UTF-8", kNoEntry}, true},  // unknown: worth a try
      {{"dumb", "", false, false, false, "UTF-8", {true, -1, false, false}}, false},
      {{"dumb", "", false, false, false, "UTF-8", kNoEntry}, false},
      {{"", "", false, false, false, "UTF-8", kNoEntry}, false},                               // TERM unset
      {{"glass", "", false, false, false, "UTF-8", {true, -1, false, false}}, false},          // cannot move the cursor
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalUsable(c.facts), c.usable) << c.facts.term;
}

TEST(ColorDepth, Utf8Charsets) {
  EXPECT_TRUE(CharsetIsUtf8("UTF-8"));
  EXPECT_TRUE(CharsetIsUtf8("utf8"));
  EXPECT_FALSE(CharsetIsUtf8("ANSI_X3.4-1968"));
  EXPECT_FALSE(CharsetIsUtf8("ISO-8859-1"));
  EXPECT_FALSE(CharsetIsUtf8(""));
}

// The system's terminfo entries (ncurses-base, ncurses-term) as the library reads them.
TEST(ColorDepth, TerminfoAnswers) {
  const TerminfoAnswers xterm256 = QueryTerminfo("xterm-256color");
  ASSERT_TRUE(xterm256.found);
  EXPECT_EQ(xterm256.colors, 256);
  EXPECT_FALSE(xterm256.rgb);
  EXPECT_TRUE(xterm256.cursor_addressing);
  const TerminfoAnswers dumb = QueryTerminfo("dumb");
  ASSERT_TRUE(dumb.found);
  EXPECT_FALSE(dumb.cursor_addressing);
  const TerminfoAnswers linux_console = QueryTerminfo("linux");
  ASSERT_TRUE(linux_console.found);
  EXPECT_EQ(linux_console.colors, 8);
  EXPECT_FALSE(QueryTerminfo("no-such-terminal-here").found);
  const TerminfoAnswers direct = QueryTerminfo("xterm-direct");
  if (!direct.found) CHROMA_MISSING_TOOL("xterm-direct is not installed (Debian package ncurses-term)");
  EXPECT_TRUE(direct.rgb);
  EXPECT_EQ(direct.colors, 1 << 24);
}

TEST(TerminalColors, PaletteEntries) {
  EXPECT_EQ(PaletteColor(16), (Rgb{0, 0, 0}));
  EXPECT_EQ(PaletteColor(196), (Rgb{255, 0, 0}));
  EXPECT_EQ(PaletteColor(21), (Rgb{0, 0, 255}));
  EXPECT_EQ(PaletteColor(67), (Rgb{95, 135, 175}));
  EXPECT_EQ(PaletteColor(231), (Rgb{255, 255, 255}));
  EXPECT_EQ(PaletteColor(232), (Rgb{8, 8, 8}));
  EXPECT_EQ(PaletteColor(255), (Rgb{238, 238, 238}));
  EXPECT_EQ(PaletteColor(1), (Rgb{170, 0, 0}));
  EXPECT_EQ(PaletteColor(4), (Rgb{0, 0, 170}));
  EXPECT_EQ(PaletteColor(11), (Rgb{255, 255, 85}));
}

// Every colour of the cube and grey ramp maps to its own entry, and each of the 16 to its own.
TEST(TerminalColors, PaletteColorsMapToThemselves) {
  for (int i = 16; i < 256; ++i) EXPECT_EQ(Nearest256(PaletteColor(i)), i) << i;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Nearest16(PaletteColor(i)), i) << i;
    const ShadeMix plain = NearestShade(PaletteColor(i));
    EXPECT_EQ(plain.coverage, 0) << i;
    EXPECT_EQ(plain.bg, i) << i;
  }
}

TEST(TerminalColors, KnownColorsMapToKnownEntries) {
  struct Case {
    Rgb color;
    int entry256, entry16;
  };
  const Case cases[] = {
      {{250, 5, 3}, 196, 9},       // red: the cube's red, bright red
      {{128, 128, 128}, 244, 7},   // mid grey: grey ramp 244 (128), light grey (by lightness)
      {{120, 120, 120}, 243, 8},   // a little darker: grey 118, dark grey
      {{1, 2, 1}, 16, 0},          // black
      {{0, 0, 160}, 19, 4},        // blue: cube (0,0,175), VGA blue
      {{180, 90, 0}, 130, 3},      // brown: cube (175,95,0), VGA brown
      {{254, 254, 254}, 231, 15},  // white
      {{100, 100, 100}, 241, 8},   // grey 98
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Nearest256(c.color), c.entry256) << int(c.color.r) << "," << int(c.color.g) << "," << int(c.color.b);
    EXPECT_EQ(Nearest16(c.color), c.entry16) << int(c.color.r) << "," << int(c.color.g) << "," << int(c.color.b);
  }
}

// A shade of two of the 16 colours looks like their mixture in linear light: half white on
// black is the grey of 188, and that grey is drawn as that shade.
TEST(TerminalColors, ShadesMixInLinearLight) {
  EXPECT_EQ(ShadeColor({2, 15, 0}), (Rgb{188, 188, 188}));
  EXPECT_EQ(ShadeColor({0, 15, 0}), (Rgb{0, 0, 0}));
  const Rgb quarter = ShadeColor({1, 15, 0});
  EXPECT_EQ(quarter.r, quarter.g);
  EXPECT_GT(quarter.r, 120);
  EXPECT_LT(quarter.r, 145);
  const ShadeMix half = NearestShade({188, 188, 188});
  EXPECT_LT(ColorDistance(ShadeColor(half), {188, 188, 188}), 0.01f);
  EXPECT_NE(half.coverage, 0);
  // A dark orange between black and brown is a shade of the two, nearer than either.
  const Rgb dark_orange{110, 45, 0};
  const ShadeMix mix = NearestShade(dark_orange);
  EXPECT_NE(mix.coverage, 0);
  EXPECT_LT(ColorDistance(ShadeColor(mix), dark_orange), ColorDistance(PaletteColor(Nearest16(dark_orange)), dark_orange));
}

// Two halves far apart stay a half block; two close halves become one shade.
TEST(TerminalColors, SixteenColorCells) {
  const SixteenCell split = Draw16({255, 255, 255}, {0, 0, 170});
  EXPECT_TRUE(split.half_block);
  EXPECT_EQ(split.fg, 15);
  EXPECT_EQ(split.bg, 4);
  const SixteenCell flat = Draw16({110, 45, 0}, {112, 44, 2});
  EXPECT_FALSE(flat.half_block);
  EXPECT_NE(flat.mix.coverage, 0);
}

}  // namespace
}  // namespace chroma
