// The PC scan codes of the keys without a character: a key read gives 0, then one of these.
// The window, the terminal's key decoder and the key script all take them from here.
#pragma once

#include <cstdint>
#include <string_view>

namespace chroma::scan {

enum Code : std::uint8_t {
  kShiftTab = 15,
  kF1 = 59, kF10 = 68,  // F1..F10 are 59..68
  kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77,
  kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83,
  kF11 = 133, kF12 = 134,
};

// F1..F10 by number (1..10).
constexpr std::uint8_t Function(int n) { return static_cast<std::uint8_t>(kF1 + (n - 1)); }

// The scan code of a key by the name the key script gives it ("End", "F1", "PgDn", ...);
// 0 for a name it does not know.
constexpr std::uint8_t Named(std::string_view name) {
  struct NamedKey {
    std::string_view name;
    std::uint8_t code;
  };
  constexpr NamedKey kNames[] = {
      {"F1", Function(1)}, {"F2", Function(2)}, {"F3", Function(3)}, {"F4", Function(4)},
      {"F5", Function(5)}, {"F6", Function(6)}, {"F7", Function(7)}, {"F8", Function(8)},
      {"F9", Function(9)}, {"F10", kF10},       {"F11", kF11},       {"F12", kF12},
      {"Home", kHome},     {"Up", kUp},         {"PgUp", kPageUp},   {"Left", kLeft},
      {"Right", kRight},   {"End", kEnd},       {"Down", kDown},     {"PgDn", kPageDown},
      {"Ins", kInsert},    {"Del", kDelete},
  };
  for (const NamedKey& key : kNames) {
    if (key.name == name) return key.code;
  }
  return 0;
}

}  // namespace chroma::scan
