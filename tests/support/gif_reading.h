// Reading recordings back in tests: GIF frames through giflib.
#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "video/frame.h"

namespace chroma::testing {

struct GifFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indexes;
  std::array<Rgb, 256> colors{};
  int colors_in_table = 0;  // entries of the frame's local colour table (0: none)
  int delay = -1;           // hundredths of a second
};

struct GifFile {
  bool ok = false;
  std::string error;
  int width = 0;
  int height = 0;
  std::vector<GifFrame> frames;
};

inline GifFile ReadGif(const std::string& path) {
  GifFile result;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    result.error = GifErrorString(error);
    return result;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    result.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return result;
  }
  result.ok = true;
  result.width = gif->SWidth;
  result.height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GifFrame frame;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.indexes.assign(image.RasterBits, image.RasterBits + frame.width * frame.height);
    if (const ColorMapObject* map = image.ImageDesc.ColorMap) {
      frame.colors_in_table = map->ColorCount;
      for (int c = 0; c < map->ColorCount && c < 256; ++c) {
        frame.colors[static_cast<std::size_t>(c)] = {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue};
      }
    }
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay = control.DelayTime;
    result.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return result;
}

}  // namespace chroma::testing
