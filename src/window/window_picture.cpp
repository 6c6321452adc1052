#include "window/window_picture.h"

namespace chroma {

void BuildColorLookup(const std::array<Rgb, 256>& colors, ColorLookup& lookup) {
  for (std::size_t i = 0; i < 256; ++i) {
    const Rgb& c = colors[i];
    lookup[i] = 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
  }
}

void ExpandPicture(const std::uint8_t* indexes, int width, int height, const ColorLookup& lookup,
                   void* pixels, int pitch) {
  auto* row = static_cast<std::uint8_t*>(pixels);
  const std::size_t w = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y, row += pitch, indexes += w) {
    auto* out = reinterpret_cast<std::uint32_t*>(row);
    for (std::size_t x = 0; x < w; ++x) out[x] = lookup[indexes[x]];
  }
}

}  // namespace chroma
