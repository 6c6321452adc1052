// Decodes an indexed PNG as written by the recorder: the raw colour indexes, the palette and
// the pixel aspect, with nothing converted on the way.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "video/frame.h"

namespace chroma::testing {

struct PngImage {
  bool ok = false;
  unsigned width = 0, height = 0;
  int color_type = -1;
  std::vector<std::uint8_t> indexes;  // row-major
  std::vector<Rgb> palette;
  bool has_phys = false;
  png_uint_32 x_per_unit = 0, y_per_unit = 0;
};

inline PngImage ReadPng(const std::string& path) {
  PngImage image;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.color_type = png_get_color_type(png, info);
    png_bytepp rows = png_get_rows(png, info);
    for (unsigned y = 0; y < image.height; ++y) image.indexes.insert(image.indexes.end(), rows[y], rows[y] + image.width);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) != 0) {
      for (int i = 0; i < entries; ++i) image.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    }
    int unit = 0;
    image.has_phys = png_get_pHYs(png, info, &image.x_per_unit, &image.y_per_unit, &unit) != 0;
    image.ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return image;
}

// Frame N (from 1) of a `--record=DIR/` recording at 320x200 (--aspect=square, scale 1) as
// the graphics frame it was: false when the file is missing or of another shape.
inline bool ReadRecordedFrame(const std::string& dir, int n, Frame& frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06d.png", n);
  const PngImage image = ReadPng(dir + name);
  if (!image.ok || image.width != 320 || image.height != 200 || image.palette.size() != 256) return false;
  frame.mode = DisplayMode::Graphics;
  std::copy(image.indexes.begin(), image.indexes.end(), frame.pixels.begin());
  std::copy(image.palette.begin(), image.palette.end(), frame.colors.begin());
  return true;
}

}  // namespace chroma::testing
