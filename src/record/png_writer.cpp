/*
 * Encodes an indexed picture as an 8-bit palette PNG held in memory. libpng works through
 * callbacks: encoded bytes are appended to the output vector, while an error stores its message
 * and jumps back to the setjmp in WritePalettePng, which frees libpng's structs and returns false.
 */
#include "record/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace chroma {

namespace {
struct PngTarget {
  std::vector<std::uint8_t>* out;
  std::string* error;
};
void OnPngError(png_structp png, png_const_charp message) {
  auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
  *target->error = message;
  // libpng requires that its error handler does not return. The jump lands in the setjmp branch of
  // WritePalettePng, so nothing after the failing call runs.
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}
void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
  target->out->insert(target->out->end(), data, data + size);
}
void OnPngFlush(png_structp) {}
}  // namespace

bool WritePalettePng(const RecordingPicture& picture, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  PngTarget target{&out, &error};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // A null info struct leads here without a jump, so OnPngError may not have left a message.
    if (error.empty()) error = "cannot encode the PNG image";
    return false;
  }
  png_set_write_fn(png, &target, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (std::size_t i = 0; i < 256; ++i) palette[i] = {picture.colors[i].r, picture.colors[i].g, picture.colors[i].b};
  png_set_PLTE(png, info, palette, 256);
  png_set_pHYs(png, info, 1, 1, PNG_RESOLUTION_UNKNOWN);
  // Level 1 is zlib's fastest compression: larger output for less time per picture.
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.indexes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace chroma
