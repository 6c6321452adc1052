// Keys of the page as the program reads them: the browser names each key (KeyboardEvent.key);
// characters come as typed (Shift and the keyboard layout applied) in code page 437, Enter 13,
// Esc 27, Backspace 8, Tab 9, and a key without a character as 0 followed by its PC scan code,
// the same codes as the window gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace chroma {

// The PC scan code of a named key without a character ("F1", "ArrowDown", "End", ...); 0 for
// keys the program does not see.
std::uint8_t PcScanCodeOfKeyName(std::string_view name);

// Appends what a key press named `name` (UTF-8) gives; nothing for keys the program does not
// see and for characters code page 437 cannot show.
void AppendKeyName(std::string_view name, std::string& keys);

}  // namespace chroma
