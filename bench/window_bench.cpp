// The window's own work per frame: taking the frame, expanding the indexes through the colour
// lookup at the size the picture is shown at and uploading them into the streaming texture,
// and the whole present path into windows of three sizes. Uses the desktop session when there
// is one, else SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "video/frame.h"
#include "video/letterbox.h"
#include "video/picture_scaling.h"
#include "video/screen_buffer.h"
#include "video/text_picture.h"
#include "video/text_screen.h"

#ifdef CHROMA_HAVE_WINDOW
#include <SDL.h>

#include "window/window_picture.h"
#endif

namespace {

using chroma::Frame;

void FillScreen() {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      chroma::VgaScreen.pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>(
          static_cast<int>(64 * std::sin(x / 23.0) + 64 * std::cos(y / 17.0) + (x * y) / 97) & 255);
    }
  }
}

#ifdef CHROMA_HAVE_WINDOW
// The picture expanded on the processor at the size it is shown at: 320x240 (scale 1),
// 640x480 (scale 2) and 1440x1080 (the 4:3 picture in a full-HD window).
void BM_ExpandGraphics(benchmark::State& state) {
  const int out_width = static_cast<int>(state.range(0));
  const int out_height = static_cast<int>(state.range(1));
  FillScreen();
  auto frame = std::make_unique<Frame>();
  chroma::CaptureFrame(*frame);
  chroma::ColorLookup lookup{};
  chroma::BuildColorLookup(frame->colors, lookup);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(out_width) * static_cast<std::size_t>(out_height));
  chroma::PictureScaler scaler;
  for (auto _ : state) {
    scaler.Draw(frame->pixels.data(), 320, 200, out.data(), out_width, out_height, static_cast<std::size_t>(out_width),
                [&lookup](std::uint8_t index) { return lookup[index]; });
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ExpandGraphics)->Args({320, 240})->Args({640, 480})->Args({1440, 1080})->Unit(benchmark::kMicrosecond);

// A hidden window of the given size with SDL's software renderer (what the window uses
// without a GPU), on the desktop session when there is one, else SDL's offscreen driver.
struct BenchWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  BenchWindow(int width, int height, Uint32 window_flags) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("bench", 0, 0, width, height, window_flags);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  }
  ~BenchWindow() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

// Capture, lookup, expand and upload, as the window does for each graphics frame at scale 1.
void BM_CaptureExpandUpload(benchmark::State& state) {
  BenchWindow bench(320, 240, SDL_WINDOW_HIDDEN);
  chroma::WindowPicture picture;
  if (bench.renderer != nullptr) picture.Use(bench.renderer, SDL_PIXELFORMAT_ARGB8888);
  if (bench.renderer == nullptr || !picture.Fit(320, 240)) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  state.SetLabel(SDL_GetCurrentVideoDriver());
  FillScreen();
  auto frame = std::make_unique<Frame>();
  chroma::ColorLookup lookup{};
  for (auto _ : state) {
    chroma::CaptureFrame(*frame);
    chroma::BuildColorLookup(frame->colors, lookup);
    picture.Draw(frame->pixels.data(), 320, 200, lookup, chroma::AspectOf(false));
  }
  picture.Release();
}
BENCHMARK(BM_CaptureExpandUpload)->Unit(benchmark::kMicrosecond);

// The window's whole present of a graphics frame into a window of the given size: the
// picture expanded, uploaded and drawn letterboxed at 4:3, then presented (vsync off).
// Sizes: scale 1, scale 2, and a full-HD window, where the picture is 1440x1080 (4.5 times
// the source across).
void BM_PresentPicture(benchmark::State& state) {
  BenchWindow bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0);
  chroma::WindowPicture picture;
  if (bench.renderer != nullptr) picture.Use(bench.renderer, SDL_PIXELFORMAT_ARGB8888);
  if (bench.renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  state.SetLabel(SDL_GetCurrentVideoDriver());
  FillScreen();
  auto frame = std::make_unique<Frame>();
  chroma::CaptureFrame(*frame);
  chroma::ColorLookup lookup{};
  chroma::BuildColorLookup(frame->colors, lookup);
  for (auto _ : state) {
    if (!picture.Draw(frame->pixels.data(), 320, 200, lookup, chroma::AspectOf(false))) {
      state.SkipWithError(SDL_GetError());
      break;
    }
    SDL_RenderPresent(bench.renderer);
  }
  picture.Release();
}
BENCHMARK(BM_PresentPicture)->Args({320, 240})->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
#endif

// A text screen drawn with the font into 640x400 indexes.
void BM_DrawTextPicture(benchmark::State& state) {
  auto frame = std::make_unique<Frame>();
  for (std::size_t i = 0; i < frame->text.size(); ++i) {
    frame->text[i] = {static_cast<std::uint8_t>(i % 2 == 0 ? 0xCD : 'A' + i % 26), static_cast<std::uint8_t>(8 + i % 8)};
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(chroma::kTextPictureWidth) * chroma::kTextPictureHeight);
  for (auto _ : state) {
    chroma::DrawTextPicture(*frame, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_DrawTextPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
