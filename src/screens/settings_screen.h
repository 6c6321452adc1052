// The text-mode settings screen and the flowing text-colour gradient it shares.
#pragma once

namespace chroma {

void SettingsScreen();
void SetupTextGradient();
void RotateTextGradient();

}  // namespace chroma
