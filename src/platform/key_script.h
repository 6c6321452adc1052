// The key script of the headless keyboard (--keys=TEXT): each character is one key press;
// {End}, {Down}, {F1} ... are keys without a character (0, then the scan code), {Esc} and
// {Enter} are 27 and 13, {{ is a literal '{', and {wait N} holds the next key back for N
// key tests (waits in a row add up, to at most 4294967295 key tests).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chroma {

struct ScriptStep {
  enum class Kind { Key, Wait } kind;
  unsigned value;  // the character, or the number of key tests to wait
};

// Null with `error` set for an unknown {name}, a bad {wait N} or a missing '}'; the error
// shows what the user typed as printable text.
std::optional<std::vector<ScriptStep>> ParseKeyScript(std::string_view text, std::string& error);

}  // namespace chroma
