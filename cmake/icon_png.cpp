// Build-time tool: writes the program's icon at one size as an RGBA PNG.
// Usage: chroma_icon_png SIZE OUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "render/program_icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SIZE OUT.png\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 1 || size > 1024) {
    std::fprintf(stderr, "%s: bad size '%s'\n", argv[0], argv[1]);
    return 2;
  }
  const auto rgba = chroma::DrawProgramIcon(size);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2], image.message);
    return 1;
  }
  return 0;
}
