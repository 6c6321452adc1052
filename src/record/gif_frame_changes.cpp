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

// The colour of each entry, and for each entry the one that stands for all entries of its
// colour: the first of them.
struct GifFrameChanges::Entries {
  std::array<std::uint32_t, 256> key{};
  std::array<std::uint8_t, 256> same{};

  explicit Entries(const RecordingPicture& picture) {
    for (std::size_t i = 0; i < 256; ++i) key[i] = Key(picture.colors[i]);
    std::array<std::uint16_t, 256> order{};
    for (std::size_t i = 0; i < 256; ++i) order[i] = static_cast<std::uint16_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint16_t a, std::uint16_t b) {
      return key[a] != key[b] ? key[a] < key[b] : a < b;
    });
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint16_t entry = order[i];
      const bool repeated = i > 0 && key[order[i - 1]] == key[entry];
      same[entry] = repeated ? same[order[i - 1]] : static_cast<std::uint8_t>(entry);
    }
  }
  // The colour of a pixel, and the entry that stands for it.
  std::uint32_t Color(std::uint8_t index) const { return key[index]; }
  std::uint8_t Standing(std::uint8_t index) const { return same[index]; }
};

// Columns left..right and rows top..bottom, all included.
struct GifFrameChanges::Rectangle {
  int left = 0, top = 0, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// The codes of one frame's pixels: a local table of `count` codes, the last of them the
// transparent one if there is one, or the global table's entries.
struct GifFrameChanges::Codes {
  std::array<int, 256> code{};             // of each entry that stands for its colour
  std::array<std::uint32_t, 256> table{};  // the local table's colours
  int count = 0;
  int transparent = kNoCode;
  int bits = 1;
  bool local = true;
  // Pixels whose colour did not change: whether there are any, and their entries.
  bool unchanged = false;
  std::array<bool, 256> stayed{};
};

GifFrameChanges::Rectangle GifFrameChanges::ChangedRectangle(const RecordingPicture& picture,
                                                             const Entries& entries) const {
  const int width = picture.width, height = picture.height;
  const std::uint8_t* indexes = picture.indexes.data();
  Rectangle changed{width, -1, -1, 0};
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    int x = 0;
    while (x < width && entries.Color(indexes[row + x]) == shown_[row + x]) ++x;
    if (x == width) continue;
    int last = width - 1;
    while (entries.Color(indexes[row + last]) == shown_[row + last]) --last;
    if (changed.top < 0) changed.top = y;
    changed.bottom = y;
    changed.left = std::min(changed.left, x);
    changed.right = std::max(changed.right, last);
  }
  if (changed.top < 0) return {0, 0, 0, 0};  // nothing changed: one transparent pixel
  return changed;
}

// Codes: the colours of changed pixels in the order they are first needed, then the
// transparent code. A pixel whose colour did not change may be coded transparent or, when
// its colour has a code, in that colour: the compressor chooses.
GifFrameChanges::Codes GifFrameChanges::LocalCodes(const RecordingPicture& picture, const Rectangle& rectangle,
                                                   const Entries& entries, bool first) const {
  Codes codes;
  codes.code.fill(kNoCode);
  for (int y = rectangle.top; y <= rectangle.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
    for (int x = rectangle.left; x <= rectangle.right; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const std::uint8_t entry = entries.Standing(picture.indexes[at]);
      if (!first && shown_[at] == entries.Color(entry)) {
        codes.unchanged = true;
        codes.stayed[entry] = true;
      } else if (codes.code[entry] == kNoCode) {
        codes.code[entry] = codes.count++;
        codes.table[static_cast<std::size_t>(codes.code[entry])] = entries.Color(entry);
      }
    }
  }
  // When the changed pixels need all 256 codes, there is none left for transparency; the
  // colours of the others then have codes too.
  codes.transparent = codes.unchanged && codes.count < 256 ? codes.count++ : kNoCode;
  codes.bits = BitsFor(codes.count);
  if (codes.transparent != kNoCode) codes.table[static_cast<std::size_t>(codes.transparent)] = 0;
  return codes;
}

// The global table serves when it holds every colour the frame needs, costs no more bits
// than a table of the frame's own and gives the transparency that one has.
void GifFrameChanges::UseGlobalTableIfItServes(const Entries& entries, Codes& codes) const {
  const int spare = global_.size() < (std::size_t{1} << global_bits_) ? static_cast<int>(global_.size()) : kNoCode;
  if (global_bits_ == 0 || global_bits_ > codes.bits || (codes.transparent != kNoCode && spare == kNoCode)) return;
  std::array<int, 256> in_global{};
  for (std::size_t entry = 0; entry < 256; ++entry) {
    in_global[entry] = GlobalEntry(entries.Color(static_cast<std::uint8_t>(entry)));
    // Without a spare entry for transparency, the pixels that stayed need their colours too.
    const bool needed = codes.code[entry] != kNoCode;
    if (in_global[entry] == kNoCode && (needed || (codes.stayed[entry] && spare == kNoCode))) return;
  }
  codes.local = false;
  codes.bits = global_bits_;
  codes.code = in_global;
  codes.transparent = codes.unchanged ? spare : kNoCode;
}

// The rectangle's pixels in their codes, each with the code it may take instead; what the
// frame shows becomes what the next one changes.
void GifFrameChanges::CodePixels(const RecordingPicture& picture, const Rectangle& rectangle,
                                 const Entries& entries, const Codes& codes) {
  const std::size_t area =
      static_cast<std::size_t>(rectangle.Width()) * static_cast<std::size_t>(rectangle.Height());
  coded_.resize(area);
  alternates_.resize(area);
  std::uint8_t* target = coded_.data();
  std::uint8_t* alternate = alternates_.data();
  const int transparent = codes.transparent;
  for (int y = rectangle.top; y <= rectangle.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
    for (int x = rectangle.left; x <= rectangle.right; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const std::uint8_t entry = entries.Standing(picture.indexes[at]);
      const int code = codes.code[entry];
      if (transparent != kNoCode && shown_[at] == entries.Color(entry)) {
        *target++ = static_cast<std::uint8_t>(code != kNoCode ? code : transparent);
        *alternate++ = static_cast<std::uint8_t>(transparent);
      } else {
        *target++ = *alternate++ = static_cast<std::uint8_t>(code);
        shown_[at] = entries.Color(entry);
      }
    }
  }
}

void GifFrameChanges::Next(const RecordingPicture& picture, GifLzw& lzw, GifFrame& frame) {
  const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  const Entries entries(picture);
  // The rectangle in which a colour changed; all of the picture for the first frame.
  const bool first = shown_.size() != count;
  if (first) shown_.assign(count, 0);
  const Rectangle rectangle =
      first ? Rectangle{0, 0, picture.width - 1, picture.height - 1} : ChangedRectangle(picture, entries);
  Codes codes = LocalCodes(picture, rectangle, entries, first);
  UseGlobalTableIfItServes(entries, codes);
  CodePixels(picture, rectangle, entries, codes);

  frame.left = rectangle.left;
  frame.top = rectangle.top;
  frame.width = rectangle.Width();
  frame.height = rectangle.Height();
  frame.table_bits = codes.local ? codes.bits : 0;
  frame.colors = codes.table;
  frame.color_count = codes.local ? static_cast<std::size_t>(codes.count) : 0;
  frame.transparent = codes.transparent;
  frame.data.clear();
  lzw.Encode(coded_.data(), coded_.size(), frame.data, std::max(2, codes.bits),
             codes.transparent != kNoCode ? alternates_.data() : nullptr);
}

}  // namespace chroma
