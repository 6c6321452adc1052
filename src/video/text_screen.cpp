/*
 * Keeps the cells, cursor and current colour as one shared state that the console calls update.
 * The version grows with each change to the cells, so a reader can compare it with the last one
 * seen.
 */
#include "video/text_screen.h"

#include <algorithm>
#include <string>

namespace chroma {

namespace {
TextCells gCells{};
std::uint64_t gVersion = 0;
int gRow = 0;
int gColumn = 0;
std::uint8_t gColor = 7;

// Moves rows 1 to 24 up by one and blanks the last in the current colour, leaving the column
// alone.
void ScrollUp() {
  std::copy(gCells.begin() + kTextColumns, gCells.end(), gCells.begin());
  std::fill(gCells.end() - kTextColumns, gCells.end(), TextCell{' ', gColor});
  gRow = kTextRows - 1;
}

void NewLine() {
  gColumn = 0;
  if (++gRow >= kTextRows) ScrollUp();
}
}  // namespace

const TextCells& CurrentTextCells() { return gCells; }
std::uint64_t TextCellsVersion() { return gVersion; }

void ResetTextScreen() {
  gColor = 7;
  ClearTextScreen();
}

void ClearTextScreen() {
  gCells.fill(TextCell{' ', gColor});
  gRow = 0;
  gColumn = 0;
  ++gVersion;
}

void SetTextColor(std::uint8_t color) { gColor = color & 15; }

// Control bytes are stored as characters and do not move the cursor specially. Filling column 79
// wraps at once, so writing the bottom-right cell scrolls.
void WriteChar(char c) {
  gCells[static_cast<std::size_t>(gRow * kTextColumns + gColumn)] = {static_cast<std::uint8_t>(c), gColor};
  ++gVersion;
  if (++gColumn >= kTextColumns) NewLine();
}

void WriteText(std::string_view text) {
  for (char c : text) WriteChar(c);
}

void WriteNumber(unsigned value) { WriteText(std::to_string(value)); }

void EndLine() {
  NewLine();
  // NewLine may scroll the cells without counting it, so the version is raised here.
  ++gVersion;
}

char32_t Cp437ToUnicode(std::uint8_t c) {
  switch (c) {
    case 0xC9: return U'\u2554';  // ╔
    case 0xCD: return U'\u2550';  // ═
    case 0xBB: return U'\u2557';  // ╗
    case 0xBA: return U'\u2551';  // ║
    case 0xC8: return U'\u255A';  // ╚
    case 0xBC: return U'\u255D';  // ╝
    default: return (c >= 32 && c < 127) ? char32_t{c} : U'?';
  }
}

}  // namespace chroma
