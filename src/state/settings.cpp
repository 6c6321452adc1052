/*
 * Holds the one settings record; the defaults assigned here repeat its member initialisers, so
 * both must change together.
 */
#include "state/settings.h"

namespace chroma {

SettingsRecord Settings;

void SetDefaultSettings() {
  Settings.Delay = 0;
  Settings.LPS = 100;
  Settings.Mirror = 1;
  Settings.Res = "High";
  Settings.Palette = "Tricolor";
  Settings.Timer = 1;
  Settings.Quotes = "On";
  Settings.ArgumentError = "No";
  Settings.Static = 0;
}

}  // namespace chroma
