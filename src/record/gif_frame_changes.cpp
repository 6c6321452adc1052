#include "record/gif_frame_changes.h"

#include <algorithm>

namespace chroma {

namespace {

constexpr int kNoCode = -1;

std::uint32_t Key(Rgb color) {
  return static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b;
}

void PutWord(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

void GifFrameChanges::Append(const RecordingPicture& picture, unsigned delay, GifLzw& lzw,
                             std::vector<std::uint8_t>& out) {
  if (delay > kGifMaxDelay) delay = kGifMaxDelay;
  const int width = picture.width, height = picture.height;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::uint8_t* indexes = picture.indexes.data();

  // One entry stands for all entries of its colour: the first of them.
  std::array<std::uint32_t, 256> key{};
  for (std::size_t i = 0; i < 256; ++i) key[i] = Key(picture.colors[i]);
  std::array<std::uint16_t, 256> order{};
  for (std::size_t i = 0; i < 256; ++i) order[i] = static_cast<std::uint16_t>(i);
  std::sort(order.begin(), order.end(), [&](std::uint16_t a, std::uint16_t b) {
    return key[a] != key[b] ? key[a] < key[b] : a < b;
  });
  std::array<std::uint8_t, 256> same{};
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint16_t entry = order[i];
    const bool repeated = i > 0 && key[order[i - 1]] == key[entry];
    same[entry] = repeated ? same[order[i - 1]] : static_cast<std::uint8_t>(entry);
  }

  // The rectangle in which a colour changed; all of the picture for the first frame.
  const bool first = shown_.size() != count;
  int left = 0, top = 0, right = width - 1, bottom = height - 1;
  if (first) {
    shown_.assign(count, 0);
  } else {
    left = width;
    right = -1;
    top = -1;
    for (int y = 0; y < height; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      int x = 0;
      while (x < width && key[indexes[row + x]] == shown_[row + x]) ++x;
      if (x == width) continue;
      int last = width - 1;
      while (key[indexes[row + last]] == shown_[row + last]) --last;
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, last);
    }
    if (top < 0) left = right = top = bottom = 0;  // nothing changed: one transparent pixel
  }
  const int rect_width = right - left + 1, rect_height = bottom - top + 1;

  // The frame's own table: codes in the order the colours of changed pixels are first
  // needed, then the transparent code. A pixel whose colour did not change may be coded
  // transparent or, when its colour has a code, in that colour: the compressor chooses.
  std::array<int, 256> code{};
  code.fill(kNoCode);
  int codes = 0;
  bool unchanged = false;
  for (int y = top; y <= bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = left; x <= right; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const std::uint8_t entry = same[indexes[at]];
      if (!first && shown_[at] == key[entry]) {
        unchanged = true;
      } else if (code[entry] == kNoCode) {
        code[entry] = codes++;
        table_[static_cast<std::size_t>(code[entry])] = key[entry];
      }
    }
  }
  // When the changed pixels need all 256 codes, there is none left for transparency; the
  // colours of the others then have codes too.
  const int transparent = unchanged && codes < 256 ? codes++ : kNoCode;
  const std::size_t area = static_cast<std::size_t>(rect_width) * static_cast<std::size_t>(rect_height);
  coded_.resize(area);
  alternates_.resize(area);
  std::uint8_t* target = coded_.data();
  std::uint8_t* alternate = alternates_.data();
  for (int y = top; y <= bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = left; x <= right; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const std::uint8_t entry = same[indexes[at]];
      if (transparent != kNoCode && shown_[at] == key[entry]) {
        *target++ = static_cast<std::uint8_t>(code[entry] != kNoCode ? code[entry] : transparent);
        *alternate++ = static_cast<std::uint8_t>(transparent);
      } else {
        *target++ = *alternate++ = static_cast<std::uint8_t>(code[entry]);
        shown_[at] = key[entry];
      }
    }
  }
  int bits = 1;
  while ((1 << bits) < codes) ++bits;

  // Graphic control: left in place for the next frame, the delay, the transparent code.
  const std::uint8_t control[] = {0x21,
                                  0xF9,
                                  0x04,
                                  static_cast<std::uint8_t>(0x04 | (transparent != kNoCode ? 1 : 0)),
                                  static_cast<std::uint8_t>(delay & 0xFF),
                                  static_cast<std::uint8_t>(delay >> 8),
                                  static_cast<std::uint8_t>(transparent != kNoCode ? transparent : 0),
                                  0x00};
  out.insert(out.end(), control, control + sizeof control);
  out.push_back(0x2C);
  PutWord(out, static_cast<unsigned>(left));
  PutWord(out, static_cast<unsigned>(top));
  PutWord(out, static_cast<unsigned>(rect_width));
  PutWord(out, static_cast<unsigned>(rect_height));
  out.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1)));  // a local table of 2^bits entries
  for (int i = 0; i < (1 << bits); ++i) {
    const std::uint32_t color = i < codes && i != transparent ? table_[static_cast<std::size_t>(i)] : 0;
    out.push_back(static_cast<std::uint8_t>(color >> 16));
    out.push_back(static_cast<std::uint8_t>(color >> 8));
    out.push_back(static_cast<std::uint8_t>(color));
  }
  lzw.Encode(coded_.data(), coded_.size(), out, std::max(2, bits),
             transparent != kNoCode ? alternates_.data() : nullptr);
}

}  // namespace chroma
