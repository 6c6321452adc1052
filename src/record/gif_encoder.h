// GIF89a encoding of recording pictures: an animation that loops for ever, each frame a
// full picture with its own 256-entry colour table, since the colours change every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "record/recording_picture.h"

namespace chroma {

// The LZW compressor of GIF image data (minimum code size 8). Keeps its code table between
// calls, so one encoder serves a whole recording without allocating.
class GifLzw {
 public:
  GifLzw();
  // Appends the minimum code size, the compressed data in sub-blocks and the block terminator.
  // Every pixel is below 1 << min_code_size (2..8). With `alternates`, pixel i may be coded
  // as alternates[i] instead, whichever makes the longer strings.
  void Encode(const std::uint8_t* pixels, std::size_t count, std::vector<std::uint8_t>& out, int min_code_size = 8,
              const std::uint8_t* alternates = nullptr);

 private:
  std::vector<std::uint16_t> next_;  // [prefix code * 256 + pixel] -> code, 0 when absent
  std::vector<std::uint32_t> used_;  // entries of next_ set since the last clear
  std::vector<std::uint8_t> packed_;
};

// Header, logical screen (square pixels) and the loop-for-ever extension; the global colour
// table holds `global` (0xRRGGBB each) padded with black to 2^global_bits entries, or is
// absent when global_bits is 0.
void AppendGifHeader(int width, int height, std::vector<std::uint8_t>& out, const std::uint32_t* global = nullptr,
                     int global_bits = 0, std::size_t global_count = 0);

// A colour table of 2^bits entries: `colors` (0xRRGGBB each), then black.
void AppendGifColorTable(const std::uint32_t* colors, std::size_t count, int bits, std::vector<std::uint8_t>& out);

// The start of one frame at (left, top), width x height, shown for `delay` hundredths of a
// second (at most 65535; its bytes are at offsets 4 and 5 of what is appended) and left in
// place for the next, with `transparent` as its transparent index (-1: none): the graphic
// control extension and the image descriptor up to its packed byte, which the caller writes.
void AppendGifImageStart(int left, int top, int width, int height, unsigned delay, int transparent,
                         std::vector<std::uint8_t>& out);

// One frame shown for `delay` hundredths of a second (at most 65535).
void AppendGifFrame(const RecordingPicture& picture, unsigned delay, GifLzw& lzw, std::vector<std::uint8_t>& out);

constexpr std::uint8_t kGifTrailer = 0x3B;
constexpr unsigned kGifMaxDelay = 65535;
// Frames a second a GIF keeps unless --record-fps says otherwise: smooth enough for the flow
// of the colours, and every delay a whole 4/100 s.
constexpr int kGifDefaultFps = 25;

}  // namespace chroma
