/*
 * Maps 24-bit colours to what a 256-colour or 16-colour terminal can show, picking the entry that
 * lies nearest in OKLab. PaletteColor and ShadeColor give the colour of each candidate, ToOklab
 * turns it into coordinates, and a search over the candidates fills one table entry per grid
 * colour. The tables are function-local statics, so the first call that needs one pays for
 * building it and later calls only round the colour to the grid and look it up. Draw16 joins the
 * 16-colour map and the shade map, and decides per cell which of the two comes closer.
 */
#include "terminal/terminal_colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace chroma {

namespace {

// Must stay ascending, because Nearest256 walks it upwards. The first step is 95 and the others
// 40, so a level cannot be found by dividing.
constexpr std::uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The VGA text colours in the order of the terminal's colour numbers (red is 1, blue 4).
constexpr Rgb kSixteen[16] = {
    {0, 0, 0},       {170, 0, 0},     {0, 170, 0},     {170, 85, 0},    {0, 0, 170},     {170, 0, 170},
    {0, 170, 170},   {170, 170, 170}, {85, 85, 85},    {255, 85, 85},   {85, 255, 85},   {255, 255, 85},
    {85, 85, 255},   {255, 85, 255},  {85, 255, 255},  {255, 255, 255},
};

// The map tables' grids: `Levels` levels per channel, 0 and 255 among them. The nearest
// colour maps use a fine grid; the shade map, with 376 candidates, and the OKLab table a
// coarser one.
template <int Levels>
struct Grid {
  static constexpr int kSize = Levels * Levels * Levels;
  // Rounds to the nearest byte, with 0 and 255 hit exactly. With 32 levels, step 1 is (255 + 15) /
  // 31 = 8.
  static constexpr std::uint8_t Value(int step) {
    return static_cast<std::uint8_t>((step * 255 + (Levels - 1) / 2) / (Levels - 1));
  }
  // The parts are already multiplied by their place, so Index needs only three reads and two
  // additions.
  std::uint32_t r[256], g[256], b[256];  // each channel's part of the index
  constexpr Grid() : r{}, g{}, b{} {
    for (int v = 0; v < 256; ++v) {
      // Rounds the other way, to the nearest step: with 32 levels, 8 gives (8 * 31 + 127) / 255 =
      // 1. A colour made by Color therefore comes back to its own index.
      const int step = (v * (Levels - 1) + 127) / 255;
      r[v] = static_cast<std::uint32_t>(step * Levels * Levels);
      g[v] = static_cast<std::uint32_t>(step * Levels);
      b[v] = static_cast<std::uint32_t>(step);
    }
  }
  std::size_t Index(Rgb c) const { return std::size_t{r[c.r]} + g[c.g] + b[c.b]; }
  static Rgb Color(int index) {
    return {Value(index / (Levels * Levels)), Value(index / Levels % Levels), Value(index % Levels)};
  }
};
constexpr Grid<64> kFine;
constexpr Grid<32> kCoarse;

// The sRGB transfer curve, from a stored byte to linear light in 0..1. Mixing and the OKLab
// matrices need linear values.
float ToLinear(std::uint8_t v) {
  const float c = static_cast<float>(v) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

std::uint8_t FromLinear(float c) {
  const float s = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  // Clamped before the cast, since converting a float outside the byte's range is undefined.
  const float v = std::round(s * 255.0f);
  return static_cast<std::uint8_t>(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v);
}

// All 256 results of ToLinear, which spares a pow per channel in every conversion.
struct LinearTable {
  float v[256];
  LinearTable() {
    for (int i = 0; i < 256; ++i) v[i] = ToLinear(static_cast<std::uint8_t>(i));
  }
};
const LinearTable& Linear() {
  static const LinearTable table;
  return table;
}

// Linear sRGB to cone responses, a cube root of each, then a second matrix to lightness and the
// two colour axes.
Oklab LinearToOklab(float r, float g, float b) {
  const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

inline float Distance2(const Oklab& x, const Oklab& y) {
  const float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
  return dl * dl + da * da + db * db;
}

// The distance the maps minimise: a wrong hue weighs twice a wrong lightness, so a grey
// becomes a darker or lighter grey rather than a colour of its lightness.
inline float MapDistance2(const Oklab& x, const Oklab& y) {
  const float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
  return dl * dl + 2.0f * (da * da + db * db);
}

// The OKLab value of each coarse grid colour, in the order of Grid::Index, so an index from
// kCoarse can be used here directly.
const std::vector<Oklab>& GridLab() {
  static const std::vector<Oklab> lab = [] {
    std::vector<Oklab> out(kCoarse.kSize);
    for (int i = 0; i < kCoarse.kSize; ++i) out[static_cast<std::size_t>(i)] = ToOklab(kCoarse.Color(i));
    return out;
  }();
  return lab;
}

// Which of `candidates` (a list of indexes into `looks`) looks nearest to `c`.
template <typename List>
std::size_t NearestOf(const Oklab& c, const std::vector<Oklab>& looks, const List& candidates) {
  float best = std::numeric_limits<float>::max();
  std::size_t best_k = 0;
  for (std::size_t k : candidates) {
    const float d = MapDistance2(c, looks[k]);
    // Strictly less, so the earliest candidate wins a tie and a repeated one changes nothing. An
    // empty list gives 0.
    if (d < best) {
      best = d;
      best_k = k;
    }
  }
  return best_k;
}

// The indexes 0 to n - 1 as a range for NearestOf, without storing a list.
struct AllOf {
  std::size_t n;
  struct It {
    std::size_t k;
    std::size_t operator*() const { return k; }
    It& operator++() {
      ++k;
      return *this;
    }
    bool operator!=(const It& o) const { return k != o.k; }
  };
  It begin() const { return {0}; }
  It end() const { return {n}; }
};

// For every colour of the coarse grid, the index of the nearest of `looks`.
template <typename Index>
std::unique_ptr<Index[]> CoarseNearestTable(const std::vector<Oklab>& looks) {
  // Compares every grid colour with every look. `Index` must be able to hold the highest position
  // in `looks`: the 376 shades do not fit a byte.
  const std::vector<Oklab>& grid = GridLab();
  auto table = std::make_unique<Index[]>(kCoarse.kSize);
  for (int i = 0; i < kCoarse.kSize; ++i) {
    table[static_cast<std::size_t>(i)] =
        static_cast<Index>(NearestOf(grid[static_cast<std::size_t>(i)], looks, AllOf{looks.size()}));
  }
  return table;
}

// The shades that can be drawn: 16 plain colours, then every pair at 1/4 (both ways round,
// so 3/4 is among them) and at 1/2 (one way round).
std::vector<ShadeMix> ShadeCandidates() {
  std::vector<ShadeMix> out;
  out.reserve(16 + 16 * 15 + 16 * 15 / 2);
  // Plain colours have coverage 0, so only bg counts. They come first and so win a tie against a
  // mixture.
  for (int c = 0; c < 16; ++c) out.push_back({0, 0, static_cast<std::uint8_t>(c)});
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 16; ++bg) {
      if (fg == bg) continue;
      out.push_back({1, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)});
      // Half coverage gives the same colour with fg and bg swapped, so the second order would only
      // repeat a candidate.
      if (fg < bg) out.push_back({2, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)});
    }
  }
  return out;
}

}  // namespace

// Entries 16 to 231 are a 6x6x6 cube with red as the highest digit: 196 is 180 past the start, so
// levels 5, 0, 0, or pure red. The grey ramp runs from 8 at 232 to 238 at 255. An index outside
// 0..255 gives black.
Rgb PaletteColor(int index) {
  if (index < 0 || index > 255) return {0, 0, 0};
  if (index < 16) return kSixteen[index];
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = index - 16;
  return {kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]};
}

Oklab ToOklab(Rgb c) {
  const LinearTable& lin = Linear();
  return LinearToOklab(lin.v[c.r], lin.v[c.g], lin.v[c.b]);
}

// Weighs lightness and hue alike, unlike the distance the maps minimise.
float ColorDistance(Rgb x, Rgb y) { return std::sqrt(Distance2(ToOklab(x), ToOklab(y))); }

// The value of the nearest coarse grid colour, not of `c` itself: cheaper than ToOklab but
// approximate.
Oklab GridOklab(Rgb c) { return GridLab()[kCoarse.Index(c)]; }

std::uint8_t Nearest256(Rgb c) {
  static const std::unique_ptr<std::uint8_t[]> table = [] {
    std::vector<Oklab> looks(256);
    // Entries 0 to 15 are not filled in and must never become candidates; the result is always 16
    // or higher.
    for (int i = 16; i < 256; ++i) looks[static_cast<std::size_t>(i)] = ToOklab(PaletteColor(i));
    auto t = std::make_unique<std::uint8_t[]>(kFine.kSize);
    // The nearest is among the eight cube colours around the colour and the grey ramp.
    std::vector<std::size_t> candidates;
    for (int i = 0; i < kFine.kSize; ++i) {
      const Rgb color = kFine.Color(i);
      int lo[3], hi[3];
      const std::uint8_t channel[3] = {color.r, color.g, color.b};
      for (int k = 0; k < 3; ++k) {
        lo[k] = 0;
        while (lo[k] < 5 && kCubeLevels[lo[k] + 1] <= channel[k]) ++lo[k];
        // The cube levels on either side of the channel: 101 gives levels 1 and 2 (95 and 135). A
        // channel exactly on a level uses it twice, which only repeats candidates.
        hi[k] = kCubeLevels[lo[k]] == channel[k] ? lo[k] : std::min(lo[k] + 1, 5);
      }
      candidates.clear();
      for (int r : {lo[0], hi[0]}) {
        for (int g : {lo[1], hi[1]}) {
          for (int b : {lo[2], hi[2]}) candidates.push_back(static_cast<std::size_t>(16 + 36 * r + 6 * g + b));
        }
      }
      for (std::size_t k = 232; k < 256; ++k) candidates.push_back(k);
      t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(NearestOf(ToOklab(color), looks, candidates));
    }
    return t;
  }();
  return table[kFine.Index(c)];
}

std::uint8_t Nearest16(Rgb c) {
  static const std::unique_ptr<std::uint8_t[]> table = [] {
    std::vector<Oklab> looks(16);
    for (int i = 0; i < 16; ++i) looks[static_cast<std::size_t>(i)] = ToOklab(PaletteColor(i));
    auto t = std::make_unique<std::uint8_t[]>(kFine.kSize);
    for (int i = 0; i < kFine.kSize; ++i) {
      t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(NearestOf(ToOklab(kFine.Color(i)), looks, AllOf{16}));
    }
    return t;
  }();
  return table[kFine.Index(c)];
}

// Coverage counts quarters of the cell in fg. The mixture is taken in linear light, as the eye
// blends fine dots: half white on black gives 188, not 128.
Rgb ShadeColor(ShadeMix mix) {
  const Rgb fg = PaletteColor(mix.fg), bg = PaletteColor(mix.bg);
  if (mix.coverage == 0) return bg;
  const LinearTable& lin = Linear();
  const float f = static_cast<float>(mix.coverage) / 4.0f;
  auto blend = [&](std::uint8_t a, std::uint8_t b) { return FromLinear(f * lin.v[a] + (1.0f - f) * lin.v[b]); };
  return {blend(fg.r, bg.r), blend(fg.g, bg.g), blend(fg.b, bg.b)};
}

namespace {

// `looks` and `nearest` both refer to positions in `candidates`, so its order must not change
// after construction.
struct ShadeTables {
  std::vector<ShadeMix> candidates = ShadeCandidates();
  std::vector<Oklab> looks;  // per candidate
  std::unique_ptr<std::uint16_t[]> nearest;
  Oklab sixteen[16];
  ShadeTables() {
    for (const ShadeMix& m : candidates) looks.push_back(ToOklab(ShadeColor(m)));
    nearest = CoarseNearestTable<std::uint16_t>(looks);
    for (int i = 0; i < 16; ++i) sixteen[i] = ToOklab(PaletteColor(i));
  }
};
const ShadeTables& Shades() {
  static const ShadeTables tables;
  return tables;
}

}  // namespace

ShadeMix NearestShade(Rgb c) {
  const ShadeTables& t = Shades();
  return t.candidates[t.nearest[kCoarse.Index(c)]];
}

// Adds up how far each half is from what would be shown, once for two half blocks and once for a
// single shade standing for both. Black over white is exact as half blocks, so they win. Equal
// halves always take the shade, because the plain colours are among its candidates.
SixteenCell Draw16(Rgb top, Rgb bottom) {
  const ShadeTables& t = Shades();
  const std::vector<Oklab>& grid = GridLab();
  const Oklab& top_lab = grid[kCoarse.Index(top)];
  const Oklab& bottom_lab = grid[kCoarse.Index(bottom)];
  SixteenCell cell;
  cell.fg = Nearest16(top);
  cell.bg = Nearest16(bottom);
  const float halves =
      std::sqrt(MapDistance2(top_lab, t.sixteen[cell.fg])) + std::sqrt(MapDistance2(bottom_lab, t.sixteen[cell.bg]));
  const Rgb mean{static_cast<std::uint8_t>((top.r + bottom.r + 1) / 2), static_cast<std::uint8_t>((top.g + bottom.g + 1) / 2),
                 static_cast<std::uint8_t>((top.b + bottom.b + 1) / 2)};
  // The shade is looked up for the average of the two halves, then judged against each half
  // separately, so a strong contrast between them counts against it.
  const std::uint16_t k = t.nearest[kCoarse.Index(mean)];
  const Oklab& look = t.looks[k];
  const float shade = std::sqrt(MapDistance2(top_lab, look)) + std::sqrt(MapDistance2(bottom_lab, look));
  cell.half_block = halves < shade;  // with fg == bg: a plain cell of that colour
  cell.mix = t.candidates[k];
  return cell;
}

}  // namespace chroma
