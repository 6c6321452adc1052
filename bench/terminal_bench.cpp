// The terminal display's own work per frame at 160x50 cells: taking the frame and turning it
// into the bytes for the terminal (writing them is the terminal's time, not counted here).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "terminal/half_block_renderer.h"
#include "video/frame.h"

namespace {

using chroma::Frame;
using chroma::Rgb;

constexpr chroma::TerminalSize kSize{160, 50};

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

// Only the palette moves (as in Mirror:9): every cell changes colour.
void BM_TerminalPaletteFrame(benchmark::State& state) {
  auto frame = MakeFrame();
  chroma::TerminalScreen screen;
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
}
BENCHMARK(BM_TerminalPaletteFrame);

// The picture moves by a pixel each frame (as the window does in most layouts).
void BM_TerminalMovingFrame(benchmark::State& state) {
  auto frame = MakeFrame();
  auto shifted = MakeFrame();
  for (int i = 0; i < 320 * 200 - 1; ++i) shifted->pixels[i] = frame->pixels[i + 1];
  chroma::TerminalScreen screen;
  std::string out;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    out.clear();
    chroma::RenderToTerminal(flip ? *shifted : *frame, kSize, false, screen, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TerminalMovingFrame);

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
