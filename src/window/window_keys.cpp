/*
 * Turns SDL's key presses and text input into the program's key bytes. The two paths complement
 * each other: AppendKeyDown handles control keys and keys with a scan code, while AppendTextInput
 * decodes typed characters through NextCodePoint and converts them to code page 437. Both append
 * to the string the caller passes and keep no state.
 */
#include "window/window_keys.h"

#include "platform/scan_codes.h"
#include "video/text_screen.h"

namespace chroma {

std::uint8_t PcScanCode(SDL_Keycode key) {
  // SDL numbers F1 to F10 consecutively, so the difference plus one is the key's number: 1 for F1,
  // 10 for F10.
  if (key >= SDLK_F1 && key <= SDLK_F10) return scan::Function(1 + static_cast<int>(key - SDLK_F1));
  switch (key) {
    case SDLK_F11: return scan::kF11;
    case SDLK_F12: return scan::kF12;
    case SDLK_HOME: return scan::kHome;
    case SDLK_UP: return scan::kUp;
    case SDLK_PAGEUP: return scan::kPageUp;
    case SDLK_LEFT: return scan::kLeft;
    case SDLK_RIGHT: return scan::kRight;
    case SDLK_END: return scan::kEnd;
    case SDLK_DOWN: return scan::kDown;
    case SDLK_PAGEDOWN: return scan::kPageDown;
    case SDLK_INSERT: return scan::kInsert;
    case SDLK_DELETE: return scan::kDelete;
    default: return 0;
  }
}

void AppendKeyDown(SDL_Keycode key, std::string& keys) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: keys.push_back('\r'); return;
    case SDLK_ESCAPE: keys.push_back('\x1B'); return;
    case SDLK_BACKSPACE: keys.push_back('\b'); return;
    case SDLK_TAB: keys.push_back('\t'); return;
    default: break;
  }
  // A letter key has scan code 0 here and appends nothing, or it would come twice, once more as
  // text input.
  if (const std::uint8_t scan = PcScanCode(key); scan != 0) {
    keys.push_back('\0');
    keys.push_back(static_cast<char>(scan));
  }
}

namespace {
// Decodes the UTF-8 sequence at `text`, advancing it; U+FFFD for a malformed one.
char32_t NextCodePoint(const unsigned char*& text) {
  const unsigned char lead = *text++;
  int extra = 0;
  char32_t code = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) { code = lead & 0x1F; extra = 1; }
  else if ((lead & 0xF0) == 0xE0) { code = lead & 0x0F; extra = 2; }
  else if ((lead & 0xF8) == 0xF0) { code = lead & 0x07; extra = 3; }
  else return U'\uFFFD';
  for (int i = 0; i < extra; ++i) {
    // The mismatching byte is not consumed: it is read next as a lead byte, and a NUL still ends
    // the caller's loop.
    if ((*text & 0xC0) != 0x80) return U'\uFFFD';  // also stops at the terminating NUL
    code = (code << 6) | (*text++ & 0x3F);
  }
  return code;
}
}  // namespace

void AppendTextInput(const char* utf8, std::string& keys) {
  const auto* text = reinterpret_cast<const unsigned char*>(utf8);
  while (*text != 0) {
    const char32_t code = NextCodePoint(text);
    if (code >= 32 && code < 127) {
      keys.push_back(static_cast<char>(code));
      continue;
    }
    // Also reached by codes below 32 and by 127, which are never appended as they stand.
    for (int c = 128; c < 256; ++c) {
      if (Cp437ToUnicode(static_cast<std::uint8_t>(c)) == code) {
        keys.push_back(static_cast<char>(c));
        break;
      }
    }
  }
}

}  // namespace chroma
