// The layout tables and the code that draws them. Each table entry reads like the layout's
// definition: the limits of the pass, its window columns and rows, and its destination
// lists in drawing order (where two destinations hit one pixel, the later one stands).
#include "render/mirror_layouts.h"

#include <utility>

#include "palette/palette.h"
#include "platform/platform.h"
#include "render/layout_notation.h"
#include "render/window_motion.h"
#include "shell/driver.h"
#include "shell/settings.h"
#include "video/screen_buffer.h"

namespace chroma {

namespace {

using namespace layout;

// [mirror layouts] -----------------------------------------------------------------------

constexpr Layout kMirror1High = OnePass(RectanglePass({2, 159, 2, 99}, Columns{0, 159}, Rows{100},
    Pixels({"318-c", "c"}, {"198-r", "r"})));
constexpr Layout kMirror1Medium = OnePass(RectanglePass({2, 239, 2, 99}, Columns{0, 79}, Rows{100},
    Runs({"316-2c..317-2c", "2c..2c+1"}, {"199-r", "r+1"})));
constexpr Layout kMirror1Low = OnePass(RectanglePass({2, 239, 2, 149}, Columns{0, 79}, Rows{50},
    Runs({"316-2c..317-2c", "2c..2c+1"}, {"197-2r", "196-2r", "2r", "2r+1"})));

constexpr Layout kMirror2High = OnePass(TrianglePass({2, 159, 2, 39}, Columns{0, 159}, kTriangle,
    Pixels({"318-c", "c"}, {"198-F[r]", "F[r]"})));
constexpr Layout kMirror2Medium = OnePass(TrianglePass({2, 239, 2, 119}, Columns{0, 79}, kTriangle,
    Runs({"316-2c..317-2c", "2c..2c+1"}, {"196-2F[r]", "197-2F[r]", "2F[r]", "2F[r]+1"})));

constexpr Layout kMirror3High = OnePass(TrianglePass({2, 159, 2, 39}, Columns{1, 159}, kTriangle,
    Pixels({"160-c", "c+160"}, {"199-F[r]", "F[r]+1"})));
constexpr Layout kMirror3Medium = OnePass(TrianglePass({2, 239, 2, 119}, Columns{0, 79}, kTriangle,
    Runs({"158-2c..159-2c", "2c+158..2c+161"}, {"198-2F[r]", "199-2F[r]", "2F[r]+2", "2F[r]+3"})));

constexpr Layout kMirror4High = OnePass(TrianglePass({2, 219, 2, 99}, Columns{0, 99}, kTriangle,
    Pixels({"258-c", "c+60"}, {"198-r", "r"})));
constexpr Layout kMirror4Medium = OnePass(TrianglePass({2, 269, 2, 149}, Columns{0, 49}, kTriangle,
    Runs({"256-2c..257-2c", "2c+60..2c+61"}, {"196-2r", "197-2r", "2r", "2r+1"})));

constexpr Layout kMirror5High = OnePass(TrianglePass({2, 219, 2, 99}, Columns{0, 99}, kTriangle,
    Pixels({"258-c", "c+60"}, {"99-r", "r+99"})));
constexpr Layout kMirror5Medium = OnePass(TrianglePass({1, 269, 1, 149}, Columns{0, 49}, kTriangle,
    Blocks({"256-2c", "2c+60"}, {"99-2r", "2r+99"})));

constexpr Layout kMirror6High = OnePass(TrianglePass({2, 269, 2, 149}, Columns{0, 49}, kTriangle,
    Pixels({"256-c", "158-c", "c+60", "c+158"}, {"196-r", "r", "98-r", "r+98"})));
// Rows 200 and 201 of the second pass lie below the screen and are skipped.
constexpr Layout kMirror6Medium = TwoPasses(
    IdlePass({2, 269, 2, 149}, Columns{0, 49}),
    TrianglePass({1, 294, 1, 174}, Columns{0, 25}, kTriangle,
        Runs({"260-2c..261-2c", "160-2c..161-2c", "2c+60..2c+61", "2c+160..2c+161"},
             {"200-2r", "201-2r", "2r", "2r+1", "100-2r", "101-2r", "2r+100", "2r+101"})));

constexpr Layout kMirror7 = OnePass(RectanglePass({2, 269, 2, 149}, Columns{0, 49}, Rows{50},
    Pixels({"256-c", "158-c", "c+60", "c+158"}, {"196-r", "r"}),
    Pixels({"256-r", "158-r", "r+60", "r+158"}, {"196-c", "c", "98-c", "c+98"})));

constexpr Layout kMirror8High = OnePass(RectanglePass({2, 239, 2, 149}, Columns{0, 79}, Rows{50},
    Pixels({"c", "158-c", "c+158", "316-c"}, {"r", "98-r", "r+98", "196-r"})));
constexpr Layout kMirror8Medium = OnePass(RectanglePass({2, 277, 2, 147}, Columns{0, 39}, Rows{50},
    Runs({"2c..2c+1", "156-2c..157-2c", "2c+156..2c+157", "312-2c..313-2c"}, {"r", "98-r", "r+98", "196-r"})));
constexpr Layout kMirror8Low = OnePass(RectanglePass({2, 277, 2, 173}, Columns{0, 39}, Rows{25},
    Runs({"2c..2c+1", "156-2c..157-2c", "2c+156..2c+157", "312-2c..313-2c"},
         {"2r", "2r+1", "97-2r", "96-2r", "2r+96", "2r+97", "193-2r", "192-2r"})));

// [drawing] ---------------------------------------------------------------------------------

struct Place {
  int c, r, fc, fr;
};

constexpr int Value(Term term, const Place& at) {
  int v = 0;
  switch (term.var) {
    case Var::C: v = at.c; break;
    case Var::R: v = at.r; break;
    case Var::FC: v = at.fc; break;
    case Var::FR: v = at.fr; break;
    case Var::None: break;
  }
  return term.base + term.mul * v;
}

// One destination: PutPixel, a run (the bytes DrawHLine(x, x + width, y) writes, filled
// inline since its width is fixed) or a 2 x 2 block. The offset is formed as y * 320 + x
// rather than through RowOffset, so the compiler can step it along the rows of a column.
template <Pass P, int G, int X, int Y>
inline void Put(int x, const Place& at, std::uint8_t colour, ScreenBuffer& work) {
  constexpr Group group = P.groups[G];
  constexpr XDest xd = group.xs[X];
  constexpr int width = group.mark == Mark::Blocks ? 2 : xd.width;
  constexpr int height = group.mark == Mark::Blocks ? 2 : 1;
  const int y = Value(group.ys[Y], at);
  if constexpr (!AlwaysOnScreen(P, xd, group.ys[Y], width, height)) {
    if (x < 0 || x + width > kScreenWidth || y < 0 || y + height > kScreenHeight) return;
  }
  std::uint8_t* const pixel = work.pixels.data() + y * kScreenWidth + x;
  if constexpr (group.mark == Mark::Blocks) {
    pixel[0] = colour;
    pixel[1] = colour;
    pixel[kScreenWidth] = colour;
    pixel[kScreenWidth + 1] = colour;
  } else {
    for (int k = 0; k < width; ++k) pixel[k] = colour;
  }
}

template <Pass P, int G, int X>
inline void PutColumnOfEntry(const Place& at, std::uint8_t colour, ScreenBuffer& work) {
  constexpr Group group = P.groups[G];
  const int x = Value(group.xs[X].start, at);
  [&]<int... Y>(std::integer_sequence<int, Y...>) {
    (Put<P, G, X, Y>(x, at, colour, work), ...);
  }(std::make_integer_sequence<int, group.ny>{});
}

template <Pass P, int G>
inline void PutGroup(const Place& at, std::uint8_t colour, ScreenBuffer& work) {
  [&]<int... X>(std::integer_sequence<int, X...>) {
    (PutColumnOfEntry<P, G, X>(at, colour, work), ...);
  }(std::make_integer_sequence<int, P.groups[G].nx>{});
}

template <Pass P>
void DrawPass() {
  static_assert(P.c_last < 160 && LastRow(P) < 160, "fold table has 160 entries");
  OffsetStep(P.limits.xlo, P.limits.xhi, P.limits.ylo, P.limits.yhi);
  // The limits and start positions keep the window inside the texture; a window that still
  // reached outside would draw nothing rather than read past it.
  const bool inside = WindowX + P.c_last < kScreenWidth && WindowY + LastRow(P) < kScreenHeight;
  const ScreenBuffer& source = *SourceScreen;
  ScreenBuffer& work = *WorkScreen;
  for (int c = P.c_first; c <= P.c_last; ++c) {
    ColumnStep(static_cast<std::uint16_t>(c));
    if constexpr (P.window != Window::Idle) {
      if (!inside) continue;
      const int rows = P.window == Window::Triangle ? c + 1 : P.rows;
      const int fc = FoldTable[static_cast<std::size_t>(c)];
      // Window column c, read down the texture: GetPixel(WindowX + c, WindowY + r).
      const std::uint8_t* texel = source.pixels.data() + RowOffset[WindowY] + WindowX + c;
      for (int r = 0; r < rows; ++r, texel += kScreenWidth) {
        const std::uint8_t colour = *texel;
        const Place at{c, r, fc, FoldTable[static_cast<std::size_t>(r)]};
        [&]<int... G>(std::integer_sequence<int, G...>) {
          (PutGroup<P, G>(at, colour, work), ...);
        }(std::make_integer_sequence<int, P.ngroups>{});
      }
    }
  }
}

template <Layout L>
void Compose() {
  DrawPass<L.passes[0]>();
  if constexpr (L.npasses > 1) DrawPass<L.passes[1]>();
}

void ComposeTexture() {
  CopyScreen(*SourceScreen, *WorkScreen);
  PaletteStep();
  ThePlatform().Wait(Settings.Delay);
}

using ComposeFunction = void (*)();

// [Mirror - 1][High, Medium, Low]
constexpr ComposeFunction kCompose[9][3] = {
    {&Compose<kMirror1High>, &Compose<kMirror1Medium>, &Compose<kMirror1Low>},
    {&Compose<kMirror2High>, &Compose<kMirror2Medium>, &Compose<kMirror2Medium>},
    {&Compose<kMirror3High>, &Compose<kMirror3Medium>, &Compose<kMirror3Medium>},
    {&Compose<kMirror4High>, &Compose<kMirror4Medium>, &Compose<kMirror4Medium>},
    {&Compose<kMirror5High>, &Compose<kMirror5Medium>, &Compose<kMirror5Medium>},
    {&Compose<kMirror6High>, &Compose<kMirror6Medium>, &Compose<kMirror6Medium>},
    {&Compose<kMirror7>, &Compose<kMirror7>, &Compose<kMirror7>},
    {&Compose<kMirror8High>, &Compose<kMirror8Medium>, &Compose<kMirror8Low>},
    {&ComposeTexture, &ComposeTexture, &ComposeTexture},
};

}  // namespace

int ResolutionIndex() {
  if (Settings.Res == "Medium") return 1;
  if (Settings.Res == "Low") return 2;
  return 0;
}

void ComposeFrame() {
  if (Settings.Mirror < 1 || Settings.Mirror > 9) return;
  kCompose[Settings.Mirror - 1][ResolutionIndex()]();
}

}  // namespace chroma
