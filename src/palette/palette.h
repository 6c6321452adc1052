// The palette engine: the Simple, Tricolor and Bars palettes and their animation steps.
#pragma once

#include <array>
#include <cstdint>

namespace chroma {

extern std::array<std::uint8_t, 256> RedTable, GreenTable, BlueTable;
// Per channel (red, green, blue): 0 moves values toward lower entries, 1 toward higher.
extern std::array<std::uint8_t, 3> ChannelDirection;
// The running colour of the Simple generator and the colour it heads for (red, green, blue).
extern std::array<std::uint8_t, 3> CurrentColor, TargetColor;

void FillPalette(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void SetupSimplePalette();
void SetupTricolorPalette();
void TricolorStep();
void RotateChannels();
void SetupBarsPalette();
void RotatePalette();
void PaletteStep();

}  // namespace chroma
