// The mirror layouts: what each one leaves unwritten, the drawing order where a pixel is
// hit twice, and how the window moves and bounces from frame to frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "palette/palette.h"
#include "platform/platform.h"
#include "render/mirror_layouts.h"
#include "render/window_motion.h"
#include "state/program_state.h"
#include "state/random.h"
#include "state/settings.h"
#include "support/quiet_platform.h"
#include "video/color_table.h"
#include "video/screen_buffer.h"

namespace chroma {
namespace {

// Composes frames of mirror layouts 1 to 9 at three resolutions and compares screen, window
// position and palette with expected values. The fixture fills SourceScreen with random colours
// below this marker and WorkScreen with the marker itself, so a pixel still at 255 was not drawn.
// Everything passes through shared globals: Use picks the layout, Place sets the window and its
// direction, and ComposeFrame moves the window (mirrors 1 to 8) before drawing from the new
// position. Expected pictures must therefore read WindowX and WindowY after the frame. The Plain
// functions redraw each layout with simple loops into a second buffer, as the reference picture.
constexpr std::uint8_t kUnwritten = 255;

class LayoutsTest : public ::testing::Test {
 protected:
  // The fixed seed makes the texture, and the random positions drawn later in a test, the same on
  // each run. Both screens must be allocated before the fill and the clear below, which write
  // through their pointers.
  void SetUp() override {
    InstallPlatform(std::make_unique<testing::QuietPlatform>());
    BuildFoldTable();
    Settings = SettingsRecord{};
    AllocWorkScreen();
    AllocSourceScreen();
    Randomize(17);
    // Texture colours 0..254, so 255 marks a pixel the frame did not write.
    for (auto& pixel : SourceScreen->pixels) pixel = static_cast<std::uint8_t>(RandomBelow(255));
    ClearScreen(*WorkScreen, kUnwritten);
  }
  void TearDown() override {
    FreeWorkScreen();
    FreeSourceScreen();
  }
  static void Use(int mirror, const char* res) {
    Settings.Mirror = static_cast<std::uint8_t>(mirror);
    Settings.Res = res;
  }
  // Gives the position before the next frame. With steps of 1, Place(30, 20, 1, 1) makes a
  // one-pass layout draw from (31, 21).
  static void Place(int x, int y, int step_x, int step_y) {
    WindowX = static_cast<std::uint16_t>(x);
    WindowY = static_cast<std::uint16_t>(y);
    StepX = static_cast<std::int8_t>(step_x);
    StepY = static_cast<std::int8_t>(step_y);
  }
  static std::uint8_t Work(int x, int y) { return GetPixel(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), *WorkScreen); }
  static std::uint8_t Texture(int x, int y) { return GetPixel(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), *SourceScreen); }
};

// [never-written borders] -----------------------------------------------------------------

struct Span {
  // Both ends belong to the span, so {319, 319} is one column.
  int from, to;
};

struct BorderCase {
  int mirror;
  const char* res;
  std::vector<Span> columns;  // never written in any row
  std::vector<Span> rows;     // never written in any column
  int start_x_high, start_y_high;  // highest start position (2 + KX - 1 + 1, ...)
};

// One row for each mirror at each resolution. The spans follow from the destination formulas:
// mirror 1 High writes columns c and 318 - c for c = 0..159, which is 0..318, so only column 319
// stays unwritten. A change to a layout's formulas or loop limits has to be carried over here and
// into its Plain function.
const BorderCase kBorders[] = {
    {1, "High", {{319, 319}}, {{199, 199}}, 158, 98},
    {1, "Medium", {{318, 319}}, {{0, 0}}, 238, 98},
    {1, "Low", {{318, 319}}, {{198, 199}}, 238, 148},
    {2, "High", {{319, 319}}, {{199, 199}}, 158, 38},
    {2, "Medium", {{318, 319}}, {{198, 199}}, 238, 118},
    {2, "Low", {{318, 319}}, {{198, 199}}, 238, 118},
    {3, "High", {{0, 0}}, {{0, 0}}, 158, 38},
    {3, "Medium", {}, {{0, 1}}, 238, 118},
    {3, "Low", {}, {{0, 1}}, 238, 118},
    {4, "High", {{0, 59}, {259, 319}}, {{199, 199}}, 218, 98},
    {4, "Medium", {{0, 59}, {258, 319}}, {{198, 199}}, 268, 148},
    {4, "Low", {{0, 59}, {258, 319}}, {{198, 199}}, 268, 148},
    {5, "High", {{0, 59}, {259, 319}}, {{199, 199}}, 218, 98},
    {5, "Medium", {{0, 59}, {258, 319}}, {{0, 0}, {199, 199}}, 268, 148},
    {5, "Low", {{0, 59}, {258, 319}}, {{0, 0}, {199, 199}}, 268, 148},
    {6, "High", {{0, 59}, {257, 319}}, {{197, 199}}, 268, 148},
    {6, "Medium", {{0, 59}, {262, 319}}, {}, 294, 174},
    {6, "Low", {{0, 59}, {262, 319}}, {}, 294, 174},
    {7, "High", {{0, 59}, {257, 319}}, {{197, 199}}, 267, 147},
    {7, "Medium", {{0, 59}, {257, 319}}, {{197, 199}}, 267, 147},
    {7, "Low", {{0, 59}, {257, 319}}, {{197, 199}}, 267, 147},
    {8, "High", {{317, 319}}, {{197, 199}}, 238, 148},
    {8, "Medium", {{314, 319}}, {{197, 199}}, 278, 148},
    {8, "Low", {{314, 319}}, {{194, 199}}, 278, 174},
    {9, "High", {}, {}, 2, 2},
    {9, "Medium", {}, {}, 2, 2},
    {9, "Low", {}, {}, 2, 2},
};

// An empty list contains nothing, so {} in the table means that no column or no row is left out.
bool Within(const std::vector<Span>& spans, int v) {
  return std::any_of(spans.begin(), spans.end(), [v](const Span& s) { return v >= s.from && v <= s.to; });
}

TEST_F(LayoutsTest, EveryLayoutWritesAllButItsBordersInEveryFrame) {
  for (const BorderCase& layout : kBorders) {
    Use(layout.mirror, layout.res);
    // From the lowest offsets moving back, and from the highest start moving on: the window
    // then reaches both ends of its swing within three frames.
    for (const auto& [x, y, step] : {std::tuple{2, 2, -1}, std::tuple{layout.start_x_high, layout.start_y_high, 1},
                                     std::tuple{100, 20, 1}}) {
      Place(x, y, step, step);
      for (int frame = 0; frame < 3; ++frame) {
        // Cleared before each frame, since a pixel drawn by an earlier frame would otherwise hide
        // that this one missed it.
        ClearScreen(*WorkScreen, kUnwritten);
        ComposeFrame();
        int wrong = 0;
        for (int py = 0; py < kScreenHeight; ++py) {
          for (int px = 0; px < kScreenWidth; ++px) {
            const bool border = Within(layout.columns, px) || Within(layout.rows, py);
            // Fails both ways: a border pixel that was written and an inner pixel that was not.
            // The counter rises only on a mismatch and stops the messages after three per frame,
            // so a broken layout does not flood the log with up to 64000 of them.
            if ((Work(px, py) == kUnwritten) != border && wrong++ < 3) {
              ADD_FAILURE() << "Mirror " << layout.mirror << " " << layout.res << " start " << x << "," << y
                            << " frame " << frame << ": pixel (" << px << ", " << py << ") "
                            << (border ? "written" : "not written");
            }
          }
        }
      }
    }
  }
}

// With LPS at 1 a layout that stepped per column would rotate the colours many times; here entry 0
// must hold the old entry 1, which is exactly one rotation. The window stays at (7, 7) although
// both steps are 1.
TEST_F(LayoutsTest, Mirror9ShowsTheTextureAndStepsThePaletteOnce) {
  Use(9, "Low");
  Settings.Palette = "Bars";
  Settings.LPS = 1;
  SetupBarsPalette();
  const auto before = CurrentColorTable();
  Place(7, 7, 1, 1);
  ComposeFrame();
  EXPECT_EQ(WorkScreen->pixels, SourceScreen->pixels);
  EXPECT_EQ(CurrentColorTable()[0], before[1]);
  EXPECT_EQ(CurrentColorTable()[1], before[2]);
  EXPECT_EQ(WindowX, 7);
  EXPECT_EQ(WindowY, 7);
}

// [drawing order] -----------------------------------------------------------------------------

TEST_F(LayoutsTest, Mirror1HighPutsWindowCornerInFourCorners) {
  Use(1, "High");
  Place(2, 2, -1, -1);  // the pass moves the window to (1, 1)
  ComposeFrame();
  ASSERT_EQ(WindowX, 1);
  ASSERT_EQ(WindowY, 1);
  for (const auto& [x, y] : {std::pair{0, 0}, {318, 0}, {0, 198}, {318, 198}}) EXPECT_EQ(Work(x, y), Texture(1, 1));
  EXPECT_EQ(Work(159, 99), Texture(160, 100));
  EXPECT_EQ(Work(0, 1), Texture(1, 2));
  EXPECT_EQ(Work(317, 197), Texture(2, 2));
}

// Window column 0 covers columns 0..1 and 316..317, while each window row stays one line high. Row
// 0 of the window goes to screen rows 1 and 199, which is why screen row 0 is a border here.
TEST_F(LayoutsTest, Mirror1MediumWritesRunsTwoWide) {
  Use(1, "Medium");
  Place(2, 2, -1, -1);
  ComposeFrame();
  for (const auto& [x, y] : {std::pair{316, 199}, {317, 199}, {316, 1}, {317, 1}, {0, 199}, {1, 199}, {0, 1}, {1, 1}}) {
    EXPECT_EQ(Work(x, y), Texture(1, 1)) << x << "," << y;
  }
}

// The layouts whose destinations overlap, drawn the plain way from their definitions:
// columns ascending, rows ascending, destinations in list order, exchanged list last.
struct Plain {
  ScreenBuffer& work;
  int wx, wy;
  std::uint8_t At(int c, int r) const { return Texture(wx + c, wy + r); }
  // Drops what lies off the screen. Without the test on x a pixel past column 319 would land at
  // the start of the next row, and row 200 would index past the end of the buffer.
  void Pixel(int x, int y, std::uint8_t color) const {
    if (x >= 0 && x < 320 && y >= 0 && y < 200) work.pixels[static_cast<std::size_t>(y * 320 + x)] = color;
  }
  void Run(int x, int width, int y, std::uint8_t color) const {
    for (int k = 0; k < width; ++k) Pixel(x + k, y, color);
  }
  void Block(int x, int y, std::uint8_t color) const {
    Pixel(x, y, color);
    Pixel(x + 1, y, color);
    Pixel(x, y + 1, color);
    Pixel(x + 1, y + 1, color);
  }
  // Columns 0..last, rows 0..c: the direct list at (c, r), then the exchanged one.
  template <typename List>
  void Triangle(int last, List list) const {
    for (int c = 0; c <= last; ++c) {
      for (int r = 0; r <= c; ++r) {
        list(c, r, At(c, r));
        list(r, c, At(c, r));
      }
    }
  }
  static std::uint8_t Texture(int x, int y) { return SourceScreen->pixels[static_cast<std::size_t>(y * 320 + x)]; }
};

// Folds 160 window indexes into 100 screen rows, rounding down: F(159) = 795 / 8 = 99. Neighbours
// can share a row, as F(8) = F(9) = 5, and then the one drawn later stays visible, so loop order
// is part of the expected result.
int F(int i) { return 5 * i / 8; }

// The columns are used as they are and the rows go through F, in the exchanged list too. At Medium
// and Low the 80 window columns become blocks of 2 by 2: c = 79 folds to 49 and fills rows 98 and
// 99 in both halves.
void PlainMirror2(const Plain& p, bool high) {
  if (high) {
    for (int c = 0; c <= 159; ++c)
      for (int r = 0; r <= c; ++r) {
        const auto color = p.At(c, r);
        for (int x : {318 - c, c})
          for (int y : {198 - F(r), F(r)}) p.Pixel(x, y, color);
        for (int x : {318 - r, r})
          for (int y : {198 - F(c), F(c)}) p.Pixel(x, y, color);
      }
    return;
  }
  for (int c = 0; c <= 79; ++c)
    for (int r = 0; r <= c; ++r) {
      const auto color = p.At(c, r);
      for (int x : {316 - 2 * c, 2 * c})
        for (int y : {196 - 2 * F(r), 197 - 2 * F(r), 2 * F(r), 2 * F(r) + 1}) p.Run(x, 2, y, color);
      for (int x : {316 - 2 * r, 2 * r})
        for (int y : {196 - 2 * F(c), 197 - 2 * F(c), 2 * F(c), 2 * F(c) + 1}) p.Run(x, 2, y, color);
    }
}

void PlainMirror3(const Plain& p, bool high) {
  if (high) {
    // Starts at column 1, unlike the Medium and Low loop below, so window column 0 is never read.
    for (int c = 1; c <= 159; ++c)
      for (int r = 0; r <= c; ++r) {
        const auto color = p.At(c, r);
        for (int x : {160 - c, c + 160})
          for (int y : {199 - F(r), F(r) + 1}) p.Pixel(x, y, color);
        for (int x : {160 - r, r + 160})
          for (int y : {199 - F(c), F(c) + 1}) p.Pixel(x, y, color);
      }
    return;
  }
  for (int c = 0; c <= 79; ++c)
    for (int r = 0; r <= c; ++r) {
      const auto color = p.At(c, r);
      // The right-hand runs are four wide and step by two, so each next column overwrites the
      // second half of the one before. The extra width matters at the edge: c = 79 starts at 316,
      // and a run of two would leave columns 318 and 319 unwritten.
      for (const auto& [x, w] : {std::pair{158 - 2 * c, 2}, std::pair{2 * c + 158, 4}})
        for (int y : {198 - 2 * F(r), 199 - 2 * F(r), 2 * F(r) + 2, 2 * F(r) + 3}) p.Run(x, w, y, color);
      for (const auto& [x, w] : {std::pair{158 - 2 * r, 2}, std::pair{2 * r + 158, 4}})
        for (int y : {198 - 2 * F(c), 199 - 2 * F(c), 2 * F(c) + 2, 2 * F(c) + 3}) p.Run(x, w, y, color);
    }
}

// Walks the full 50 by 50 square instead of a triangle, so each window pixel is read. In the top
// and bottom bands the two lists overwrite each other; the middle rows 98 - c and c + 98 belong to
// the exchanged list alone.
void PlainMirror7(const Plain& p) {
  for (int c = 0; c <= 49; ++c)
    for (int r = 0; r <= 49; ++r) {
      const auto color = p.At(c, r);
      for (int x : {256 - c, 158 - c, c + 60, c + 158})
        for (int y : {196 - r, r}) p.Pixel(x, y, color);
      for (int x : {256 - r, 158 - r, r + 60, r + 158})
        for (int y : {196 - c, c, 98 - c, c + 98}) p.Pixel(x, y, color);
    }
}

// res is 0 for High, 1 for Medium and 2 for Low. Medium doubles the columns only and keeps 100
// window rows; Low doubles both, so 50 rows are enough: r = 49 fills rows 98 and 99.
void PlainMirror1(const Plain& p, int res) {
  for (int c = 0; c <= (res == 0 ? 159 : 79); ++c)
    for (int r = 0; r <= (res == 2 ? 49 : 99); ++r) {
      const auto color = p.At(c, r);
      if (res == 0) {
        for (int x : {318 - c, c})
          for (int y : {198 - r, r}) p.Pixel(x, y, color);
      } else if (res == 1) {
        for (int x : {316 - 2 * c, 2 * c})
          for (int y : {199 - r, r + 1}) p.Run(x, 2, y, color);
      } else {
        for (int x : {316 - 2 * c, 2 * c})
          for (int y : {197 - 2 * r, 196 - 2 * r, 2 * r, 2 * r + 1}) p.Run(x, 2, y, color);
      }
    }
}

// High uses a triangle of 100 columns, Medium and Low one of 50 drawn at double size. Both fill a
// centred square that begins at column 60.
void PlainMirror4(const Plain& p, bool high) {
  if (high) {
    p.Triangle(99, [&](int c, int r, std::uint8_t color) {
      for (int x : {258 - c, c + 60})
        for (int y : {198 - r, r}) p.Pixel(x, y, color);
    });
    return;
  }
  p.Triangle(49, [&](int c, int r, std::uint8_t color) {
    for (int x : {256 - 2 * c, 2 * c + 60})
      for (int y : {196 - 2 * r, 197 - 2 * r, 2 * r, 2 * r + 1}) p.Run(x, 2, y, color);
  });
}

// Mirrors about row 99, so window row 0 lies in the middle and the last row at the top and bottom.
// At High r = 99 reaches rows 0 and 198; at the other two r = 49 gives blocks at rows 1..2 and
// 197..198, leaving 0 and 199 unwritten.
void PlainMirror5(const Plain& p, bool high) {
  if (high) {
    p.Triangle(99, [&](int c, int r, std::uint8_t color) {
      for (int x : {258 - c, c + 60})
        for (int y : {99 - r, r + 99}) p.Pixel(x, y, color);
    });
    return;
  }
  p.Triangle(49, [&](int c, int r, std::uint8_t color) {
    for (int x : {256 - 2 * c, 2 * c + 60})
      for (int y : {99 - 2 * r, 2 * r + 99}) p.Block(x, y, color);
  });
}

// At Medium and Low only the second pass draws; rows 200 and 201 fall off the screen.
void PlainMirror6(const Plain& p, bool high) {
  if (high) {
    p.Triangle(49, [&](int c, int r, std::uint8_t color) {
      for (int x : {256 - c, 158 - c, c + 60, c + 158})
        for (int y : {196 - r, r, 98 - r, r + 98}) p.Pixel(x, y, color);
    });
    return;
  }
  p.Triangle(25, [&](int c, int r, std::uint8_t color) {
    for (int x : {260 - 2 * c, 160 - 2 * c, 2 * c + 60, 2 * c + 160})
      for (int y : {200 - 2 * r, 201 - 2 * r, 2 * r, 2 * r + 1, 100 - 2 * r, 101 - 2 * r, 2 * r + 100, 2 * r + 101})
        p.Run(x, 2, y, color);
  });
}

// Repeats the window four times across and four times down, every other copy mirrored.
// Neighbouring copies share their edge: at High c = 79 gives column 79 both as c and as 158 - c.
void PlainMirror8(const Plain& p, int res) {
  for (int c = 0; c <= (res == 0 ? 79 : 39); ++c)
    for (int r = 0; r <= (res == 2 ? 24 : 49); ++r) {
      const auto color = p.At(c, r);
      if (res == 0) {
        for (int x : {c, 158 - c, c + 158, 316 - c})
          for (int y : {r, 98 - r, r + 98, 196 - r}) p.Pixel(x, y, color);
      } else if (res == 1) {
        for (int x : {2 * c, 156 - 2 * c, 2 * c + 156, 312 - 2 * c})
          for (int y : {r, 98 - r, r + 98, 196 - r}) p.Run(x, 2, y, color);
      } else {
        for (int x : {2 * c, 156 - 2 * c, 2 * c + 156, 312 - 2 * c})
          for (int y : {2 * r, 2 * r + 1, 97 - 2 * r, 96 - 2 * r, 2 * r + 96, 2 * r + 97, 193 - 2 * r, 192 - 2 * r})
            p.Run(x, 2, y, color);
      }
    }
}

// Takes res as 0, 1 or 2 in the order High, Medium, Low. Mirror 9 has no plain loops and falls to
// the default, which draws nothing, so callers must leave it out.
void PlainFrame(int mirror, int res, const Plain& p) {
  const bool high = res == 0;
  switch (mirror) {
    case 1: PlainMirror1(p, res); break;
    case 2: PlainMirror2(p, high); break;
    case 3: PlainMirror3(p, high); break;
    case 4: PlainMirror4(p, high); break;
    case 5: PlainMirror5(p, high); break;
    case 6: PlainMirror6(p, high); break;
    case 7: PlainMirror7(p); break;
    case 8: PlainMirror8(p, res); break;
    default: break;
  }
}

// Every layout against its plain loops, at random window positions, over a
// screen of random colours that the frame must keep where it does not write.
TEST_F(LayoutsTest, EveryLayoutDrawsWhatItsPlainLoopsDraw) {
  static const char* const kRes[] = {"High", "Medium", "Low"};
  ScreenBuffer expected{};
  for (const BorderCase& layout : kBorders) {
    if (layout.mirror == 9) continue;
    const int res = layout.res == std::string("High") ? 0 : layout.res == std::string("Medium") ? 1 : 2;
    // Guards the mapping above: a misspelt name in the table would otherwise count as Low and be
    // compared with the wrong loops.
    ASSERT_EQ(std::string(kRes[res]), layout.res);
    for (int trial = 0; trial < 40; ++trial) {
      // Alternate with another layout now and then, so each frame starts from a fresh layout.
      Use(trial % 8 == 7 ? layout.mirror % 8 + 1 : layout.mirror, kRes[trial % 8 == 7 ? (res + 1) % 3 : res]);
      if (trial % 8 == 7) ComposeFrame();
      Use(layout.mirror, layout.res);
      // A start as a show draws it, then a few frames to turn the directions.
      Place(2 + RandomBelow(layout.start_x_high - 1), 2 + RandomBelow(layout.start_y_high - 1), 1, 1);
      for (int frames = RandomBelow(4); frames > 0; --frames) ComposeFrame();
      for (auto& pixel : WorkScreen->pixels) pixel = static_cast<std::uint8_t>(RandomBelow(256));
      // The copy has to be taken before the frame, so that both pictures start from the same noise
      // and a stray write shows up as a difference. All 256 colours may be used here because no
      // marker is needed.
      expected.pixels = WorkScreen->pixels;
      ComposeFrame();
      PlainFrame(layout.mirror, res, Plain{expected, WindowX, WindowY});
      ASSERT_EQ(WorkScreen->pixels, expected.pixels)
          << "Mirror " << layout.mirror << " " << layout.res << " window " << WindowX << "," << WindowY;
    }
  }
}

// Uses one fixed window and a cleared screen for the three mirrors in which different window
// pixels can share a destination. Mirror 7 is compared with the same plain picture at each
// resolution.
TEST_F(LayoutsTest, OverlappingLayoutsKeepTheLaterWrite) {
  ScreenBuffer expected{};
  for (int mirror : {2, 3, 7}) {
    for (const char* res : {"High", "Medium", "Low"}) {
      Use(mirror, res);
      Place(30, 20, 1, 1);
      ClearScreen(*WorkScreen, kUnwritten);
      ComposeFrame();
      expected.pixels.fill(kUnwritten);
      const Plain plain{expected, WindowX, WindowY};
      const bool high = std::string(res) == "High";
      if (mirror == 2) PlainMirror2(plain, high);
      if (mirror == 3) PlainMirror3(plain, high);
      if (mirror == 7) PlainMirror7(plain);
      EXPECT_EQ(WorkScreen->pixels, expected.pixels) << "Mirror " << mirror << " " << res;
    }
  }
}

TEST_F(LayoutsTest, Mirror2HighFoldsRowsAndKeepsTheLaterRow) {
  Use(2, "High");
  Place(30, 20, 1, 1);
  ComposeFrame();
  // F[8] = F[9] = 5: window row 9 is written after row 8; F[7] = 4.
  for (int c = 10; c < 160; ++c) {
    EXPECT_EQ(Work(c, 5), Texture(WindowX + c, WindowY + 9)) << c;
    EXPECT_EQ(Work(c, 4), Texture(WindowX + c, WindowY + 7)) << c;
  }
}

TEST_F(LayoutsTest, Mirror3HighNeverReadsWindowColumn0) {
  Use(3, "High");
  Place(30, 20, 1, 1);
  ComposeFrame();
  // Screen column 160 comes from the exchanged list at r = 0 only: window pixel (c, 0), the
  // last c of each folded row.
  for (int c = 1; c < 160; ++c) {
    // Skips a window column whose successor folds to the same row and overwrites it. Column 2 is
    // skipped since F(2) = F(3) = 1, and column 3 is checked since F(4) = 2.
    if (c < 159 && F(c + 1) == F(c)) continue;
    EXPECT_EQ(Work(160, F(c) + 1), Texture(WindowX + c, WindowY)) << c;
    EXPECT_EQ(Work(160, 199 - F(c)), Texture(WindowX + c, WindowY)) << c;
  }
  // With window column 0 altered the frame stays the same.
  const auto frame = WorkScreen->pixels;
  // Flipping the lowest bit changes each of the 160 pixels for certain, where a new random colour
  // might equal the old one.
  for (int r = 0; r < 160; ++r) SourceScreen->pixels[static_cast<std::size_t>((WindowY + r) * 320 + WindowX)] ^= 1;
  // Set one step back, so that the next frame moves onto the same window again; from the current
  // position it would draw a different picture.
  Place(WindowX - 1, WindowY - 1, 1, 1);
  ComposeFrame();
  EXPECT_EQ(WorkScreen->pixels, frame);
}

TEST_F(LayoutsTest, Mirror7MiddleBandsShowTheWindowExchanged) {
  Use(7, "High");
  Place(30, 20, 1, 1);
  ComposeFrame();
  for (int c = 0; c < 50; ++c) {
    for (int r = 0; r < 50; ++r) {
      const auto direct = Texture(WindowX + c, WindowY + r);
      const auto mirrored = Texture(WindowX + r, WindowY + c);
      // Both lists write this place, the direct one in the pass for column c and the exchanged one
      // in the pass for column r, so the larger index wins. At c = 3, r = 5 the pixel comes from
      // window (5, 3).
      EXPECT_EQ(Work(c + 60, r), c >= r ? direct : mirrored) << c << "," << r;
      EXPECT_EQ(Work(r + 60, c + 98), direct) << c << "," << r;
    }
  }
}

// [window motion] ----------------------------------------------------------------------------

std::vector<int> Offsets(int frames, bool x) {
  std::vector<int> seen;
  for (int k = 0; k < frames; ++k) {
    ComposeFrame();
    seen.push_back(x ? WindowX : WindowY);
  }
  return seen;
}

// The turning points are the last positions at which the window fits the texture: 160 + 159 = 319
// across and 100 + 99 = 199 down for mirror 1, and 270 + 49 = 319 for mirror 7. At the low end the
// window turns at 1.
TEST_F(LayoutsTest, WindowBouncesOneBeyondItsLimits) {
  Use(1, "High");
  Place(159, 50, 1, 1);
  EXPECT_EQ(Offsets(4, true), (std::vector<int>{160, 159, 158, 157}));
  Place(2, 50, -1, 1);
  EXPECT_EQ(Offsets(3, true), (std::vector<int>{1, 2, 3}));
  Place(50, 99, 1, 1);
  EXPECT_EQ(Offsets(3, false), (std::vector<int>{100, 99, 98}));
  Use(7, "Low");
  Place(269, 50, 1, 1);
  EXPECT_EQ(Offsets(3, true), (std::vector<int>{270, 269, 268}));
}

// The window is 26 pixels wide and high, so 294 and 174 are its last fitting positions. From there
// each frame moves it by two, back and forth, and it never gets further away than 292 and 172.
TEST_F(LayoutsTest, Mirror6MediumFreezesAStartBeyondTheFirstPassLimits) {
  Use(6, "Medium");
  Place(294, 174, 1, 1);
  EXPECT_EQ(Offsets(5, false), (std::vector<int>{172, 174, 172, 174, 172}));
  Place(294, 174, 1, 1);
  EXPECT_EQ(Offsets(5, true), (std::vector<int>{292, 294, 292, 294, 292}));
}

TEST_F(LayoutsTest, Mirror6MediumMovesTwoPixelsPerFrameWithinTheFirstPassLimits) {
  Use(6, "Low");
  Place(100, 100, 1, 1);
  // A swing between 150 and 0 takes 75 frames at two pixels each, so 400 frames pass both ends
  // several times and the maximum and minimum below are the true turning points.
  const std::vector<int> ys = Offsets(400, false);
  EXPECT_EQ(ys[0], 102);
  int previous = 100;
  for (int y : ys) {
    EXPECT_EQ(std::abs(y - previous), 2);
    previous = y;
  }
  EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 150);
  EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 0);
}

// [column pacing] ---------------------------------------------------------------------------

// Counts the palette steps of one frame through the Bars rotation: after n rotations entry 0
// shows what entry n showed.
int PaletteStepsOfOneFrame() {
  for (int i = 0; i < 256; ++i) SetDacEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 64), 0);
  ComposeFrame();
  const auto& first = CurrentColorTable()[0];
  return first.red + 64 * first.green;
}

TEST_F(LayoutsTest, PaletteStepsOncePerLpsColumnsOfEachPass) {
  Settings.Palette = "Bars";
  struct Case {
    int mirror;
    const char* res;
    int lps, steps;
  };
  // The counts fit a step at each window column divisible by LPS. Mirror 1 High has columns 0..159
  // and steps at 0 and 100; mirror 3 High begins at column 1 and steps only at 100. Mirror 6 adds
  // up two passes, which is why LPS 100 still gives 2.
  for (const Case& k : {Case{1, "High", 100, 2}, Case{3, "High", 100, 1}, Case{6, "Medium", 100, 2},
                        Case{1, "High", 159, 2}, Case{1, "High", 1, 160}, Case{3, "High", 1, 159},
                        Case{6, "Low", 1, 76}, Case{8, "Low", 10, 4}, Case{9, "High", 1, 1}, Case{7, "High", 50, 1}}) {
    Use(k.mirror, k.res);
    Settings.LPS = static_cast<std::uint16_t>(k.lps);
    Place(50, 50, 1, 1);
    EXPECT_EQ(PaletteStepsOfOneFrame(), k.steps) << "Mirror " << k.mirror << " " << k.res << " LPS " << k.lps;
  }
}

}  // namespace
}  // namespace chroma
