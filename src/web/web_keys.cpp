/*
 * Turns the browser's key names into the bytes the program reads as typed input. AppendKeyName
 * tries the four control keys first, then PcScanCodeOfKeyName, and last SingleCodePoint, whose
 * result goes in directly as ASCII or through a search of code page 437. A name that none of these
 * takes leaves the string as it was.
 */
#include "web/web_keys.h"

#include <array>
#include <utility>

#include "platform/scan_codes.h"
#include "video/text_screen.h"

namespace chroma {

std::uint8_t PcScanCodeOfKeyName(std::string_view name) {
  // The browser's names where they differ from the key script's.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kBrowserNames = {{
      {"ArrowUp", "Up"}, {"ArrowDown", "Down"}, {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
      {"PageUp", "PgUp"}, {"PageDown", "PgDn"}, {"Insert", "Ins"}, {"Delete", "Del"},
  }};
  // The script's name is what gets looked up: "PageUp" is passed to scan::Named as "PgUp".
  for (const auto& [browser, script] : kBrowserNames) {
    if (browser == name) return scan::Named(script);
  }
  // "F1".."F12", "Home" and "End" are named alike; single letters are characters, not keys.
  return name.size() > 1 ? scan::Named(name) : 0;
}

namespace {
// The code point of a name that is one character in UTF-8; 0 for anything else.
char32_t SingleCodePoint(std::string_view name) {
  if (name.empty()) return 0;
  const auto lead = static_cast<unsigned char>(name[0]);
  std::size_t length = 1;
  char32_t code = lead;
  // The lead byte gives the sequence's length and the top bits of the code. For C3 A9 the length
  // is 2 and code starts as 3; the loop below then makes (3 << 6) | 0x29 = 0xE9.
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    code = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0x80) {
    return 0;
  }
  // Turns away longer names: "Shift" has an ASCII lead, so length is 1, but its size is 5.
  if (name.size() != length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(name[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  return code;
}
}  // namespace

void AppendKeyName(std::string_view name, std::string& keys) {
  if (name == "Enter") {
    keys.push_back('\r');
  } else if (name == "Escape") {
    keys.push_back('\x1B');
  } else if (name == "Backspace") {
    keys.push_back('\b');
  } else if (name == "Tab") {
    keys.push_back('\t');
  } else if (const std::uint8_t scan = PcScanCodeOfKeyName(name); scan != 0) {
    keys.push_back('\0');
    keys.push_back(static_cast<char>(scan));
  } else if (const char32_t code = SingleCodePoint(name); code >= 32 && code < 127) {
    keys.push_back(static_cast<char>(code));
  } else if (code >= 128) {
    // Searches the upper half for the byte that shows this character, 0xE9 being found at 0x82;
    // without a match nothing is appended.
    for (int c = 128; c < 256; ++c) {
      if (Cp437ToUnicode(static_cast<std::uint8_t>(c)) == code) {
        keys.push_back(static_cast<char>(c));
        break;
      }
    }
  }
}

}  // namespace chroma
