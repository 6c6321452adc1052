// The nine mirror layouts at their three resolutions: one kaleidoscope frame composed into
// WorkScreen from the window in SourceScreen.
#pragma once

#include <array>
#include <cstdint>

namespace chroma {

// FoldTable[i] = floor(5*i/8): squeezes 160 window rows into 100 screen rows.
extern std::array<std::uint8_t, 160> FoldTable;
void BuildFoldTable();

// One frame for the current Mirror and Res: every pass moves the window and paces its
// columns; Mirror 9 copies the texture and steps the palette once.
void ComposeFrame();

// Res as 0 ("High"), 1 ("Medium") or 2 ("Low"); any other text counts as "High".
int ResolutionIndex();

}  // namespace chroma
