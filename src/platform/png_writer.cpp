/*
 * Turns one palette frame into a PNG through libpng, row by row, into a file the caller opened and
 * still has to close. Failures inside libpng do not come back as return values: the error callback
 * stores the message in the caller's string and jumps to the setjmp point in WritePalettePng,
 * which frees the libpng structures and returns false.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace chroma {

namespace {
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // libpng requires that an error handler never returns, so control leaves by the jump.
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}
}  // namespace

bool WritePalettePng(std::FILE* file, const Frame& frame, int scale, bool square_pixels,
                     std::string& error) {
  if (scale < 1) scale = 1;
  const png_uint_32 width = static_cast<png_uint_32>(kScreenWidth * scale);
  const png_uint_32 height = static_cast<png_uint_32>(kScreenHeight * scale);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Built before setjmp, so a later jump does not skip its construction and the return path still
  // frees it.
  std::vector<png_byte> row(width);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error.empty()) error = "cannot write the PNG image";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] = {frame.colors[static_cast<std::size_t>(i)].r, frame.colors[static_cast<std::size_t>(i)].g,
                  frame.colors[static_cast<std::size_t>(i)].b};
  }
  png_set_PLTE(png, info, palette, 256);
  // Pixels per unit: a pixel 5 wide for 6 high when shown at 4:3.
  if (square_pixels) {
    png_set_pHYs(png, info, 1, 1, PNG_RESOLUTION_UNKNOWN);
  } else {
    // Pixels per unit across, then down: 320/6 by 200/5 is 53.3 by 40, which is 4:3.
    png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
  }
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* source = frame.pixels.data() + y * kScreenWidth;
    // Integer division repeats each index scale times: at scale 3, x 0..2 read source[0] and x
    // 3..5 read source[1].
    for (png_uint_32 x = 0; x < width; ++x) row[x] = source[x / static_cast<png_uint_32>(scale)];
    for (int repeat = 0; repeat < scale; ++repeat) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace chroma
