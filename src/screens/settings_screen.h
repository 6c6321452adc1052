// The text-mode settings screen and the flowing text-colour gradient it shares with the
// pattern screen.
#pragma once

namespace chroma {

// Shows eight settings with their ranges and steps them by single keys until Space.
void SettingsScreen();

// Colour-table entries 57..94: a red-to-blue ramp and back, 38 colours in a cycle.
void SetupTextGradient();
// One step of the cycle: each of 57..94 takes the colour of the entry above it, 94 that of
// 57, and 56 (text colour 8) the colour 57 had before.
void RotateTextGradient();

}  // namespace chroma
