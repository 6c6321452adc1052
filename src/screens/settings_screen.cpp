// Placeholder until the settings screen lands.
#include "screens/settings_screen.h"

#include "shell/driver.h"

namespace chroma {
void SettingsScreen() { LastKey = 'q'; }
void SetupTextGradient() {}
void RotateTextGradient() {}
}  // namespace chroma
