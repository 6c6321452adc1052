#include "record/gif_encoder.h"


namespace chroma {

namespace {

constexpr unsigned kCodeLimit = 4095;  // the table is cleared when the next code would be this

void PutWord(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

void AppendGifColorTable(const std::uint32_t* colors, std::size_t count, int bits, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
    const std::uint32_t color = i < count ? colors[i] : 0;
    out.push_back(static_cast<std::uint8_t>(color >> 16));
    out.push_back(static_cast<std::uint8_t>(color >> 8));
    out.push_back(static_cast<std::uint8_t>(color));
  }
}

GifLzw::GifLzw() : next_(static_cast<std::size_t>(4096) * 256, 0) { used_.reserve(4096); }

void GifLzw::Encode(const std::uint8_t* pixels, std::size_t count, std::vector<std::uint8_t>& out,
                    int min_code_size, const std::uint8_t* alternates) {
  const unsigned clear_code = 1u << min_code_size;
  const unsigned end_code = clear_code + 1;
  const unsigned first_code = clear_code + 2;
  const unsigned first_width = static_cast<unsigned>(min_code_size) + 1;
  out.push_back(static_cast<std::uint8_t>(min_code_size));
  // At most 12 bits per pixel plus the clear codes, rounded up to whole 64-bit stores.
  packed_.resize(count * 2 + 64);
  std::uint8_t* cursor = packed_.data();
  std::uint64_t bits = 0;
  unsigned bit_count = 0;
  unsigned width = first_width;
  unsigned next_code = first_code;

  // Emits a code; the width grows when the next code no longer fits, as decoders expect.
  auto emit = [&](unsigned code) {
    bits |= static_cast<std::uint64_t>(code) << bit_count;
    bit_count += width;
    if (bit_count >= 32) {
      cursor[0] = static_cast<std::uint8_t>(bits);
      cursor[1] = static_cast<std::uint8_t>(bits >> 8);
      cursor[2] = static_cast<std::uint8_t>(bits >> 16);
      cursor[3] = static_cast<std::uint8_t>(bits >> 24);
      cursor += 4;
      bits >>= 32;
      bit_count -= 32;
    }
    if (next_code >= (1u << width) && width < 12) ++width;
  };
  auto clear_table = [&] {
    for (std::uint32_t entry : used_) next_[entry] = 0;
    used_.clear();
  };

  clear_table();
  emit(clear_code);
  if (count > 0) {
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
      emit(prefix);
      if (next_code >= kCodeLimit) {
        emit(clear_code);
        clear_table();
        next_code = first_code;
        width = first_width;
      } else {
        next_[entry] = static_cast<std::uint16_t>(next_code++);
        used_.push_back(entry);

      }
      prefix = pixel;
    }
    emit(prefix);
  }
  emit(end_code);
  while (bit_count > 0) {
    *cursor++ = static_cast<std::uint8_t>(bits & 0xFF);
    bits >>= 8;
    bit_count = bit_count > 8 ? bit_count - 8 : 0;
  }

  // Sub-blocks of at most 255 bytes, then the terminator.
  const std::size_t size = static_cast<std::size_t>(cursor - packed_.data());
  out.reserve(out.size() + size + size / 255 + 2);
  for (std::size_t offset = 0; offset < size; offset += 255) {
    const std::size_t block = size - offset < 255 ? size - offset : 255;
    out.push_back(static_cast<std::uint8_t>(block));
    out.insert(out.end(), packed_.begin() + static_cast<std::ptrdiff_t>(offset),
               packed_.begin() + static_cast<std::ptrdiff_t>(offset + block));
  }
  out.push_back(0);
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

void AppendGifImageStart(int left, int top, int width, int height, unsigned delay, int transparent,
                         std::vector<std::uint8_t>& out) {
  if (delay > kGifMaxDelay) delay = kGifMaxDelay;
  // Graphic control: the picture stays in place for the next one, the delay, the transparent
  // index if there is one.
  const bool has_transparent = transparent >= 0;
  const std::uint8_t control[] = {0x21,
                                  0xF9,
                                  0x04,
                                  static_cast<std::uint8_t>(0x04 | (has_transparent ? 1 : 0)),
                                  static_cast<std::uint8_t>(delay & 0xFF),
                                  static_cast<std::uint8_t>(delay >> 8),
                                  static_cast<std::uint8_t>(has_transparent ? transparent : 0),
                                  0x00};
  out.insert(out.end(), control, control + sizeof control);
  out.push_back(0x2C);
  PutWord(out, static_cast<unsigned>(left));
  PutWord(out, static_cast<unsigned>(top));
  PutWord(out, static_cast<unsigned>(width));
  PutWord(out, static_cast<unsigned>(height));
}

void AppendGifFrame(const RecordingPicture& picture, unsigned delay, GifLzw& lzw, std::vector<std::uint8_t>& out) {
  AppendGifImageStart(0, 0, picture.width, picture.height, delay, -1, out);
  out.push_back(0x87);  // a local colour table of 256 entries
  for (const Rgb& color : picture.colors) {
    out.push_back(color.r);
    out.push_back(color.g);
    out.push_back(color.b);
  }
  lzw.Encode(picture.indexes.data(), picture.indexes.size(), out);
}

}  // namespace chroma
