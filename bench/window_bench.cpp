// The window's own work per frame: taking the frame, expanding the indexes through the colour
// lookup and uploading them into the streaming texture (the present is the display's time, not
// counted here). Uses the desktop session when there is one, else SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "video/frame.h"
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
void BM_ExpandGraphics(benchmark::State& state) {
  FillScreen();
  auto frame = std::make_unique<Frame>();
  chroma::CaptureFrame(*frame);
  chroma::ColorLookup lookup{};
  chroma::BuildColorLookup(frame->colors, lookup);
  std::vector<std::uint32_t> out(320 * 200);
  for (auto _ : state) {
    chroma::ExpandPicture(frame->pixels.data(), 320, 200, lookup, out.data(), 320 * 4);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ExpandGraphics);

// Capture, lookup, expand and upload, as the window does for each graphics frame.
void BM_CaptureExpandUpload(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1280, 960, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, 320, 200)
                                  : nullptr;
  if (texture == nullptr) {
    state.SkipWithError(SDL_GetError());
  } else {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(info.name);
    FillScreen();
    auto frame = std::make_unique<Frame>();
    chroma::ColorLookup lookup{};
    for (auto _ : state) {
      chroma::CaptureFrame(*frame);
      chroma::BuildColorLookup(frame->colors, lookup);
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        chroma::ExpandPicture(frame->pixels.data(), 320, 200, lookup, pixels, pitch);
        SDL_UnlockTexture(texture);
      }
    }
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BM_CaptureExpandUpload)->Unit(benchmark::kMicrosecond);

// The window's whole present of a graphics frame into a window of the given size, with SDL's
// software renderer (what the window uses without a GPU): the picture expanded, uploaded and
// drawn letterboxed at 4:3, then presented (vsync off). Sizes: scale 1, scale 2, and a
// full-HD window, where the picture is 1440x1080 (4.5 times the source across).
void BM_PresentPicture(benchmark::State& state) {
  const int out_width = static_cast<int>(state.range(0));
  const int out_height = static_cast<int>(state.range(1));
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, out_width, out_height, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, 320, 200)
                                  : nullptr;
  if (texture == nullptr) {
    state.SkipWithError(SDL_GetError());
  } else {
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    state.SetLabel(SDL_GetCurrentVideoDriver());
    FillScreen();
    auto frame = std::make_unique<Frame>();
    chroma::CaptureFrame(*frame);
    chroma::ColorLookup lookup{};
    chroma::BuildColorLookup(frame->colors, lookup);
    for (auto _ : state) {
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        chroma::ExpandPicture(frame->pixels.data(), 320, 200, lookup, pixels, pitch);
        SDL_UnlockTexture(texture);
      }
      int w = 0;
      int h = 0;
      SDL_GetRendererOutputSize(renderer, &w, &h);
      SDL_Rect target{0, 0, w, h};
      if (w * 3 > h * 4) {
        target.w = h * 4 / 3;
      } else {
        target.h = w * 3 / 4;
      }
      target.x = (w - target.w) / 2;
      target.y = (h - target.h) / 2;
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      if (target.x > 0) {
        const SDL_Rect bars[2] = {{0, 0, target.x, h}, {target.x + target.w, 0, w - target.x - target.w, h}};
        SDL_RenderFillRects(renderer, bars, 2);
      }
      SDL_RenderCopy(renderer, texture, nullptr, &target);
      SDL_RenderPresent(renderer);
    }
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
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
