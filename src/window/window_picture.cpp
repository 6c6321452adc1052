/*
 * Expands colour indexes into a streaming texture of the letterboxed picture's exact size and
 * copies it to the renderer's output. Use must give the renderer before Place, Fit or Draw is
 * called. Draw finds the place, has Fit remake the texture if the size changed, fills it through
 * the lookup and paints the bars; presenting is left to the caller.
 */
#include "window/window_picture.h"

#include "video/frame_rate_overlay.h"

namespace chroma {

// Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
void BuildColorLookup(const std::array<Rgb, 256>& colors, ColorLookup& lookup) {
  for (std::size_t i = 0; i < 256; ++i) {
    const Rgb& c = colors[i];
    lookup[i] = 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
  }
}

// A texture belongs to the renderer that made it, so the old one goes before the new renderer is
// taken, and Fit has to create another.
void WindowPicture::Use(SDL_Renderer* renderer, Uint32 format) {
  texture_.reset();
  texture_width_ = texture_height_ = 0;
  renderer_ = renderer;
  format_ = format;
}

PictureRect WindowPicture::Place(PictureAspect aspect) const {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  return Letterbox(width, height, aspect);
}

bool WindowPicture::Fit(int width, int height) {
  if (texture_ != nullptr && width == texture_width_ && height == texture_height_) return true;
  // Cleared first, so a failed creation leaves no size recorded for a texture that is not there.
  texture_width_ = texture_height_ = 0;
  texture_.reset(SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, width, height));
  if (texture_ == nullptr) return false;
  // Copied 1:1, opaque: no filter, no blending.
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
  texture_width_ = width;
  texture_height_ = height;
  return true;
}

bool WindowPicture::Draw(const std::uint8_t* indexes, int width, int height, const ColorLookup& lookup,
                         PictureAspect aspect, std::string_view overlay) {
  int out_width = 0;
  int out_height = 0;
  SDL_GetRendererOutputSize(renderer_, &out_width, &out_height);
  const PictureRect place = Letterbox(out_width, out_height, aspect);
  // A null viewport means the whole output, so the bars and the target below count from its
  // top-left corner.
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  const bool fitted = place.width > 0 && place.height > 0 && Fit(place.width, place.height);
  if (!fitted) {
    SDL_RenderClear(renderer_);
    return false;
  }
  void* pixels = nullptr;
  int pitch = 0;
  // The pitch comes in bytes and may exceed the picture's width, so rows are stepped by pitch / 4
  // pixels.
  if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) == 0) {
    scaler_.Draw(indexes, width, height, static_cast<std::uint32_t*>(pixels), place.width, place.height,
                 static_cast<std::size_t>(pitch) / sizeof(std::uint32_t),
                 [&lookup](std::uint8_t index) { return lookup[index]; });
    // Comes after the scaler, which would otherwise draw over the text.
    DrawOverlayText(overlay, OverlayScale(place.height), static_cast<std::uint32_t*>(pixels), place.width,
                    place.height, static_cast<std::size_t>(pitch) / sizeof(std::uint32_t));
    SDL_UnlockTexture(texture_.get());
  }
  // Only the bars are cleared: the picture covers the rest.
  const SDL_Rect bars[2] = {
      place.x > 0 ? SDL_Rect{0, 0, place.x, out_height} : SDL_Rect{0, 0, out_width, place.y},
      place.x > 0 ? SDL_Rect{place.x + place.width, 0, out_width - place.x - place.width, out_height}
                  : SDL_Rect{0, place.y + place.height, out_width, out_height - place.y - place.height}};
  // A 640x480 picture at x 80 in an 800x480 output gets bars 80 wide at x 0 and x 720. Where the
  // picture fills the output, both bars are empty and skipped.
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
  }
  const SDL_Rect target{place.x, place.y, place.width, place.height};
  SDL_RenderCopy(renderer_, texture_.get(), nullptr, &target);
  return true;
}

}  // namespace chroma
