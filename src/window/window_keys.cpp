#include "window/window_keys.h"

#include "video/text_screen.h"

namespace chroma {

std::uint8_t PcScanCode(SDL_Keycode key) {
  switch (key) {
    case SDLK_F1: return 59;
    case SDLK_F2: return 60;
    case SDLK_F3: return 61;
    case SDLK_F4: return 62;
    case SDLK_F5: return 63;
    case SDLK_F6: return 64;
    case SDLK_F7: return 65;
    case SDLK_F8: return 66;
    case SDLK_F9: return 67;
    case SDLK_F10: return 68;
    case SDLK_F11: return 133;
    case SDLK_F12: return 134;
    case SDLK_HOME: return 71;
    case SDLK_UP: return 72;
    case SDLK_PAGEUP: return 73;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_END: return 79;
    case SDLK_DOWN: return 80;
    case SDLK_PAGEDOWN: return 81;
    case SDLK_INSERT: return 82;
    case SDLK_DELETE: return 83;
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
    for (int c = 128; c < 256; ++c) {
      if (Cp437ToUnicode(static_cast<std::uint8_t>(c)) == code) {
        keys.push_back(static_cast<char>(c));
        break;
      }
    }
  }
}

}  // namespace chroma
