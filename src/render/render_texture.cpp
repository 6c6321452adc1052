#include "render/render_texture.h"

#include <array>
#include <cstddef>

#include "patterns/pattern_color.h"
#include "platform/platform.h"
#include "platform/quit_request.h"
#include "state/random.h"
#include "state/settings.h"
#include "video/screen_buffer.h"

namespace chroma {

void RenderTexture() {
  AllocWorkScreen();
  AllocSourceScreen();
  ClearScreen(*WorkScreen, 0);
  ClearScreen(*SourceScreen, 0);
  for (int x = 0; x < kScreenWidth; ++x) {
    const auto ux = static_cast<std::uint16_t>(x);
    const auto mark = static_cast<std::uint8_t>(x % 256);
    PutPixel(ux, 0, mark, VgaScreen);
    PutPixel(ux, 1, mark, VgaScreen);
    ThePlatform().Refresh();
    if (QuitRequested()) return;  // the run ends; the texture is not needed any more
    // The colours are pure, so the whole column is evaluated first; the noise follows in
    // row order.
    std::array<std::uint8_t, kScreenHeight> column;
    RenderPatternColumn(Settings.Pattern, static_cast<std::int16_t>(x), 0, kScreenHeight, column.data());
    for (int y = 0; y < kScreenHeight; ++y) {
      // One draw per pixel, also when Static is 0 or 1 and the noise is always 0.
      const int noise = RandomBelow(Settings.Static);
      const int color = column[static_cast<std::size_t>(y)] + noise;
      PutPixel(ux, static_cast<std::uint16_t>(y), static_cast<std::uint8_t>(color % 256), *SourceScreen);
    }
  }
  if (Settings.Mirror > 3 && Settings.Mirror < 8) CopyScreen(*SourceScreen, *WorkScreen);
}

}  // namespace chroma
