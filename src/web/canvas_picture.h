// The picture of the web page's canvas, drawn by the program at the canvas's own size in
// device pixels (its CSS size times devicePixelRatio, as the page measures it), so the
// browser puts it on the screen 1:1 and never scales it by a sampling of its own. The
// canvas covers the page; the picture sits in it where the shared letterbox puts it, its
// rows and columns from the shared map (video/picture_scaling.h), black around it: the same
// pixels as the window of that size shows and a recording of that size holds.
#pragma once

#include <cstdint>
#include <vector>

#include "video/frame.h"

namespace chroma {

struct CanvasSize {
  int width = 0, height = 0;
};

// Whether the canvas's size in device pixels changed since the picture was last drawn
// (the page resized or zoomed, full screen switched).
bool CanvasResized();

// Draws the frame for the canvas as RGBA bytes into `rgba` (resized to fit) at the canvas's
// size now, in the shape the page was given (4:3 or square pixels); `text_indexes` holds
// the 640x400 text picture on the way. Returns that size; 0x0 (and nothing drawn) while the
// canvas is not shown.
CanvasSize DrawCanvasPicture(const Frame& frame, std::vector<std::uint8_t>& text_indexes, std::vector<std::uint8_t>& rgba);

}  // namespace chroma
