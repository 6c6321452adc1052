#include "record/gif_encoder.h"

namespace chroma {

namespace {

constexpr unsigned kCodeLimit = 4095;  // the table is cleared when the next code would be this

void PutWord(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Sub-blocks of at most 255 bytes, then the terminator.
void AppendSubBlocks(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  out.reserve(out.size() + size + size / 255 + 2);
  for (std::size_t offset = 0; offset < size; offset += 255) {
    const std::size_t block = size - offset < 255 ? size - offset : 255;
    out.push_back(static_cast<std::uint8_t>(block));
    out.insert(out.end(), data + offset, data + offset + block);
  }
  out.push_back(0);
}

}  // namespace

// The codes of one frame packed into bytes, least significant bit first, and the count of
// codes in use, which sets their width.
class GifLzw::CodePacker {
 public:
  CodePacker(std::uint8_t* out, int min_code_size)
      : cursor_(out),
        clear_code_(1u << min_code_size),
        first_width_(static_cast<unsigned>(min_code_size) + 1),
        width_(first_width_),
        next_code_(clear_code_ + 2) {}

  unsigned ClearCode() const { return clear_code_; }
  unsigned EndCode() const { return clear_code_ + 1; }

  // Emits a code; the width grows when the next code no longer fits, as decoders expect.
  void Emit(unsigned code) {
    bits_ |= static_cast<std::uint64_t>(code) << bit_count_;
    bit_count_ += width_;
    if (bit_count_ >= 32) {
      cursor_[0] = static_cast<std::uint8_t>(bits_);
      cursor_[1] = static_cast<std::uint8_t>(bits_ >> 8);
      cursor_[2] = static_cast<std::uint8_t>(bits_ >> 16);
      cursor_[3] = static_cast<std::uint8_t>(bits_ >> 24);
      cursor_ += 4;
      bits_ >>= 32;
      bit_count_ -= 32;
    }
    if (next_code_ >= (1u << width_) && width_ < 12) ++width_;
  }

  // The code of a new string, or 0 when the table is full: the clear code has then been
  // emitted and the codes start again.
  unsigned NewCode() {
    if (next_code_ < kCodeLimit) return next_code_++;
    Emit(clear_code_);
    next_code_ = clear_code_ + 2;
    width_ = first_width_;
    return 0;
  }

  // Writes out the last bits; returns the end of the packed bytes.
  std::uint8_t* Flush() {
    while (bit_count_ > 0) {
      *cursor_++ = static_cast<std::uint8_t>(bits_ & 0xFF);
      bits_ >>= 8;
      bit_count_ = bit_count_ > 8 ? bit_count_ - 8 : 0;
    }
    return cursor_;
  }

 private:
  std::uint8_t* cursor_;
  std::uint64_t bits_ = 0;
  unsigned bit_count_ = 0;
  const unsigned clear_code_;
  const unsigned first_width_;
  unsigned width_;
  unsigned next_code_;
};

void AppendGifColorTable(const std::uint32_t* colors, std::size_t count, int bits, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
    const std::uint32_t color = i < count ? colors[i] : 0;
    out.push_back(static_cast<std::uint8_t>(color >> 16));
    out.push_back(static_cast<std::uint8_t>(color >> 8));
    out.push_back(static_cast<std::uint8_t>(color));
  }
}

GifLzw::GifLzw() : next_(static_cast<std::size_t>(4096) * 256, 0) { used_.reserve(4096); }

void GifLzw::ClearTable() {
  for (std::uint32_t entry : used_) next_[entry] = 0;
  used_.clear();
}

void GifLzw::Encode(const std::uint8_t* pixels, std::size_t count, std::vector<std::uint8_t>& out,
                    int min_code_size, const std::uint8_t* alternates) {
  out.push_back(static_cast<std::uint8_t>(min_code_size));
  // At most 12 bits per pixel plus the clear codes, rounded up to whole 64-bit stores.
  packed_.resize(count * 2 + 64);
  CodePacker packer(packed_.data(), min_code_size);
  ClearTable();
  packer.Emit(packer.ClearCode());
  if (count > 0) Compress(pixels, count, alternates, packer);
  packer.Emit(packer.EndCode());
  AppendSubBlocks(packed_.data(), static_cast<std::size_t>(packer.Flush() - packed_.data()), out);
}

void GifLzw::Compress(const std::uint8_t* pixels, std::size_t count, const std::uint8_t* alternates,
                      CodePacker& packer) {
  unsigned prefix = pixels[0];
  unsigned last = prefix;  // the symbol taken for the pixel before
  for (std::size_t i = 1; i < count; ++i) {
    unsigned pixel = pixels[i];
    std::uint32_t entry = (prefix << 8) | pixel;
    unsigned found = next_[entry];
    if (found != 0) {
      prefix = found;
      last = pixel;
      continue;
    }
    if (alternates != nullptr && alternates[i] != pixel) {
      // Either symbol will do: the other one if it makes the string longer, or if it
      // continues the run of the pixel before.
      const unsigned other = alternates[i];
      const std::uint32_t other_entry = (prefix << 8) | other;
      found = next_[other_entry];
      if (found != 0) {
        prefix = found;
        last = other;
        continue;
      }
      if (other == last) {
        pixel = other;
        entry = other_entry;
      }
    }
    last = pixel;
    packer.Emit(prefix);
    const unsigned code = packer.NewCode();
    if (code == 0) {
      ClearTable();
    } else {
      next_[entry] = static_cast<std::uint16_t>(code);
      used_.push_back(entry);
    }
    prefix = pixel;
  }
  packer.Emit(prefix);
}

void AppendGifHeader(int width, int height, std::vector<std::uint8_t>& out, const std::uint32_t* global,
                     int global_bits, std::size_t global_count) {
  static constexpr char kSignature[] = "GIF89a";
  out.insert(out.end(), kSignature, kSignature + 6);
  PutWord(out, static_cast<unsigned>(width));
  PutWord(out, static_cast<unsigned>(height));
  // 8 bits of colour resolution, and the size of the global table if there is one
  out.push_back(static_cast<std::uint8_t>(global_bits > 0 ? 0xF0 | (global_bits - 1) : 0x70));
  out.push_back(0);  // background colour
  out.push_back(0);  // pixel aspect not given: square
  if (global_bits > 0) AppendGifColorTable(global, global_count, global_bits, out);

  static constexpr std::uint8_t kLoop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                           '2',  '.',  '0',  0x03, 0x01, 0x00, 0x00, 0x00};
  out.insert(out.end(), kLoop, kLoop + sizeof kLoop);
}

void MakeWholeGifFrame(const RecordingPicture& picture, GifLzw& lzw, GifFrame& frame) {
  frame.left = frame.top = 0;
  frame.width = picture.width;
  frame.height = picture.height;
  frame.table_bits = 8;
  for (std::size_t i = 0; i < 256; ++i) {
    const Rgb color = picture.colors[i];
    frame.colors[i] = static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b;
  }
  frame.color_count = 256;
  frame.transparent = -1;
  frame.delay = 0;
  frame.data.clear();
  lzw.Encode(picture.indexes.data(), picture.indexes.size(), frame.data);
}

void AppendGifFrame(const GifFrame& frame, std::vector<std::uint8_t>& out) {
  const unsigned delay = frame.delay < kGifMaxDelay ? frame.delay : kGifMaxDelay;
  // Graphic control: the picture stays in place for the next one, the delay, the transparent
  // index if there is one.
  const bool has_transparent = frame.transparent >= 0;
  const std::uint8_t control[] = {0x21,
                                  0xF9,
                                  0x04,
                                  static_cast<std::uint8_t>(0x04 | (has_transparent ? 1 : 0)),
                                  static_cast<std::uint8_t>(delay & 0xFF),
                                  static_cast<std::uint8_t>(delay >> 8),
                                  static_cast<std::uint8_t>(has_transparent ? frame.transparent : 0),
                                  0x00};
  out.insert(out.end(), control, control + sizeof control);
  out.push_back(0x2C);
  PutWord(out, static_cast<unsigned>(frame.left));
  PutWord(out, static_cast<unsigned>(frame.top));
  PutWord(out, static_cast<unsigned>(frame.width));
  PutWord(out, static_cast<unsigned>(frame.height));
  if (frame.table_bits > 0) {
    out.push_back(static_cast<std::uint8_t>(0x80 | (frame.table_bits - 1)));  // a local table of 2^bits entries
    AppendGifColorTable(frame.colors.data(), frame.color_count, frame.table_bits, out);
  } else {
    out.push_back(0);  // the global table
  }
  out.insert(out.end(), frame.data.begin(), frame.data.end());
}

}  // namespace chroma
