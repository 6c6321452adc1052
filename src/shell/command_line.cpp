/*
 * Turns arguments such as "Delay:20" into fields of the shared Settings. SetCommandLineArguments
 * stores the list first; ParseCommandLine then matches each argument against the keys, cuts the
 * value to a length fixed per key and passes it to ApplyNumber or ApplyText. A faulty value does
 * not stop the pass: Report writes its message and sets ArgumentError, which RunDriver tests
 * afterwards. RunDriver sets the defaults before parsing, so that the arguments win.
 */
#include "shell/command_line.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/settings.h"

namespace chroma {

namespace {

std::vector<std::string> gArguments;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text[pos..] is a decimal number to its end: [+-] digits [. digits] [(E|e) [+-] digits].
bool IsDecimalNumber(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  // Counts the digits on both sides of the point together, so "5." and ".5" pass and "." fails.
  std::size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  }
  if (digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t exponent_digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return pos == text.size();
}

// v = Trunc(v), where Trunc gives a signed 32-bit integer: a v outside that range fails.
bool IsWhole(long double v) {
  // Three characters can spell 9e9, so the range is tested here, before ApplyNumber casts to 32
  // bits. The negated form also refuses NaN, for which both comparisons are false.
  if (!(v >= -2147483648.0L && v < 2147483648.0L)) return false;
  return v == std::trunc(v);
}

void Report(const char* message) {
  Settings.ArgumentError = "Yes";
  ThePlatform().WriteLine(OutputStream::Err, message);
}

// A number key: Trunc(v) is stored when lo <= v <= hi (as whole numbers), else the message.
template <typename Field>
void ApplyNumber(const std::string& value, long double lo, long double hi, Field& field,
                 const char* message) {
  const long double v = TextToReal(value);
  if (IsWhole(v) && v >= lo && v <= hi) {
    field = static_cast<Field>(static_cast<std::int32_t>(v));
  } else {
    Report(message);
  }
}

void ApplyText(const std::string& value, std::initializer_list<const char*> accepted,
               std::string& field, const char* message) {
  // Stored before the check, so a refused word stays in the field; RunDriver ends the run on
  // ArgumentError before using it.
  field = value;
  for (const char* word : accepted) {
    if (value == word) return;
  }
  Report(message);
}

}  // namespace

void SetCommandLineArguments(std::vector<std::string> arguments) { gArguments = std::move(arguments); }

long double TextToReal(const std::string& text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0.0L;
  const std::string number = text.substr(start);
  // Checked first because std::strtold alone would also take "inf", "0x1F" or the 12 of "12x". The
  // 0 returned here still meets the range test in ApplyNumber, so LPS:abc is refused, as 0 is
  // below 1.
  if (!IsDecimalNumber(number)) return 0.0L;
  return std::strtold(number.c_str(), nullptr);
}

void ParseCommandLine() {
  for (const std::string& argument : gArguments) {
    // The text after a matching key, or null; the value text is that, cut to its length.
    auto value_after = [&argument](std::string_view key) -> const char* {
      // An argument shorter than the key compares unequal, so it needs no length test.
      if (argument.compare(0, key.size(), key) != 0) return nullptr;
      return argument.c_str() + key.size();
    };
    // The cut comes before the check, so Delay:2555 is read as 255 and Mirror:12 as 1.
    auto cut = [](const char* rest, std::size_t length) { return std::string(rest).substr(0, length); };

    // The first matching key ends the chain, and an argument that matches none is passed over
    // without a message. For a repeated number key the last accepted value stays.
    if (const char* rest = value_after("Delay:")) {
      ApplyNumber(cut(rest, 3), 0, 255, Settings.Delay, "The delay value is incorrect");
    } else if (const char* rest = value_after("LPS:")) {
      ApplyNumber(cut(rest, 5), 1, 159, Settings.LPS, "The LPS value is incorrect");
    } else if (const char* rest = value_after("Mirror:")) {
      ApplyNumber(cut(rest, 1), 1, 9, Settings.Mirror, "The mirrors value is incorrect");
    } else if (const char* rest = value_after("Res:")) {
      // "incorect": this message is spelled so on purpose, as are the next two.
      ApplyText(cut(rest, 6), {"High", "Medium", "Low"}, Settings.Res, "The res value is incorect");
    } else if (const char* rest = value_after("Palette:")) {
      ApplyText(cut(rest, 13), {"Simple", "Tricolor", "Bars"}, Settings.Palette,
                "The palette value is incorect");  // sic
    } else if (const char* rest = value_after("Timer:")) {
      ApplyNumber(cut(rest, 3), 0, 255, Settings.Timer, "The timer value is incorrect");
    } else if (const char* rest = value_after("Quotes:")) {
      ApplyText(cut(rest, 3), {"Off", "On"}, Settings.Quotes, "The quote value is incorect");  // sic
    } else if (const char* rest = value_after("Pattern:")) {
      ApplyNumber(cut(rest, 3), 0, kPatternCount - 1, Settings.Pattern, "The pattern value is incorrect");
    } else if (const char* rest = value_after("Static:")) {
      ApplyNumber(cut(rest, 3), 0, 255, Settings.Static, "The static value is incorrect");
    }
  }
}

}  // namespace chroma
