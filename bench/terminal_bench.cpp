// The terminal display's own work per frame at 160x50 cells, in each colour depth: taking
// the frame and turning it into the bytes for the terminal (writing them is the terminal's
// time, not counted here). Counters: bytes per frame, and for the pattern pictures the mean
// colour error of each depth against the full-colour picture (OKLab distance per half cell;
// 0.01 is about the least difference the eye sees).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "patterns/pattern_color.h"
#include "terminal/half_block_renderer.h"
#include "terminal/terminal_colors.h"
#include "video/color_table.h"
#include "video/frame.h"

namespace {

using chroma::ColorDepth;
using chroma::Frame;
using chroma::Rgb;

constexpr chroma::TerminalSize kSize{160, 50};
constexpr ColorDepth kDepths[] = {ColorDepth::Full, ColorDepth::Palette256, ColorDepth::Palette16, ColorDepth::Mono};

ColorDepth DepthOf(const benchmark::State& state) { return kDepths[state.range(0)]; }

// A smooth texture like the patterns give, through a smooth palette.
std::unique_ptr<Frame> MakeFrame() {
  auto frame = std::make_unique<Frame>();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      frame->pixels[y * 320 + x] = static_cast<std::uint8_t>(
          static_cast<int>(64 * std::sin(x / 23.0) + 64 * std::cos(y / 17.0) + (x * y) / 97) & 255);
    }
  }
  for (int i = 0; i < 256; ++i) {
    frame->colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i * 3) & 255),
                        static_cast<std::uint8_t>(255 - i)};
  }
  return frame;
}

void RotatePalette(Frame& frame) {
  const Rgb first = frame.colors[1];
  for (int i = 1; i < 255; ++i) frame.colors[i] = frame.colors[i + 1];
  frame.colors[255] = first;
}

chroma::TerminalScreen ScreenFor(ColorDepth depth) {
  chroma::TerminalScreen screen;
  screen.style.depth = depth;
  return screen;
}

// Only the palette moves (as in Mirror:9): every cell changes colour.
void BM_TerminalPaletteFrame(benchmark::State& state) {
  auto frame = MakeFrame();
  chroma::TerminalScreen screen = ScreenFor(DepthOf(state));
  std::string out;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    RotatePalette(*frame);
    out.clear();
    chroma::RenderToTerminal(*frame, kSize, false, screen, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.SetLabel(chroma::ColorDepthName(DepthOf(state)));
}
BENCHMARK(BM_TerminalPaletteFrame)->DenseRange(0, 3);

// The picture moves by a pixel each frame (as the window does in most layouts).
void BM_TerminalMovingFrame(benchmark::State& state) {
  auto frame = MakeFrame();
  auto shifted = MakeFrame();
  for (int i = 0; i < 320 * 200 - 1; ++i) shifted->pixels[i] = frame->pixels[i + 1];
  chroma::TerminalScreen screen = ScreenFor(DepthOf(state));
  std::string out;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    out.clear();
    chroma::RenderToTerminal(flip ? *shifted : *frame, kSize, false, screen, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(chroma::ColorDepthName(DepthOf(state)));
}
BENCHMARK(BM_TerminalMovingFrame)->DenseRange(0, 3);

// Nothing changed: the check alone.
void BM_TerminalUnchangedFrame(benchmark::State& state) {
  auto frame = MakeFrame();
  chroma::TerminalScreen screen;
  std::string out;
  chroma::RenderToTerminal(*frame, kSize, false, screen, out);
  for (auto _ : state) {
    out.clear();
    chroma::RenderToTerminal(*frame, kSize, false, screen, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TerminalUnchangedFrame);

// Pattern pictures through a ramp palette of the VGA's 64 intensities per channel.
std::unique_ptr<Frame> PatternFrame(std::uint8_t pattern, int shift) {
  auto frame = std::make_unique<Frame>();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      frame->pixels[y * 320 + x] =
          chroma::PatternColorOf(pattern, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    }
  }
  auto ramp = [](int i) { return chroma::ExpandIntensity(static_cast<std::uint8_t>(i < 128 ? i / 2 : (255 - i) / 2)); };
  for (int i = 0; i < 256; ++i) {
    frame->colors[i] = {ramp((i + shift) & 255), ramp((i * 2 + 3 * shift) & 255), ramp((i + 128 + 5 * shift) & 255)};
  }
  return frame;
}

// The mean colour error of each depth on pattern pictures, one rendering per pattern.
void BM_TerminalColorError(benchmark::State& state) {
  const ColorDepth depth = DepthOf(state);
  static const std::uint8_t kPatterns[] = {3, 17, 31, 45, 60};
  double error = 0;
  std::uint64_t halves = 0;
  for (auto _ : state) {
    error = 0;
    halves = 0;
    for (std::size_t p = 0; p < std::size(kPatterns); ++p) {
      auto frame = PatternFrame(kPatterns[p], static_cast<int>(p) * 37);
      chroma::TerminalScreen full = ScreenFor(ColorDepth::Full);
      chroma::TerminalScreen shown = ScreenFor(depth);
      std::string out;
      chroma::RenderToTerminal(*frame, kSize, false, full, out);
      chroma::RenderToTerminal(*frame, kSize, false, shown, out);
      for (std::size_t i = 0; i < full.cells.size(); ++i) {
        Rgb want_top, want_bottom, top, bottom;
        chroma::ShownHalves(full, full.cells[i], want_top, want_bottom);
        chroma::ShownHalves(shown, shown.cells[i], top, bottom);
        error += chroma::ColorDistance(top, want_top) + chroma::ColorDistance(bottom, want_bottom);
        halves += 2;
      }
    }
  }
  state.counters["mean_color_error"] = error / static_cast<double>(halves);
  state.SetLabel(chroma::ColorDepthName(depth));
}
BENCHMARK(BM_TerminalColorError)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

// Taking the frame from the live display state, done before each render.
void BM_CaptureFrame(benchmark::State& state) {
  auto frame = std::make_unique<Frame>();
  for (auto _ : state) {
    chroma::CaptureFrame(*frame);
    benchmark::DoNotOptimize(frame->pixels.data());
  }
}
BENCHMARK(BM_CaptureFrame);

}  // namespace
