#include "terminal/key_decoder.h"

#include <algorithm>

#include "platform/scan_codes.h"

namespace chroma {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr std::size_t kLongestSequence = 32;

void Scan(std::string& keys, std::uint8_t code) {
  keys.push_back('\0');
  keys.push_back(static_cast<char>(code));
}

// The first numeric parameter of a CSI sequence body ("15;2" gives 15), 0 when none.
int FirstParameter(std::string_view body) {
  int value = 0;
  for (char c : body) {
    if (c < '0' || c > '9') break;
    if (value < 1000) value = value * 10 + (c - '0');
  }
  return value;
}

// The key of "Esc [ <number> ~".
bool TildeKey(int number, std::string& keys) {
  switch (number) {
    case 1: case 7: Scan(keys, scan::kHome); return true;
    case 2: Scan(keys, scan::kInsert); return true;
    case 3: Scan(keys, scan::kDelete); return true;
    case 4: case 8: Scan(keys, scan::kEnd); return true;
    case 5: Scan(keys, scan::kPageUp); return true;
    case 6: Scan(keys, scan::kPageDown); return true;
    case 11: case 12: case 13: case 14: case 15:
      Scan(keys, scan::Function(number - 10));
      return true;
    case 17: case 18: case 19: case 20: case 21:
      Scan(keys, scan::Function(number - 11));
      return true;
    case 23: Scan(keys, scan::kF11); return true;
    case 24: Scan(keys, scan::kF12); return true;
    default: return false;
  }
}

// The key of a final letter shared by "Esc [" and "Esc O": arrows, Home, End, F1..F4.
bool LetterKey(char final, std::string& keys) {
  switch (final) {
    case 'A': Scan(keys, scan::kUp); return true;
    case 'B': Scan(keys, scan::kDown); return true;
    case 'C': Scan(keys, scan::kRight); return true;
    case 'D': Scan(keys, scan::kLeft); return true;
    case 'H': Scan(keys, scan::kHome); return true;
    case 'F': Scan(keys, scan::kEnd); return true;
    case 'P': case 'Q': case 'R': case 'S':
      Scan(keys, scan::Function(1 + (final - 'P')));
      return true;
    default: return false;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::string& keys) {
  for (char c : bytes) Byte(static_cast<unsigned char>(c), keys);
}

void KeyDecoder::Timeout(std::string& keys) {
  // "Esc" alone is the Esc key; "Esc [" or "Esc O" cut short were Alt with that key.
  if (held_.size() <= 2) {
    for (char c : held_) keys.push_back(c);
  }
  held_.clear();
}

void KeyDecoder::Byte(unsigned char b, std::string& keys) {
  if (held_.empty()) {
    Plain(b, keys);
    return;
  }
  if (held_.size() == 1) {
    if (b == '[' || b == 'O') {
      held_.push_back(static_cast<char>(b));
      return;
    }
    // Esc followed by anything else: the Esc key, then that byte on its own.
    keys.push_back(static_cast<char>(kEsc));
    held_.clear();
    Plain(b, keys);
    return;
  }
  if (b < 0x20 || b > 0x7E) {
    // A control byte cannot be part of a sequence: drop what was held and take the byte.
    held_.clear();
    Plain(b, keys);
    return;
  }
  held_.push_back(static_cast<char>(b));
  if (FinishSequence(keys) || held_.size() >= kLongestSequence) held_.clear();
}

void KeyDecoder::Plain(unsigned char b, std::string& keys) {
  if (utf8_left_ > 0) {
    if ((b & 0xC0) == 0x80) {
      utf8_ = (utf8_ << 6) | (b & 0x3Fu);
      // Characters beyond ASCII have no key of their own on this keyboard: dropped.
      --utf8_left_;
      return;
    }
    utf8_left_ = 0;  // broken sequence: start over with this byte
  }
  if (b == kEsc) {
    held_.assign(1, static_cast<char>(kEsc));
  } else if (b == 0x03) {
    interrupt_ = true;
  } else if (b == 0x1A) {
    suspend_ = true;  // Ctrl-Z
  } else if (b == 0x00) {
    // Ctrl-Space or Ctrl-@: no key here, and a 0 would make the next key read as a scan code.
  } else if (b == 0x7F) {
    keys.push_back('\b');  // the Backspace key of most terminals
  } else if (b < 0x80) {
    keys.push_back(static_cast<char>(b));
  } else if ((b & 0xE0) == 0xC0) {
    utf8_ = b & 0x1Fu;
    utf8_left_ = 1;
  } else if ((b & 0xF0) == 0xE0) {
    utf8_ = b & 0x0Fu;
    utf8_left_ = 2;
  } else if ((b & 0xF8) == 0xF0) {
    utf8_ = b & 0x07u;
    utf8_left_ = 3;
  }
}

bool KeyDecoder::FinishSequence(std::string& keys) {
  const std::string_view seq = held_;
  const char last = seq.back();
  if (seq[1] == 'O') {
    // SS3: one letter follows (application cursor keys, F1..F4, keypad).
    if (LetterKey(last, keys)) return true;
    if (last == 'M') keys.push_back('\r');
    if (last >= 'p' && last <= 'y') keys.push_back(static_cast<char>('0' + (last - 'p')));
    return true;
  }
  // CSI. The Linux console sends F1..F5 as "Esc [ [ A".."Esc [ [ E".
  if (seq.size() == 3 && last == '[') return false;
  if (seq.size() == 4 && seq[2] == '[') {
    if (last >= 'A' && last <= 'E') Scan(keys, scan::Function(1 + (last - 'A')));
    return true;
  }
  if (last >= 0x20 && last <= 0x3F) return false;  // parameters and intermediates go on
  const std::string_view body = seq.substr(2, seq.size() - 3);
  if (!body.empty() && body.front() == '<' && (last == 'M' || last == 'm')) {
    MouseSequence(body.substr(1), last == 'm');
  } else if (last == '~') {
    TildeKey(FirstParameter(body), keys);
  } else if (last == 'Z') {
    Scan(keys, scan::kShiftTab);
  } else {
    LetterKey(last, keys);
  }
  return true;
}

void KeyDecoder::MouseSequence(std::string_view body, bool release) {
  int numbers[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int& number : numbers) {
    number = FirstParameter(body.substr(std::min(at, body.size())));
    at = body.find(';', at);
    if (at == std::string_view::npos) break;
    ++at;
  }
  constexpr int kMotion = 32;  // added to the button of a report of movement
  const int button = numbers[0];
  if (release) return;  // the press was reported already
  mouse_.push_back({(button & kMotion) == 0, numbers[1], numbers[2]});
}

}  // namespace chroma
