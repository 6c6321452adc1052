// The layout tables and the code that draws them. Each table entry reads like the layout's
// definition: the limits of the pass, its window columns and rows, and its destination
// lists in drawing order (where two destinations hit one pixel, the later one stands).
#include "render/mirror_layouts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "render/flash_limiter.h"
#include "render/layout_notation.h"
#include "render/window_motion.h"
#include "state/settings.h"
#include "video/screen_buffer.h"

namespace chroma {

std::array<std::uint8_t, 160> FoldTable{};

void BuildFoldTable() {
  for (int i = 0; i < 160; ++i) FoldTable[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(5 * i / 8);
}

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

// Every byte a pass writes, in drawing order: write(screen offset, window offset r * 320 + c)
// for each window pixel (c, r), columns and rows ascending, then each destination of each
// list in the order listed. A run is the bytes DrawHLine(x, x + width, y) writes, a block its
// four pixels in PutPixel order. A destination reaching off the screen is skipped whole
// (rows 200 and 201 of Mirror 6 Medium and Low).
template <typename Write>
void ForEachWrite(const Pass& pass, Write&& write) {
  if (pass.window == Window::Idle) return;
  for (int c = pass.c_first; c <= pass.c_last; ++c) {
    const int rows = pass.window == Window::Triangle ? c + 1 : pass.rows;
    for (int r = 0; r < rows; ++r) {
      const Place at{c, r, FoldTable[static_cast<std::size_t>(c)], FoldTable[static_cast<std::size_t>(r)]};
      for (int g = 0; g < pass.ngroups; ++g) {
        const Group& group = pass.groups[g];
        const int height = group.mark == Mark::Blocks ? 2 : 1;
        for (int i = 0; i < group.nx; ++i) {
          const int x = Value(group.xs[i].start, at);
          const int width = group.mark == Mark::Blocks ? 2 : group.xs[i].width;
          for (int j = 0; j < group.ny; ++j) {
            const int y = Value(group.ys[j], at);
            if (x < 0 || x + width > kScreenWidth || y < 0 || y + height > kScreenHeight) continue;
            for (int dy = 0; dy < height; ++dy) {
              for (int dx = 0; dx < width; ++dx) write((y + dy) * kScreenWidth + x + dx, r * kScreenWidth + c);
            }
          }
        }
      }
    }
  }
}

// A frame of a layout is the same function of the window wherever the window stands: each
// screen pixel ends up holding the window pixel written there last, or keeps its content.
// A plan holds that result as copies along the screen rows, so a frame is drawn row by row
// instead of down the window columns:
//   `count` window pixels from window offset `from` on, `step` apart, each written `repeat`
//   times side by side, from screen offset `to` on.
struct Copy {
  std::uint16_t to, from, count;
  std::uint8_t repeat;
  std::int32_t step;
};

// The largest plan (Mirror 6 at High, Medium and Low) has 1544 copies.
constexpr int kMaxCopies = 4096;

struct Plan {
  const Pass* pass = nullptr;
  std::array<std::uint8_t, 160> fold{};
  bool complete = false;  // false: more copies than fit; the pass is drawn the plain way
  int ncopies = 0;
  std::array<Copy, kMaxCopies> copies{};
};

Plan ThePlan;

void MakePlan(const Pass& pass) {
  constexpr std::uint16_t kNone = 0xFFFF;  // window offsets stay below 160 * 320
  static std::array<std::uint16_t, kScreenBytes> last;  // window offset of each pixel's last write
  last.fill(kNone);
  ForEachWrite(pass, [](int to, int from) { last[static_cast<std::size_t>(to)] = static_cast<std::uint16_t>(from); });

  ThePlan.pass = &pass;
  std::copy(FoldTable.begin(), FoldTable.end(), ThePlan.fold.begin());
  ThePlan.ncopies = 0;
  ThePlan.complete = true;
  // The window offset written last at screen offset i.
  const auto at = [](int i) -> int { return last[static_cast<std::size_t>(i)]; };
  // Whether the `repeat` pixels from i on all come from window offset `from`.
  const auto block = [&at](int i, int repeat, int from) {
    if (i + repeat > kScreenBytes) return false;
    for (int k = 0; k < repeat; ++k) {
      if (at(i + k) != from) return false;
    }
    return true;
  };
  for (int i = 0; i < kScreenBytes;) {
    const int from = at(i);
    if (from == kNone) {
      ++i;
      continue;
    }
    int repeat = 1;
    while (repeat < 255 && i + repeat < kScreenBytes && at(i + repeat) == from) ++repeat;
    int count = 1;
    int step = 0;
    const int second = i + repeat;
    if (second < kScreenBytes && at(second) != kNone) {
      step = at(second) - from;
      while (block(i + count * repeat, repeat, from + count * step)) ++count;
    }
    if (ThePlan.ncopies == kMaxCopies) {
      ThePlan.complete = false;
      return;
    }
    ThePlan.copies[static_cast<std::size_t>(ThePlan.ncopies++)] =
        Copy{static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(count),
             static_cast<std::uint8_t>(repeat), step};
    i += count * repeat;
  }
}

// The copies along a screen row, eight bytes at a time where the order of the bytes is known.
constexpr bool kWordCopies = std::endian::native == std::endian::little;

std::uint64_t Load64(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
std::uint32_t Load32(const std::uint8_t* at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
void Store64(std::uint8_t* at, std::uint64_t word) { std::memcpy(at, &word, sizeof word); }

// Bytes b0 b1 b2 b3 as b0 b0 b1 b1 b2 b2 b3 b3.
std::uint64_t Doubled(std::uint32_t bytes) {
  std::uint64_t word = bytes;
  word = (word | word << 16) & 0x0000FFFF0000FFFFull;
  word = (word | word << 8) & 0x00FF00FF00FF00FFull;
  return word * 0x0101u;
}

// to[k] = from[-k]
void CopyReversed(std::uint8_t* to, const std::uint8_t* from, int count) {
  int k = 0;
  if constexpr (kWordCopies) {
    for (; k + 8 <= count; k += 8) Store64(to + k, __builtin_bswap64(Load64(from - k - 7)));
  }
  for (; k < count; ++k) to[k] = from[-k];
}

// to[2k] = to[2k + 1] = from[k * step], step 1 or -1
void CopyDoubled(std::uint8_t* to, const std::uint8_t* from, int count, int step) {
  int k = 0;
  if constexpr (kWordCopies) {
    if (step == 1) {
      for (; k + 4 <= count; k += 4) Store64(to + 2 * k, Doubled(Load32(from + k)));
    } else {
      for (; k + 4 <= count; k += 4) Store64(to + 2 * k, Doubled(__builtin_bswap32(Load32(from - k - 3))));
    }
  }
  for (; k < count; ++k) to[2 * k] = to[2 * k + 1] = from[k * step];
}

// to[k] = from[k * step]: down a window column, for the exchanged lists
void CopyStrided(std::uint8_t* to, const std::uint8_t* from, int count, std::ptrdiff_t step) {
  int k = 0;
  if constexpr (kWordCopies) {
    for (; k + 8 <= count; k += 8) {
      std::uint64_t word = 0;
      for (int j = 0; j < 8; ++j) word |= std::uint64_t{from[(k + j) * step]} << (8 * j);
      Store64(to + k, word);
    }
  }
  for (; k < count; ++k) to[k] = from[k * step];
}

// to[2k] = to[2k + 1] = from[k * step]
void CopyStridedDoubled(std::uint8_t* to, const std::uint8_t* from, int count, std::ptrdiff_t step) {
  int k = 0;
  if constexpr (kWordCopies) {
    for (; k + 4 <= count; k += 4) {
      std::uint64_t word = 0;
      for (int j = 0; j < 4; ++j) word |= std::uint64_t{from[(k + j) * step]} << (16 * j);
      Store64(to + 2 * k, word * 0x0101u);
    }
  }
  for (; k < count; ++k) to[2 * k] = to[2 * k + 1] = from[k * step];
}

void DrawPlan(const std::uint8_t* window, std::uint8_t* work) {
  for (int n = 0; n < ThePlan.ncopies; ++n) {
    const Copy& copy = ThePlan.copies[static_cast<std::size_t>(n)];
    std::uint8_t* to = work + copy.to;
    const std::uint8_t* from = window + copy.from;
    const int count = copy.count;
    const std::ptrdiff_t step = copy.step;
    if (copy.repeat == 1 && step == 1) {
      std::memcpy(to, from, static_cast<std::size_t>(count));
    } else if (copy.repeat == 1 && step == -1) {
      CopyReversed(to, from, count);
    } else if (copy.repeat == 1) {
      CopyStrided(to, from, count, step);
    } else if (copy.repeat == 2 && (step == 1 || step == -1)) {
      CopyDoubled(to, from, count, static_cast<int>(step));
    } else if (copy.repeat == 2) {
      CopyStridedDoubled(to, from, count, step);
    } else {
      for (int k = 0; k < count; ++k) std::memset(to + k * copy.repeat, from[k * step], copy.repeat);
    }
  }
}

// One pass: the offset step, the column steps, then the drawing. The column steps touch only
// the colour table and the clock, and WorkScreen is seen only once the frame is copied to the
// screen, so drawing the whole window after them gives the frame that drawing each column
// after its step would.
void DrawPass(const Pass& pass) {
  OffsetStep(pass.limits.xlo, pass.limits.xhi, pass.limits.ylo, pass.limits.yhi);
  for (int c = pass.c_first; c <= pass.c_last; ++c) ColumnStep(static_cast<std::uint16_t>(c));
  if (pass.window == Window::Idle) return;
  // The limits and start positions keep the window inside the texture; a window that still
  // reached outside would draw nothing rather than read past it.
  if (WindowX + pass.c_last >= kScreenWidth || WindowY + LastRow(pass) >= kScreenHeight) return;
  // Window pixel (c, r): GetPixel(WindowX + c, WindowY + r, SourceScreen).
  const std::uint8_t* window = SourceScreen->pixels.data() + RowOffset[WindowY] + WindowX;
  std::uint8_t* work = WorkScreen->pixels.data();
  if (ThePlan.pass != &pass || !std::equal(FoldTable.begin(), FoldTable.end(), ThePlan.fold.begin())) MakePlan(pass);
  if (ThePlan.complete) {
    DrawPlan(window, work);
  } else {
    ForEachWrite(pass, [window, work](int to, int from) { work[to] = window[from]; });
  }
}

void Compose(const Layout& layout) {
  for (int p = 0; p < layout.npasses; ++p) DrawPass(layout.passes[p]);
}

void ComposeTexture() {
  CopyScreen(*SourceScreen, *WorkScreen);
  PacedPaletteStep();
  ThePlatform().Wait(Settings.Delay);
}

// [Mirror - 1][High, Medium, Low]; Mirror 9 has no layout table.
constexpr const Layout* kLayouts[8][3] = {
    {&kMirror1High, &kMirror1Medium, &kMirror1Low},
    {&kMirror2High, &kMirror2Medium, &kMirror2Medium},
    {&kMirror3High, &kMirror3Medium, &kMirror3Medium},
    {&kMirror4High, &kMirror4Medium, &kMirror4Medium},
    {&kMirror5High, &kMirror5Medium, &kMirror5Medium},
    {&kMirror6High, &kMirror6Medium, &kMirror6Medium},
    {&kMirror7, &kMirror7, &kMirror7},
    {&kMirror8High, &kMirror8Medium, &kMirror8Low},
};

// Window columns and rows index the 160 entries of FoldTable.
constexpr bool WindowsFitTheFoldTable() {
  for (const auto& row : kLayouts) {
    for (const Layout* layout : row) {
      for (int p = 0; p < layout->npasses; ++p) {
        if (layout->passes[p].c_last >= 160 || LastRow(layout->passes[p]) >= 160) return false;
      }
    }
  }
  return true;
}
static_assert(WindowsFitTheFoldTable());

}  // namespace

int ResolutionIndex() {
  if (Settings.Res == "Medium") return 1;
  if (Settings.Res == "Low") return 2;
  return 0;
}

void ComposeFrame() {
  if (Settings.Mirror < 1 || Settings.Mirror > 9) return;
  if (Settings.Mirror == 9) {
    ComposeTexture();
    return;
  }
  Compose(*kLayouts[Settings.Mirror - 1][ResolutionIndex()]);
}

}  // namespace chroma
