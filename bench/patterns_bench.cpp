// Rendering time of a full 320x200 texture for each pattern, and of the table set-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "patterns/pattern_color.h"
#include "patterns/trig_tables.h"
#include "state/settings.h"

namespace {

using chroma::kPatternCount;

// Run with --benchmark_repetitions (see README). Beside the median, the fastest repetition:
// on a shared host it is the steadiest figure.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

std::array<std::uint8_t, 320 * 200> texture;

// Column by column, as the texture generation renders it.
void RenderTexture() {
  std::uint8_t column[200];
  for (int x = 0; x < 320; ++x) {
    chroma::RenderPatternColumn(chroma::Settings.Pattern, static_cast<std::int16_t>(x), 0, 200, column);
    for (int y = 0; y < 200; ++y) texture[y * 320 + x] = column[y];
  }
  benchmark::DoNotOptimize(texture.data());
  benchmark::ClobberMemory();
}

void BM_PatternTexture(benchmark::State& state) {
  chroma::BuildTrigTables();
  chroma::Settings.Pattern = static_cast<std::uint8_t>(state.range(0));
  for (auto _ : state) RenderTexture();
}
BENCHMARK(BM_PatternTexture)
    ->DenseRange(0, kPatternCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

void BM_AllPatternTextures(benchmark::State& state) {
  chroma::BuildTrigTables();
  for (auto _ : state) {
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
      chroma::Settings.Pattern = static_cast<std::uint8_t>(pattern);
      RenderTexture();
    }
  }
}
BENCHMARK(BM_AllPatternTextures)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_BuildTrigTables(benchmark::State& state) {
  for (auto _ : state) {
    chroma::BuildTrigTables();
    benchmark::DoNotOptimize(chroma::SineTable.data());
    benchmark::DoNotOptimize(chroma::CosineTable.data());
  }
}
BENCHMARK(BM_BuildTrigTables)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

}  // namespace
