// Keys of the window as the program reads them: characters as typed (from SDL's text input,
// so Shift and the keyboard layout apply), Enter 13, Esc 27, Backspace 8, Tab 9, and a key
// without a character as 0 followed by its PC scan code.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace chroma {

// The PC scan code of a key that has no character; 0 for keys the program does not see.
std::uint8_t PcScanCode(SDL_Keycode key);

// Appends what a key press gives (nothing for keys that arrive as text input instead).
void AppendKeyDown(SDL_Keycode key, std::string& keys);

// Appends the characters of a text-input event (UTF-8) in code page 437; characters that
// code page cannot show are dropped.
void AppendTextInput(const char* utf8, std::string& keys);

}  // namespace chroma
