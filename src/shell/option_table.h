// The "--" options, one row each: what the option is called, what value it takes, how the
// value is read into Options and what the help says about it. The parser (option_parser.h),
// the help (option_help.h) and the suggestions for a mistyped name (option_suggestion.h) all
// work from this table, so a new option is one row here plus its field in Options.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/options.h"

namespace chroma {

// What reading an option's word leads to.
enum class OptionAction {
  Set,          // the row's reader sets its field; the run goes on
  ShowHelp,     // print the help and exit
  ShowVersion,  // print the version and exit
  Refuse,       // a screensaver hack's option this program has a setting for: the help says which
  SetUpScreensaver,  // add the program to the screensaver's list of hacks and exit
};

// Reads `value` (empty for an option without one) into `options`. Returns false for a bad
// value; `why` may then say more precisely what was wrong than the row's `accepted`.
using OptionReader = bool (*)(std::string_view value, Options& options, std::string& why);

struct OptionRow {
  std::string_view name;      // without its dashes: "scale" is written --scale or -scale
  // The value's form in the help ("N", "auto|window|terminal|none"); empty: no value.
  // Several forms, each with a line of its own in the help, are separated by '\n'.
  std::string_view value = {};
  // What the help says, one paragraph per form of the value, '\n' between them; the help
  // wraps each paragraph at the line width.
  std::string_view help = {};
  // The values accepted, which the message of a bad value names ("a whole number 1..16").
  std::string_view accepted = {};
  OptionReader read = nullptr;  // null only for the help and version rows
  OptionAction action = OptionAction::Set;
  char letter = '\0';  // a one-letter form, written "-h"; '\0': none
  // For an option with a number: the option it stands for when no number follows it (a word
  // not beginning with a digit, or none), as screensaver hacks write "-fps" alone.
  std::string_view alone = {};

  constexpr bool TakesValue() const { return !value.empty(); }
};

// Every option in the order the help lists them.
std::span<const OptionRow> OptionTable();

// The row of an option named exactly `name` (without its dashes), or null.
const OptionRow* FindOption(std::string_view name);

// The row of the one-letter option `letter`, or null.
const OptionRow* FindOptionLetter(char letter);

}  // namespace chroma
