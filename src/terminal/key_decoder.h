// Turns the raw bytes a terminal sends into the keys of a PC keyboard: characters as typed,
// and the keys without a character (arrows, Home, End, PgUp, PgDn, Ins, Del, F1..F12) as 0
// followed by their scan code. The xterm, VT220, rxvt, Linux console and tmux forms of the
// escape sequences are understood; unknown sequences are swallowed whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace chroma {

class KeyDecoder {
 public:
  // Decodes the bytes, appending keys to `keys`. An Esc that may begin a sequence is held
  // until more bytes arrive or Timeout() is called.
  void Feed(std::string_view bytes, std::string& keys);
  // No more bytes came within the escape timeout: what is held is keys after all
  // (a lone Esc gives 27).
  void Timeout(std::string& keys);
  // Whether bytes are held waiting for the rest of a sequence.
  bool Pending() const { return !held_.empty(); }
  // Ctrl-C was typed.
  bool InterruptSeen() const { return interrupt_; }
  // Whether Ctrl-Z was typed since the last call.
  bool TakeSuspend() {
    const bool seen = suspend_;
    suspend_ = false;
    return seen;
  }

 private:
  std::string held_;         // an unfinished escape sequence, starting with Esc
  std::uint32_t utf8_ = 0;   // a multi-byte character being collected
  int utf8_left_ = 0;
  bool interrupt_ = false;
  bool suspend_ = false;

  void Byte(unsigned char b, std::string& keys);
  void Plain(unsigned char b, std::string& keys);
  // Whether `held_` is a complete sequence (then its keys are appended) or can never become
  // one; false while it may still grow.
  bool FinishSequence(std::string& keys);
};

}  // namespace chroma
