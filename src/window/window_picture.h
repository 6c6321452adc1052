// The picture of the window (and of a given X window): colour indexes expanded through a
// 256-entry lookup into 32-bit pixels, on the processor, at the very size the picture takes
// in the window, so the renderer only copies it 1:1. Rows and columns come from the mapping
// every surface shares (video/picture_scaling.h), the place from the shared letterbox: the
// window shows what a recording at its size holds, pixel for pixel, and never a scaler's
// own choice of rows.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "video/frame.h"
#include "video/letterbox.h"
#include "video/picture_scaling.h"
#include "window/sdl_handles.h"

namespace chroma {

using ColorLookup = std::array<std::uint32_t, 256>;

// Entry i: colour i as 0xAARRGGBB with alpha 255 (the layout of SDL's ARGB8888 and RGB888).
void BuildColorLookup(const std::array<Rgb, 256>& colors, ColorLookup& lookup);

class WindowPicture {
 public:
  // For `renderer`, in textures of `format` (ARGB8888 or RGB888). Drops the texture made for
  // a renderer before.
  void Use(SDL_Renderer* renderer, Uint32 format);
  // Lets go of the texture (before its renderer is destroyed).
  void Release() { texture_.reset(); }

  // Where the picture goes on the renderer's output now.
  PictureRect Place(PictureAspect aspect) const;
  // Makes the texture `width` x `height`, unless it is that already; false (SDL_GetError()
  // says why) when it cannot be had.
  bool Fit(int width, int height);

  // Draws the width x height indexes letterboxed into the renderer's output: the picture
  // into the texture at its place's size, the bars in black, then the texture 1:1. False
  // when the texture could not be had (the output is then black). A non-empty `overlay` is
  // written over the picture's lower-left corner (video/frame_rate_overlay.h).
  bool Draw(const std::uint8_t* indexes, int width, int height, const ColorLookup& lookup, PictureAspect aspect,
            std::string_view overlay = {});

 private:
  SDL_Renderer* renderer_ = nullptr;
  Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
  TextureHandle texture_;
  int texture_width_ = 0;
  int texture_height_ = 0;
  PictureScaler scaler_;
};

}  // namespace chroma
