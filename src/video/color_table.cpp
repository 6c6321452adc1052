#include "video/color_table.h"

namespace chroma {

namespace {
ColorTable gTable{};
std::uint64_t gVersion = 0;
}  // namespace

const ColorTable& CurrentColorTable() { return gTable; }
std::uint64_t ColorTableVersion() { return gVersion; }

void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  gTable[index] = {static_cast<std::uint8_t>(red & 63), static_cast<std::uint8_t>(green & 63),
                   static_cast<std::uint8_t>(blue & 63)};
  ++gVersion;
}

void GetDacEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  red = gTable[index].red;
  green = gTable[index].green;
  blue = gTable[index].blue;
}

// Entries 0..63 hold the 64 colours of the text mode: bits 2, 1, 0 of the index are red,
// green and blue at 2/3 intensity, bits 5, 4, 3 add 1/3. The rest is black.
void LoadTextModeColors() {
  for (int i = 0; i < 256; ++i) {
    DacColor c{0, 0, 0};
    if (i < 64) {
      auto level = [i](int primary, int secondary) {
        return static_cast<std::uint8_t>(((i >> primary) & 1) * 42 + ((i >> secondary) & 1) * 21);
      };
      c = {level(2, 5), level(1, 4), level(0, 3)};
    }
    gTable[static_cast<std::size_t>(i)] = c;
  }
  ++gVersion;
}

}  // namespace chroma
