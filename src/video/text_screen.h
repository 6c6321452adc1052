// The 80x25 colour text screen and the console operations that write into it.
// Characters are code page 437 bytes; a cell's colour is its text colour 0..15 on black.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace chroma {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t color = 7;
  bool operator==(const TextCell&) const = default;
};

using TextCells = std::array<TextCell, kTextColumns * kTextRows>;

const TextCells& CurrentTextCells();
std::uint64_t TextCellsVersion();

// Back to the state a mode switch leaves: blanks in colour 7, cursor at the top left.
void ResetTextScreen();

// Fills the screen with blanks in the current colour; the cursor goes to the top left.
void ClearTextScreen();
void SetTextColor(std::uint8_t color);
void WriteText(std::string_view text);
void WriteChar(char c);
void WriteNumber(unsigned value);
void EndLine();

// The colour-table entry through which a text colour is shown: 0..7 by the EGA mapping
// (6 is entry 20), 8..15 through entries 56..63.
constexpr std::uint8_t TextColorEntry(std::uint8_t color) {
  constexpr std::uint8_t kEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  return kEntries[color & 15];
}

// Code page 437 double-line box characters.
namespace cp437 {
constexpr char kTopLeft = static_cast<char>(0xC9);
constexpr char kHorizontal = static_cast<char>(0xCD);
constexpr char kTopRight = static_cast<char>(0xBB);
constexpr char kVertical = static_cast<char>(0xBA);
constexpr char kBottomLeft = static_cast<char>(0xC8);
constexpr char kBottomRight = static_cast<char>(0xBC);
}  // namespace cp437

// The Unicode form of a code page 437 byte (ASCII stays itself), for text output.
char32_t Cp437ToUnicode(std::uint8_t c);

}  // namespace chroma
