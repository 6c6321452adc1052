// Small GIF frames: each frame is written as its change from the frame before, with every
// pixel keeping its exact colour (but not necessarily its index).
//   - entries of the colour table with the same colour merge, and the frame's table holds
//     only the colours its pixels need, in as few bits as they fit;
//   - a pixel whose colour did not change may become transparent, so the one below shows;
//   - the frame covers only the rectangle in which something changed;
//   - the colours of the first frame become the file's global table, and a later frame whose
//     colours are all in it uses that table instead of a local one of its own.
// Frames are left in place for the next one (disposal "do not dispose").
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "record/gif_encoder.h"
#include "record/recording_picture.h"

namespace chroma {

class GifFrameChanges {
 public:
  // Appends the file's header (see AppendGifHeader) with a global colour table holding the
  // colours of `first`, the picture of the first frame, and one entry spare for transparency.
  void AppendHeader(const RecordingPicture& first, std::vector<std::uint8_t>& out);
  // Makes `frame` the change from the picture before to `picture` (all of it the first
  // time); its delay is left as it was.
  void Next(const RecordingPicture& picture, GifLzw& lzw, GifFrame& frame);

 private:
  struct Entries;
  struct Rectangle;
  struct Codes;

  // The global table's entry of a colour, or -1.
  int GlobalEntry(std::uint32_t color) const;
  Rectangle ChangedRectangle(const RecordingPicture& picture, const Entries& entries) const;
  Codes LocalCodes(const RecordingPicture& picture, const Rectangle& rectangle, const Entries& entries,
                   bool first) const;
  void UseGlobalTableIfItServes(const Entries& entries, Codes& codes) const;
  void CodePixels(const RecordingPicture& picture, const Rectangle& rectangle, const Entries& entries,
                  const Codes& codes);

  std::vector<std::uint32_t> shown_;  // the colour of every pixel after the frame before
  std::vector<std::uint8_t> coded_;   // the frame's pixels in its own table
  std::vector<std::uint8_t> alternates_;  // the transparent code where a pixel may take it
  std::vector<std::uint32_t> global_;  // the global table's colours, in its (ascending) order
  int global_bits_ = 0;                // the global table has 2^bits entries; 0: none
};

}  // namespace chroma
