#include "web/canvas_picture.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

#include "video/letterbox.h"
#include "video/picture_scaling.h"
#include "video/screen_buffer.h"
#include "video/text_picture.h"

// The page's side (src/web/page/page.js): the canvas's size in device pixels and the
// picture's shape, as four ints into `out`.
EM_JS(void, chroma_web_canvas_shape, (int* out), {
  const page = Module.chromaPage;
  HEAP32.set([page.canvasWidth, page.canvasHeight, page.aspectWidth, page.aspectHeight], out >> 2);
});
// Whether the canvas changed size since the last call.
EM_JS(int, chroma_web_canvas_resized, (), {
  const resized = Module.chromaPage.resized;
  Module.chromaPage.resized = false;
  return resized ? 1 : 0;
});

namespace chroma {

bool CanvasResized() { return chroma_web_canvas_resized() != 0; }

CanvasSize DrawCanvasPicture(const Frame& frame, std::vector<std::uint8_t>& text_indexes, std::vector<std::uint8_t>& rgba) {
  std::array<int, 4> shape{};
  chroma_web_canvas_shape(shape.data());
  chroma_web_canvas_resized();  // this size is drawn now
  const CanvasSize size{std::max(shape[0], 0), std::max(shape[1], 0)};
  const PictureRect place = Letterbox(size.width, size.height, PictureAspect{shape[2], shape[3]});
  if (place.width <= 0 || place.height <= 0) return {};
  const IndexedPicture shown = FramePicture(frame, text_indexes);
  std::array<std::uint32_t, 256> lookup{};
  for (std::size_t i = 0; i < lookup.size(); ++i) {
    const Rgb c = frame.colors[i];
    lookup[i] = 0xFF000000u | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.g} << 8) | c.r;  // RGBA in memory
  }
  const std::size_t pixels = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  rgba.resize(pixels * 4);
  auto* out = reinterpret_cast<std::uint32_t*>(rgba.data());
  const std::size_t stride = static_cast<std::size_t>(size.width);
  static PictureScaler scaler;  // keeps its column map while the size stays
  scaler.Draw(shown.indexes, shown.width, shown.height, out + static_cast<std::size_t>(place.y) * stride + static_cast<std::size_t>(place.x),
              place.width, place.height, stride, [&lookup](std::uint8_t index) { return lookup[index]; });
  // The bars, opaque black: the rows above and below the picture, or its margins left and right.
  constexpr std::uint32_t kBlack = 0xFF000000u;
  const std::size_t picture_begin = static_cast<std::size_t>(place.y) * stride;
  const std::size_t picture_end = static_cast<std::size_t>(place.y + place.height) * stride;
  std::fill(out, out + picture_begin, kBlack);
  std::fill(out + picture_end, out + pixels, kBlack);
  if (place.width < size.width) {
    for (std::size_t row = picture_begin; row < picture_end; row += stride) {
      std::fill(out + row, out + row + static_cast<std::size_t>(place.x), kBlack);
      std::fill(out + row + static_cast<std::size_t>(place.x + place.width), out + row + stride, kBlack);
    }
  }
  return size;
}

}  // namespace chroma
