// Where the picture goes on a surface of any size: the largest rectangle of the picture's
// shape (4:3, or 8:5 with square pixels) that fits, centred, with black bars beside or above
// and below it. The window, a given X window and the web canvas place the picture here.
#pragma once

namespace chroma {

struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};

// The shape the 320x200 picture is shown at: 4:3 as on a monitor of the time, or 8:5 with
// square pixels.
struct PictureAspect {
  int width = 4, height = 3;
};
constexpr PictureAspect AspectOf(bool square_pixels) { return square_pixels ? PictureAspect{8, 5} : PictureAspect{4, 3}; }

// The picture's rectangle on a width x height surface: as wide as the surface when that is
// narrower than the shape (height rounded down), else as high (width rounded down), and
// centred (the odd pixel of the margins to the right or below). Empty for an empty surface.
PictureRect Letterbox(int width, int height, PictureAspect aspect);

}  // namespace chroma
