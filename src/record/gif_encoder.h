// GIF89a writing: the header of an animation that loops for ever, and its frames as values
// (GifFrame) that one writer turns into bytes. A frame is built once, by MakeWholeGifFrame
// (the picture's own indexes and 256-entry table) or by GifFrameChanges (only what changed),
// and may be written more than once with different delays, as a frame that stays up longer
// than one delay can say is.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "record/recording_picture.h"

namespace chroma {

// The LZW compressor of GIF image data. Keeps its code table between calls, so one encoder
// serves a whole recording without allocating.
class GifLzw {
 public:
  GifLzw();
  // Appends the minimum code size, the compressed data in sub-blocks and the block terminator.
  // Every pixel is below 1 << min_code_size (2..8). With `alternates`, pixel i may be coded
  // as alternates[i] instead, whichever makes the longer strings.
  void Encode(const std::uint8_t* pixels, std::size_t count, std::vector<std::uint8_t>& out, int min_code_size = 8,
              const std::uint8_t* alternates = nullptr);

 private:
  class CodePacker;
  void Compress(const std::uint8_t* pixels, std::size_t count, const std::uint8_t* alternates, CodePacker& packer);
  void ClearTable();

  std::vector<std::uint16_t> next_;  // [prefix code * 256 + pixel] -> code, 0 when absent
  std::vector<std::uint32_t> used_;  // entries of next_ set since the last clear
  std::vector<std::uint8_t> packed_;
};

// One frame: where it goes, its colours and its compressed codes, and how long it stays up.
// Every frame is left in place for the next one ("do not dispose").
struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // A local colour table of 2^table_bits entries, `colors` (0xRRGGBB each) then black; 0:
  // the frame's codes are the global table's entries.
  int table_bits = 0;
  std::array<std::uint32_t, 256> colors{};
  std::size_t color_count = 0;
  int transparent = -1;            // the transparent code, -1: none
  std::vector<std::uint8_t> data;  // the image data, as GifLzw::Encode appends it
  unsigned delay = 0;              // hundredths of a second; more than kGifMaxDelay is cut to it
};

// Header, logical screen (square pixels) and the loop-for-ever extension; the global colour
// table holds `global` (0xRRGGBB each) padded with black to 2^global_bits entries, or is
// absent when global_bits is 0.
void AppendGifHeader(int width, int height, std::vector<std::uint8_t>& out, const std::uint32_t* global = nullptr,
                     int global_bits = 0, std::size_t global_count = 0);

// A colour table of 2^bits entries: `colors` (0xRRGGBB each), then black.
void AppendGifColorTable(const std::uint32_t* colors, std::size_t count, int bits, std::vector<std::uint8_t>& out);

// The whole picture with its own indexes and its 256 colours as a local table (delay 0).
void MakeWholeGifFrame(const RecordingPicture& picture, GifLzw& lzw, GifFrame& frame);

// The frame's graphic control extension, image descriptor, local table and image data.
void AppendGifFrame(const GifFrame& frame, std::vector<std::uint8_t>& out);

constexpr std::uint8_t kGifTrailer = 0x3B;
constexpr unsigned kGifMaxDelay = 65535;
// Frames a second a GIF keeps unless --record-fps says otherwise: smooth enough for the flow
// of the colours, and every delay a whole 4/100 s.
constexpr int kGifDefaultFps = 25;

}  // namespace chroma
