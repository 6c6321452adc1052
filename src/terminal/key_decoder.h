// Turns the raw bytes a terminal sends into the keys of a PC keyboard: characters as typed,
// and the keys without a character (arrows, Home, End, PgUp, PgDn, Ins, Del, F1..F12) as 0
// followed by their scan code. The xterm, VT220, rxvt, Linux console and tmux forms of the
// escape sequences are understood; unknown sequences are swallowed whole. Mouse reports
// (the SGR form, "Esc [ < button ; column ; row M" or "m") are not keys: they are kept apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chroma {

// One mouse report of the terminal: a button pressed (or the wheel turned), or the pointer
// moved to a cell (columns and rows from 1).
struct MouseReport {
  bool pressed = false;  // false: the pointer moved, with or without a button held
  int column = 0;
  int row = 0;
};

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
  // The mouse reports decoded since the last call.
  std::vector<MouseReport> TakeMouse() { return std::exchange(mouse_, {}); }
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
  std::vector<MouseReport> mouse_;

  void Byte(unsigned char b, std::string& keys);
  void Plain(unsigned char b, std::string& keys);
  // Whether `held_` is a complete sequence (then its keys are appended) or can never become
  // one; false while it may still grow.
  bool FinishSequence(std::string& keys);
  // The body of an SGR mouse report, "button;column;row" (after "<"); `release` for "m".
  void MouseSequence(std::string_view body, bool release);
};

}  // namespace chroma
