#include "record/gif_frame_changes.h"

#include <algorithm>

namespace chroma {

namespace {

constexpr int kNoCode = -1;

std::uint32_t Key(Rgb color) {
  return static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b;
}

// The fewest bits (at least 1) that hold `symbols` different codes.
int BitsFor(int symbols) {
  int bits = 1;
  while ((1 << bits) < symbols) ++bits;
  return bits;
}

}  // namespace

void GifFrameChanges::AppendHeader(const RecordingPicture& first, std::vector<std::uint8_t>& out) {
  std::array<bool, 256> used{};
  for (const std::uint8_t index : first.indexes) used[index] = true;
  global_.clear();
  for (std::size_t i = 0; i < 256; ++i) {
    if (used[i]) global_.push_back(Key(first.colors[i]));
  }
  std::sort(global_.begin(), global_.end());
  global_.erase(std::unique(global_.begin(), global_.end()), global_.end());
  global_bits_ = std::min(8, BitsFor(static_cast<int>(global_.size()) + 1));
  AppendGifHeader(first.width, first.height, out, global_.data(), global_bits_, global_.size());
}

int GifFrameChanges::GlobalEntry(std::uint32_t color) const {
  const auto found = std::lower_bound(global_.begin(), global_.end(), color);
  return found != global_.end() && *found == color ? static_cast<int>(found - global_.begin()) : kNoCode;
}

void GifFrameChanges::Append(const RecordingPicture& picture, unsigned delay, GifLzw& lzw,
                             std::vector<std::uint8_t>& out) {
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

  // Codes: the global table's entries when it holds every colour the frame needs in no more
  // bits than a table of the frame's own; else a local table, in the order the colours of
  // changed pixels are first needed, then the transparent code. A pixel whose colour did not
  // change may be coded transparent or, when its colour has a code, in that colour: the
  // compressor chooses.
  std::array<int, 256> code{};
  code.fill(kNoCode);
  int codes = 0;
  std::array<bool, 256> stayed{};  // entries of pixels whose colour did not change
  bool unchanged = false;
  for (int y = top; y <= bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = left; x <= right; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const std::uint8_t entry = same[indexes[at]];
      if (!first && shown_[at] == key[entry]) {
        unchanged = true;
        stayed[entry] = true;
      } else if (code[entry] == kNoCode) {
        code[entry] = codes++;
        table_[static_cast<std::size_t>(code[entry])] = key[entry];
      }
    }
  }
  // When the changed pixels need all 256 codes, there is none left for transparency; the
  // colours of the others then have codes too.
  int transparent = unchanged && codes < 256 ? codes++ : kNoCode;
  int bits = BitsFor(codes);
  bool local = true;
  const int spare = global_.size() < (std::size_t{1} << global_bits_) ? static_cast<int>(global_.size()) : kNoCode;
  // The global table serves when it costs no bits and no transparency the frame's own has.
  if (global_bits_ > 0 && global_bits_ <= bits && (transparent == kNoCode || spare != kNoCode)) {
    std::array<int, 256> in_global{};
    bool fits = true;
    for (std::size_t entry = 0; entry < 256 && fits; ++entry) {
      in_global[entry] = GlobalEntry(key[entry]);
      // Without a spare entry for transparency, the pixels that stayed need their colours too.
      const bool needed = code[entry] != kNoCode;
      if (in_global[entry] == kNoCode && (needed || (stayed[entry] && spare == kNoCode))) fits = false;
    }
    if (fits) {
      local = false;
      bits = global_bits_;
      code = in_global;
      transparent = unchanged ? spare : kNoCode;
    }
  }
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

  AppendGifImageStart(left, top, rect_width, rect_height, delay, transparent, out);
  if (local) {
    out.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1)));  // a local table of 2^bits entries
    if (transparent != kNoCode) table_[static_cast<std::size_t>(transparent)] = 0;
    AppendGifColorTable(table_.data(), static_cast<std::size_t>(codes), bits, out);
  } else {
    out.push_back(0);  // the global table
  }
  lzw.Encode(coded_.data(), coded_.size(), out, std::max(2, bits),
             transparent != kNoCode ? alternates_.data() : nullptr);
}

}  // namespace chroma
