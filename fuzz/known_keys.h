// What the fuzzers accept as a key: the keys a PC keyboard read can give.
#pragma once

#include <cstdint>

#include "platform/scan_codes.h"

namespace chroma::fuzzing {

// Whether `code` is the scan code of a key without a character.
inline bool KnownScanCode(std::uint8_t code) {
  using namespace scan;
  for (const std::uint8_t known : {kShiftTab, kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert,
                                   kDelete, kF11, kF12}) {
    if (code == known) return true;
  }
  return code >= kF1 && code <= kF10;
}

}  // namespace chroma::fuzzing
