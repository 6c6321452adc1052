// The texture of a show: both screen buffers obtained and cleared, SourceScreen filled with
// the current pattern plus static, a progress line growing across the top of the display.
#pragma once

namespace chroma {

void RenderTexture();

}  // namespace chroma
