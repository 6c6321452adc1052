#include "terminal/terminal_colors.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace chroma {

namespace {

constexpr std::uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The VGA text colours in the order of the terminal's colour numbers (red is 1, blue 4).
constexpr Rgb kSixteen[16] = {
    {0, 0, 0},       {170, 0, 0},     {0, 170, 0},     {170, 85, 0},    {0, 0, 170},     {170, 0, 170},
    {0, 170, 170},   {170, 170, 170}, {85, 85, 85},    {255, 85, 85},   {85, 255, 85},   {255, 255, 85},
    {85, 85, 255},   {255, 85, 255},  {85, 255, 255},  {255, 255, 255},
};

// The map tables' grid: 32 levels per channel, 0 and 255 among them.
constexpr int kGridLevels = 32;
constexpr int kGridSize = kGridLevels * kGridLevels * kGridLevels;

constexpr int GridStep(std::uint8_t v) { return (v * (kGridLevels - 1) + 127) / 255; }
constexpr std::uint8_t GridValue(int step) {
  return static_cast<std::uint8_t>((step * 255 + (kGridLevels - 1) / 2) / (kGridLevels - 1));
}

struct GridSteps {
  std::uint16_t r[256], g[256], b[256];  // each channel's part of the grid index
  constexpr GridSteps() : r{}, g{}, b{} {
    for (int v = 0; v < 256; ++v) {
      const int s = GridStep(static_cast<std::uint8_t>(v));
      r[v] = static_cast<std::uint16_t>(s * kGridLevels * kGridLevels);
      g[v] = static_cast<std::uint16_t>(s * kGridLevels);
      b[v] = static_cast<std::uint16_t>(s);
    }
  }
};
constexpr GridSteps kGridSteps;

inline int GridIndex(Rgb c) { return kGridSteps.r[c.r] + kGridSteps.g[c.g] + kGridSteps.b[c.b]; }

Rgb GridColor(int index) {
  return {GridValue(index / (kGridLevels * kGridLevels)), GridValue(index / kGridLevels % kGridLevels),
          GridValue(index % kGridLevels)};
}

float ToLinear(std::uint8_t v) {
  const float c = static_cast<float>(v) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

std::uint8_t FromLinear(float c) {
  const float s = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  const float v = std::round(s * 255.0f);
  return static_cast<std::uint8_t>(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v);
}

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

const std::vector<Oklab>& GridLab() {
  static const std::vector<Oklab> lab = [] {
    std::vector<Oklab> out(kGridSize);
    for (int i = 0; i < kGridSize; ++i) out[static_cast<std::size_t>(i)] = ToOklab(GridColor(i));
    return out;
  }();
  return lab;
}

// For every grid colour, the index of the nearest of `candidates`.
template <typename Index>
std::unique_ptr<Index[]> NearestTable(const std::vector<Oklab>& candidates) {
  const std::vector<Oklab>& grid = GridLab();
  auto table = std::make_unique<Index[]>(kGridSize);
  for (int i = 0; i < kGridSize; ++i) {
    const Oklab& c = grid[static_cast<std::size_t>(i)];
    float best = std::numeric_limits<float>::max();
    std::size_t best_k = 0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const float d = Distance2(c, candidates[k]);
      if (d < best) {
        best = d;
        best_k = k;
      }
    }
    table[static_cast<std::size_t>(i)] = static_cast<Index>(best_k);
  }
  return table;
}

// The shades that can be drawn: 16 plain colours, then every pair at 1/4 (both ways round,
// so 3/4 is among them) and at 1/2 (one way round).
std::vector<ShadeMix> ShadeCandidates() {
  std::vector<ShadeMix> out;
  for (int c = 0; c < 16; ++c) out.push_back({0, 0, static_cast<std::uint8_t>(c)});
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 16; ++bg) {
      if (fg == bg) continue;
      out.push_back({1, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)});
      if (fg < bg) out.push_back({2, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)});
    }
  }
  return out;
}

}  // namespace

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

float ColorDistance(Rgb x, Rgb y) { return std::sqrt(Distance2(ToOklab(x), ToOklab(y))); }

Oklab GridOklab(Rgb c) { return GridLab()[static_cast<std::size_t>(GridIndex(c))]; }

std::uint8_t Nearest256(Rgb c) {
  static const std::unique_ptr<std::uint8_t[]> table = [] {
    std::vector<Oklab> candidates;
    for (int i = 16; i < 256; ++i) candidates.push_back(ToOklab(PaletteColor(i)));
    auto t = NearestTable<std::uint8_t>(candidates);
    for (int i = 0; i < kGridSize; ++i) t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(t[static_cast<std::size_t>(i)] + 16);
    return t;
  }();
  return table[static_cast<std::size_t>(GridIndex(c))];
}

std::uint8_t Nearest16(Rgb c) {
  static const std::unique_ptr<std::uint8_t[]> table = [] {
    std::vector<Oklab> candidates;
    for (int i = 0; i < 16; ++i) candidates.push_back(ToOklab(PaletteColor(i)));
    return NearestTable<std::uint8_t>(candidates);
  }();
  return table[static_cast<std::size_t>(GridIndex(c))];
}

Rgb ShadeColor(ShadeMix mix) {
  const Rgb fg = PaletteColor(mix.fg), bg = PaletteColor(mix.bg);
  if (mix.coverage == 0) return bg;
  const LinearTable& lin = Linear();
  const float f = static_cast<float>(mix.coverage) / 4.0f;
  auto blend = [&](std::uint8_t a, std::uint8_t b) { return FromLinear(f * lin.v[a] + (1.0f - f) * lin.v[b]); };
  return {blend(fg.r, bg.r), blend(fg.g, bg.g), blend(fg.b, bg.b)};
}

namespace {

struct ShadeTables {
  std::vector<ShadeMix> candidates = ShadeCandidates();
  std::vector<Oklab> looks;  // per candidate
  std::unique_ptr<std::uint16_t[]> nearest;
  Oklab sixteen[16];
  ShadeTables() {
    for (const ShadeMix& m : candidates) looks.push_back(ToOklab(ShadeColor(m)));
    nearest = NearestTable<std::uint16_t>(looks);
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
  return t.candidates[t.nearest[static_cast<std::size_t>(GridIndex(c))]];
}

SixteenCell Draw16(Rgb top, Rgb bottom) {
  const ShadeTables& t = Shades();
  const std::vector<Oklab>& grid = GridLab();
  const Oklab& top_lab = grid[static_cast<std::size_t>(GridIndex(top))];
  const Oklab& bottom_lab = grid[static_cast<std::size_t>(GridIndex(bottom))];
  SixteenCell cell;
  cell.fg = Nearest16(top);
  cell.bg = Nearest16(bottom);
  const float halves = std::sqrt(Distance2(top_lab, t.sixteen[cell.fg])) + std::sqrt(Distance2(bottom_lab, t.sixteen[cell.bg]));
  const Rgb mean{static_cast<std::uint8_t>((top.r + bottom.r + 1) / 2), static_cast<std::uint8_t>((top.g + bottom.g + 1) / 2),
                 static_cast<std::uint8_t>((top.b + bottom.b + 1) / 2)};
  const std::uint16_t k = t.nearest[static_cast<std::size_t>(GridIndex(mean))];
  const Oklab& look = t.looks[k];
  const float shade = std::sqrt(Distance2(top_lab, look)) + std::sqrt(Distance2(bottom_lab, look));
  cell.half_block = halves < shade;  // with fg == bg: a plain cell of that colour
  cell.mix = t.candidates[k];
  return cell;
}

}  // namespace chroma
