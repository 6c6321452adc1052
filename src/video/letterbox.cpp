/*
 * Compares the surface's shape with the picture's and shrinks just one side.
 */
#include "video/letterbox.h"

#include <cstdint>

namespace chroma {

PictureRect Letterbox(int width, int height, PictureAspect aspect) {
  if (width <= 0 || height <= 0) return {};
  PictureRect rect{0, 0, width, height};
  const std::int64_t w = width;
  const std::int64_t h = height;
  // Cross-multiplying avoids fractions: 1920x1080 at 4:3 compares 5760 with 4320, so width becomes
  // 1440 and x 240.
  if (w * aspect.height > h * aspect.width) {
    rect.width = static_cast<int>(h * aspect.width / aspect.height);
  } else {
    rect.height = static_cast<int>(w * aspect.height / aspect.width);
  }
  rect.x = (width - rect.width) / 2;
  rect.y = (height - rect.height) / 2;
  return rect;
}

}  // namespace chroma
