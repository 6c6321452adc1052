/*
 * Translates the script text into key and wait steps in one pass from left to right. The first
 * mistake ends the parse with a message, and the steps read so far are dropped.
 */
#include "platform/key_script.h"

#include <charconv>
#include <limits>

#include "platform/printable_text.h"

#include "platform/scan_codes.h"

namespace chroma {

std::optional<std::vector<ScriptStep>> ParseKeyScript(std::string_view text, std::string& error) {
  std::vector<ScriptStep> steps;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '{') {
      // The cast keeps bytes above 127 positive: 0xE9 becomes 233, not a huge unsigned number.
      steps.push_back({ScriptStep::Kind::Key, static_cast<unsigned char>(c)});
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '{') {
      steps.push_back({ScriptStep::Kind::Key, '{'});
      ++i;
      continue;
    }
    const std::size_t close = text.find('}', i);
    if (close == std::string_view::npos) {
      error = "missing '}' in --keys";
      return std::nullopt;
    }
    const std::string_view name = text.substr(i + 1, close - i - 1);
    // Leaves `i` on the '}', so the loop's own step moves to the character behind it.
    i = close;
    if (name == "Esc") {
      steps.push_back({ScriptStep::Kind::Key, 27});
    } else if (name == "Enter") {
      steps.push_back({ScriptStep::Kind::Key, 13});
    } else if (name.substr(0, 5) == "wait ") {
      unsigned n = 0;
      const std::string_view digits = name.substr(5);
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      // from_chars stops at the first non-digit, so the end test is what refuses "5x".
      if (ec != std::errc{} || end != digits.data() + digits.size()) {
        error = "bad {wait N} in --keys: N is a whole number 0.." +
                std::to_string(std::numeric_limits<unsigned>::max());
        return std::nullopt;
      }
      steps.push_back({ScriptStep::Kind::Wait, n});
    } else if (const unsigned code = scan::Named(name); code != 0) {
      // Two steps, so the program needs two reads: 0 first, then the code.
      steps.push_back({ScriptStep::Kind::Key, 0});
      steps.push_back({ScriptStep::Kind::Key, code});
    } else {
      error = "unknown key {" + PrintableText(name) + "} in --keys";
      return std::nullopt;
    }
  }
  return steps;
}

}  // namespace chroma
