// The settings record: every user choice of the program, filled with defaults by the
// driver, overridden by the command line and changed by the settings screen.
#pragma once

#include <cstdint>
#include <string>

namespace chroma {

struct SettingsRecord {
  std::uint8_t Pattern = 0;   // 0..68
  std::uint8_t Delay = 0;     // ms before each window column
  std::uint8_t Timer = 1;     // minutes per show
  std::uint8_t Mirror = 1;    // 1..9
  std::uint8_t Static = 0;    // noise amplitude
  std::uint16_t LPS = 100;    // window columns per palette step, 1..159
  std::string Res = "High";          // "High", "Medium", "Low"
  std::string Palette = "Tricolor";  // "Simple", "Tricolor", "Bars"
  std::string Quotes = "On";         // "On", "Off"
  std::string ArgumentError = "No";  // "No", "Yes"
};

extern SettingsRecord Settings;

// Every field but Pattern back to its default, before the command line is read.
void SetDefaultSettings();

}  // namespace chroma
