// The flash analyser on made-up frame sequences with known answers: square waves over the
// whole screen and over parts of it, the luminance and red thresholds, flicker that cancels,
// text screens, and a limiter that asks before it shows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "flash/colour_measures.h"
#include "flash/flash_analyser.h"
#include "video/frame.h"
#include "video/text_picture.h"
#include "video/text_screen.h"

namespace chroma {
namespace {

constexpr double kRefresh = 1.0 / 70;

// The frames' colour table: index 0 and 1 take the two states of a flash.
struct States {
  Rgb off, on;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// Whether a square wave of `hz` is in its "on" half at frame n of 70 a second.
bool SquareOn(double hz, int n) { return static_cast<int>(std::floor(2 * hz * n / 70.0)) % 2 == 1; }

// Feeds `frames` frames at 70 a second; `draw` fills frame n. Returns the analyser.
std::unique_ptr<FlashAnalyser> Measure70(int frames, const std::function<void(int, Frame&)>& draw) {
  auto analyser = std::make_unique<FlashAnalyser>();
  auto frame = std::make_unique<Frame>();
  for (int n = 0; n < frames; ++n) {
    draw(n, *frame);
    analyser->Feed(*frame, n * kRefresh);
  }
  return analyser;
}

// A graphics frame: index 1 where `inside` holds and the wave is on, else index 0.
void DrawWave(Frame& frame, const States& states, bool on, const std::function<bool(int, int)>& inside) {
  frame.mode = DisplayMode::Graphics;
  frame.colors.fill(kBlack);
  frame.colors[0] = states.off;
  frame.colors[1] = states.on;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      frame.pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = on && inside(x, y) ? 1 : 0;
    }
  }
}

bool Everywhere(int, int) { return true; }

TEST(FlashAnalyser, FullScreenSquareWavesCountExactly) {
  struct Case {
    double hz;
    int transitions;  // the most in any one second: twice the flashes
  };
  for (const Case c : {Case{2, 4}, Case{3, 6}, Case{5, 10}}) {
    auto analyser = Measure70(700, [&](int n, Frame& frame) { DrawWave(frame, {kBlack, kWhite}, SquareOn(c.hz, n), Everywhere); });
    EXPECT_EQ(analyser->Worst().general, c.transitions) << c.hz << " Hz";
    EXPECT_EQ(analyser->Worst().GeneralFlashes(), c.hz) << c.hz << " Hz";
    EXPECT_EQ(analyser->Worst().red, 0) << "black and white are no red";
    EXPECT_EQ(analyser->Worst().WithinLimits(), c.hz <= 3) << c.hz << " Hz";
    EXPECT_EQ(analyser->Frames(), 700u);
  }
}

TEST(FlashAnalyser, LuminanceThresholds) {
  // 8-bit colours as the 6-bit table shows them; L from the sRGB definition.
  const auto grey = [](std::uint8_t v) { return Rgb{v, v, v}; };
  struct Case {
    const char* what;
    States states;
    int transitions;
  };
  for (const Case& c : {
           Case{"a change of 0.09991 (L 0.2051 to 0.3050)", {grey(125), grey(150)}, 0},
           Case{"a change of 0.10007 (L 0.0529 to 0.1529)", {grey(65), grey(109)}, 10},
           Case{"both above 0.8 (L 0.8308 to 1)", {grey(235), grey(255)}, 0},
           Case{"the darker at 0.7991 (L 0.7991 to 1)", {grey(231), grey(255)}, 10},
       }) {
    auto analyser = Measure70(210, [&](int n, Frame& frame) { DrawWave(frame, c.states, SquareOn(5, n), Everywhere); });
    EXPECT_EQ(analyser->Worst().general, c.transitions) << c.what;
  }
}

TEST(FlashAnalyser, RedThresholds) {
  struct Case {
    const char* what;
    States states;
    int general, red;
  };
  for (const Case& c : {
           Case{"saturated red, red measure 102 to 129, L changes 0.049", {{162, 0, 0}, {202, 0, 0}}, 0, 10},
           Case{"saturated red, the red measure changes 26.8", {{162, 0, 0}, {178, 0, 0}}, 0, 10},
           Case{"saturated red, the red measure changes 19.8", {{162, 0, 0}, {174, 0, 0}}, 0, 0},
           Case{"pink (R/(R+G+B) 0.61) from black", {kBlack, {202, 121, 121}}, 10, 0},
           Case{"red with some green (0.86) from black", {kBlack, {255, 81, 81}}, 10, 10},
       }) {
    auto analyser = Measure70(210, [&](int n, Frame& frame) { DrawWave(frame, c.states, SquareOn(5, n), Everywhere); });
    EXPECT_EQ(analyser->Worst().general, c.general) << c.what;
    EXPECT_EQ(analyser->Worst().red, c.red) << c.what;
  }
}

TEST(FlashAnalyser, StepsOfOneDirectionAddUp) {
  // Grey levels (6-bit, as 8-bit colours) frame after frame; every step is below 0.1.
  struct Case {
    const char* what;
    std::function<int(int)> level;  // of frame n
    int transitions;
  };
  for (const Case& c : {
           // 0 to 60 and back in steps of 6, 10 frames each way. The rise is a transition at its
           // fourth step (L 0.12), the fall at its first (0.90 to 0.71): 7 and 13 frames apart,
           // so the worst second holds 8.
           Case{"ramps of 10 steps", [](int n) { return 6 * (n % 20 <= 10 ? n % 20 : 20 - n % 20); }, 8},
           // Up and down by one step (L 0.07 and 0.12) every frame: each run is one step.
           Case{"one step up, one down", [](int n) { return 18 + 6 * (n % 2); }, 0},
       }) {
    auto analyser = Measure70(350, [&](int n, Frame& frame) {
      const auto v = static_cast<std::uint8_t>((c.level(n) * 255 + 31) / 63);
      DrawWave(frame, {kBlack, {v, v, v}}, true, Everywhere);
    });
    EXPECT_EQ(analyser->Worst().general, c.transitions) << c.what;
  }
}

TEST(FlashAnalyser, AreaOfAField) {
  // A field is a third of the width and height: 106 2/3 x 80 pixels of the 320x240 picture,
  // 8533 1/3 of them. Blocks 64 pixels wide from row 50 down; every fifth row of 200 (50,
  // 55, ...) is shown twice.
  struct Case {
    int rows;        // of 200
    int shown_rows;  // of 240
    int transitions;
  };
  for (const Case c : {Case{22, 27, 0}, Case{26, 32, 0}, Case{28, 34, 10}, Case{34, 41, 10}}) {
    auto analyser = Measure70(210, [&](int n, Frame& frame) {
      DrawWave(frame, {kBlack, kWhite}, SquareOn(5, n), [&](int x, int y) { return x >= 100 && x < 164 && y >= 50 && y < 50 + c.rows; });
    });
    EXPECT_EQ(analyser->Worst().general, c.transitions)
        << 64 * c.shown_rows << " pixels, " << 64 * c.shown_rows * 100 / 8533.3 << "% of a field";
  }
}

TEST(FlashAnalyser, OppositePhasesThatCancelAreNoFlash) {
  // Every other pixel (and 2x2 squares) flashing against its neighbours: the screen stays
  // an even grey. White stripes 16 pixels wide moving 2 pixels a frame over black: every
  // pixel flashes 4.4 times a second, but what lights up in a field, darkens next to it.
  // Whole halves of the screen in opposite phases do not cancel: each field inside a half
  // sees its half flash.
  struct Case {
    const char* what;
    std::function<bool(int, int, int)> lit;  // x, y, frame
    int transitions;
  };
  for (const Case& c : {
           Case{"pixel checkerboard", [](int x, int y, int n) { return ((x + y) % 2 == 0) == SquareOn(5, n); }, 0},
           Case{"2x2 checkerboard", [](int x, int y, int n) { return ((x / 2 + y / 2) % 2 == 0) == SquareOn(5, n); }, 0},
           Case{"moving stripes", [](int x, int, int n) { return (x + 2 * n) % 32 < 16; }, 0},
           Case{"left and right halves", [](int x, int, int n) { return (x < 160) == SquareOn(5, n); }, 10},
       }) {
    auto analyser = Measure70(210, [&](int n, Frame& frame) {
      DrawWave(frame, {kBlack, kWhite}, true, [&](int x, int y) { return c.lit(x, y, n); });
    });
    EXPECT_EQ(analyser->Worst().general, c.transitions) << c.what;
  }
}

// A text screen: `ink` characters in colour 15 on the top `rows` rows, blanks below, and
// table entry `flashing` (0: the background, 63: colour 15) switching between black and white.
void DrawText(Frame& frame, bool on, std::uint8_t ink, int rows, std::uint8_t flashing) {
  frame.mode = DisplayMode::Text;
  frame.colors.fill(kBlack);
  frame.colors[flashing] = on ? kWhite : kBlack;
  for (int i = 0; i < kTextColumns * kTextRows; ++i) {
    frame.text[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i / kTextColumns < rows ? ink : ' '), 15};
  }
}

// The share of a glyph's 8x16 pixels that show ink.
double InkShare(std::uint8_t c) {
  int ink = 0;
  for (int row = 0; row < kGlyphHeight; ++row) ink += std::popcount(Cp437Glyph(c)[row]);
  return ink / 128.0;
}

TEST(FlashAnalyser, TextScreensAreMeasuredAsTheirPixels) {
  constexpr std::uint8_t kInk = TextColorEntry(15);
  // Letters all over the screen: what flashes is their ink, more or less than a quarter.
  ASSERT_GT(InkShare('A'), 0.27);
  ASSERT_LT(InkShare('.'), 0.2);
  struct Case {
    const char* what;
    std::uint8_t ink;
    int rows;
    std::uint8_t flashing;
    int transitions;
  };
  for (const Case& c : {
           Case{"a blank screen, its background", ' ', 0, 0, 10},
           Case{"letters A in the flashing colour", 'A', kTextRows, kInk, 10},
           Case{"full stops in the flashing colour", '.', kTextRows, kInk, 0},
           Case{"a blank screen, letters A on the top row", 'A', 1, kInk, 0},
           Case{"letters A on the top 8 rows: fields there see them", 'A', 8, kInk, 10},
       }) {
    auto analyser = Measure70(210, [&](int n, Frame& frame) { DrawText(frame, SquareOn(5, n), c.ink, c.rows, c.flashing); });
    EXPECT_EQ(analyser->Worst().general, c.transitions) << c.what;
  }
}

TEST(FlashAnalyser, SwitchingBetweenGraphicsAndTextIsAFlash) {
  // White graphics and a blank (black) text screen in turn, five times a second.
  auto analyser = Measure70(210, [&](int n, Frame& frame) {
    if (SquareOn(5, n)) {
      DrawText(frame, false, ' ', 0, 0);
    } else {
      DrawWave(frame, {kWhite, kWhite}, true, Everywhere);
    }
  });
  EXPECT_EQ(analyser->Worst().general, 10);
}

TEST(FlashAnalyser, TimesAreThoseOfTheFramesShown) {
  // 5 flashes a second at 70 frames a second, but the same frames shown at 35 a second:
  // 2.5 flashes a second.
  auto analyser = std::make_unique<FlashAnalyser>();
  auto frame = std::make_unique<Frame>();
  for (int n = 0; n < 210; ++n) {
    DrawWave(*frame, {kBlack, kWhite}, SquareOn(5, n), Everywhere);
    analyser->Feed(*frame, n * 2 * kRefresh);
  }
  EXPECT_EQ(analyser->Worst().general, 5);
}

TEST(FlashAnalyser, ALimiterAsksBeforeItShows) {
  // A 5 Hz wave; the limiter shows the frame shown before instead of any frame that would
  // go beyond three flashes. A measured frame it does not show leaves no trace.
  FlashAnalyser analyser;
  auto shown = std::make_unique<Frame>();
  auto candidate = std::make_unique<Frame>();
  int refused = 0;
  int first_refused = -1;
  for (int n = 0; n < 700; ++n) {
    DrawWave(*candidate, {kBlack, kWhite}, SquareOn(5, n), Everywhere);
    const FlashVerdict verdict = analyser.Measure(*candidate, n * kRefresh);
    if (verdict.Exceeds()) {
      EXPECT_TRUE(verdict.general_over);
      EXPECT_FALSE(verdict.red_over);
      EXPECT_EQ(verdict.trailing.general, 7);
      ++refused;
      if (first_refused < 0) first_refused = n;
      EXPECT_FALSE(analyser.Measure(*shown, n * kRefresh).Exceeds()) << n;
    } else {
      std::swap(shown, candidate);
    }
    analyser.Commit();
  }
  EXPECT_EQ(first_refused, 49) << "the seventh change of the wave";
  EXPECT_GT(refused, 0);
  EXPECT_EQ(analyser.Worst().general, 6);
  EXPECT_EQ(analyser.Frames(), 700u);
}

}  // namespace
}  // namespace chroma
