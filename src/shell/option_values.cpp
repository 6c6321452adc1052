/*
 * Turns option text into numbers with std::from_chars, which reports where it stopped, so leftover
 * characters fail the comparison with the end of the text. ParseSmall and ParseSeconds build on
 * ParseUnsigned, and ParseTimeOfDay on ParseSmall; ParseWindowId calls from_chars itself, for its
 * choice of base and its 32-bit limit.
 */
#include "shell/option_values.h"

#include <charconv>
#include <cmath>

namespace chroma {

bool ParseUnsigned(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  // For "12x" the value is already set to 12 when the end check fails, so callers use it only
  // after true.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

bool ParseSmall(std::string_view text, int lo, int hi, int& value) {
  std::uint64_t v = 0;
  if (!ParseUnsigned(text, v) || v < static_cast<std::uint64_t>(lo) || v > static_cast<std::uint64_t>(hi)) {
    return false;
  }
  value = static_cast<int>(v);
  return true;
}

bool ParseSeconds(std::string_view text, double& seconds) {
  const std::size_t dot = text.find('.');
  std::uint64_t whole = 0, part = 0;
  const std::string_view integral = text.substr(0, dot);
  if (integral.size() > 8 || !ParseUnsigned(integral, whole)) return false;
  double fraction = 0;
  if (dot != std::string_view::npos) {
    const std::string_view digits = text.substr(dot + 1);
    if (digits.empty() || digits.size() > 6 || !ParseUnsigned(digits, part)) return false;
    // The digit count gives the scale, so leading zeros count: "1.05" has part 5 and two digits, 5
    // / 100 = 0.05.
    fraction = static_cast<double>(part) / std::pow(10.0, static_cast<double>(digits.size()));
  }
  seconds = static_cast<double>(whole) + fraction;
  return seconds > 0 && seconds <= 366.0 * 24 * 3600;
}

bool ParseTimeOfDay(std::string_view text, int& seconds) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  while (count < 3) {
    std::size_t colon = text.find(':');
    std::string_view part = text.substr(0, colon);
    if (part.size() != 2 || !ParseSmall(part, 0, count == 0 ? 23 : 59, parts[count])) return false;
    ++count;
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
    // A colon after the third part means more text follows: "12:30:45:" fails here.
    if (count == 3) return false;
  }
  if (count < 2) return false;
  seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
  return true;
}

bool ParseWindowId(std::string_view text, std::uint32_t& id) {
  int base = 10;
  // A bare "0x" is too short to lose its prefix; read as decimal, it stops at the x and fails.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0) return false;
  id = value;
  return true;
}

}  // namespace chroma
