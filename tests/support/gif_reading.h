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
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indexes;
  std::array<Rgb, 256> colors{};
  int colors_in_table = 0;  // entries of the frame's colour table: its own or the global one (0: none)
  bool local_table = false;  // the frame has a colour table of its own
  int delay = -1;           // hundredths of a second
  int transparent = -1;     // the transparent index (-1: none)
  int disposal = -1;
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
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.indexes.assign(image.RasterBits, image.RasterBits + frame.width * frame.height);
    frame.local_table = image.ImageDesc.ColorMap != nullptr;
    if (const ColorMapObject* map = frame.local_table ? image.ImageDesc.ColorMap : gif->SColorMap) {
      frame.colors_in_table = map->ColorCount;
      for (int c = 0; c < map->ColorCount && c < 256; ++c) {
        frame.colors[static_cast<std::size_t>(c)] = {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue};
      }
    }
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay = control.DelayTime;
      frame.transparent = control.TransparentColor;
      frame.disposal = control.DisposalMode;
    }
    result.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return result;
}

// What a viewer shows after each frame: the colours of the whole logical screen, frames left
// in place, transparent pixels showing the frame below. False in `ok` for a frame outside
// the screen or a pixel outside its colour table.
struct GifPictures {
  bool ok = false;
  std::string error;
  std::vector<std::vector<Rgb>> frames;
};

inline GifPictures CompositeGif(const GifFile& gif) {
  GifPictures result;
  std::vector<Rgb> canvas(static_cast<std::size_t>(gif.width) * static_cast<std::size_t>(gif.height), Rgb{0, 0, 0});
  for (std::size_t f = 0; f < gif.frames.size(); ++f) {
    const GifFrame& frame = gif.frames[f];
    if (frame.left < 0 || frame.top < 0 || frame.left + frame.width > gif.width || frame.top + frame.height > gif.height) {
      result.error = "frame " + std::to_string(f) + " lies outside the screen";
      return result;
    }
    if (frame.disposal > 1) {
      result.error = "frame " + std::to_string(f) + " is not left in place";
      return result;
    }
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int index = frame.indexes[static_cast<std::size_t>(y * frame.width + x)];
        if (index == frame.transparent) continue;
        if (index >= frame.colors_in_table) {
          result.error = "frame " + std::to_string(f) + " has a pixel outside its colour table";
          return result;
        }
        canvas[static_cast<std::size_t>((frame.top + y) * gif.width + frame.left + x)] =
            frame.colors[static_cast<std::size_t>(index)];
      }
    }
    result.frames.push_back(canvas);
  }
  result.ok = true;
  return result;
}

}  // namespace chroma::testing
