/*
 * Builds the help and version texts as strings; printing them is left to the caller. The help is
 * the usage line, a fixed opening, one or more entries for each row of the option table, and a
 * fixed end. AppendRow makes the forms of a row and AppendEntry lays each out in two columns. Only
 * these entries are wrapped by code, so the lines of the two fixed texts must be kept within
 * kHelpWidth by hand.
 */
#include "shell/option_help.h"

#include <algorithm>

#include "shell/option_table.h"
#include "state/program_state.h"

namespace chroma {

namespace {

// The text below holds the count as plain characters, in "69 colour patterns" and in
// Pattern:0..68, so both need an edit when this check stops the build.
static_assert(kPatternCount == 69, "the help names the number of patterns and the last one");
constexpr std::string_view kHelpStart = R"(A kaleidoscope of 69 colour patterns.

Warning: the show flashes. A low LPS or Timer:0 (a new pattern every frame)
can flash many times a second over much of the picture, and even the defaults
now and then go just over 3 flashes a second. This can trigger seizures in
photosensitive viewers. --calm limits flashing to at most 3 flashes a second,
following WCAG 2.x success criterion 2.3.1. Space ends the show.

Settings (Key:Value, case matters):
  Delay:0..255             pause in ms before each window column (default 0)
  LPS:1..159               window columns per palette step (default 100)
  Mirror:1..9              mirror layout (default 1; 9: the texture itself)
  Res:High|Medium|Low      resolution of the mirror layout (default High)
  Palette:Simple|Tricolor|Bars  palette type (default Tricolor)
  Timer:0..255             minutes per pattern (default 1)
  Quotes:On|Off            quotation at exit (default On)
  Pattern:0..68            first pattern (default random)
  Static:0..255            noise added to the texture (default 0)

Keys while the show runs:
  Space  quit          O  settings screen          P  pattern on/off screen
  any other key        next pattern

Options (a value follows '=' or comes as the next word: --scale=2, --scale 2):
)";

// "--" has no row in the table, so its entry is written out here, aligned by hand with
// kHelpColumn.
constexpr std::string_view kHelpEnd = R"(  --                       the words after it are all settings words
One dash does as well as two (-scale 2), as screensaver settings write them.

Examples:
  chromaspindle --calm Mirror:2 Palette:Bars    a window, flashing limited
  chromaspindle --display=terminal Res:Low      in this terminal
  chromaspindle --display=none --seed=42 --duration=10 --record=show.gif
                                                a 10-second GIF, no display
See chromaspindle(6) for everything else.
)";

// The column where the help of an option starts, unless its form is wider.
constexpr std::size_t kHelpColumn = 27;

// The part of `text` before the n-th '\n' (0: the first line).
std::string_view Line(std::string_view text, std::size_t n) {
  // Without a '\n', find gives npos and npos + 1 wraps to 0, so nothing is removed: an n past the
  // end gives the last line again.
  for (; n > 0; --n) text.remove_prefix(text.find('\n') + 1);
  return text.substr(0, text.find('\n'));
}

// One form of an option and its paragraph: the form from column 2, the paragraph from
// kHelpColumn (or two blanks after a wider form), its words wrapped at kHelpWidth.
void AppendEntry(std::string& help, std::string_view form, std::string_view paragraph) {
  std::string line = "  ";
  line += form;
  // "  --scale=N" is 11 characters and gets 16 blanks to reach column 27. The display form makes
  // 37, so its paragraph starts at column 39, though its wrapped lines still start at 27.
  line.append(line.size() + 2 <= kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
  bool first_word = true;
  while (!paragraph.empty()) {
    const std::size_t blank = paragraph.find(' ');
    const std::string_view word = paragraph.substr(0, blank);
    paragraph.remove_prefix(blank == std::string_view::npos ? paragraph.size() : blank + 1);
    // The 1 is the blank before the word: at 70 characters a word of 8 still fits in 79, one of 9
    // wraps. The first word of a line is placed whatever its length, so the loop cannot stall on a
    // long one.
    if (!first_word && line.size() + 1 + word.size() > kHelpWidth) {
      help += line + '\n';
      line.assign(kHelpColumn, ' ');
      first_word = true;
    }
    if (!first_word) line += ' ';
    line += word;
    first_word = false;
  }
  help += line + '\n';
}

// The forms of a row: "--name", "-h, --name", "--name=VALUE", one for each form of the value.
void AppendRow(std::string& help, const OptionRow& row) {
  std::string name;
  if (row.letter != '\0') name.append("-").append(1, row.letter).append(", ");
  name.append("--").append(row.name);
  if (!row.TakesValue()) {
    AppendEntry(help, name, row.help);
    return;
  }
  // Two '\n' in the value of "record" make three forms, each paired with the help paragraph of the
  // same number. RowIsWhole in the option table keeps the two counts equal.
  const std::size_t forms = std::count(row.value.begin(), row.value.end(), '\n') + 1;
  for (std::size_t i = 0; i < forms; ++i) {
    AppendEntry(help, name + "=" + std::string(Line(row.value, i)), Line(row.help, i));
  }
}

}  // namespace

std::string HelpText() {
  std::string help(kUsageLine);
  help += '\n';
  help += kHelpStart;
  for (const OptionRow& row : OptionTable()) AppendRow(help, row);
  help += kHelpEnd;
  return help;
}

std::string VersionText() {
  return "chromaspindle " CHROMA_VERSION "\n"
         "Copyright (C) 2026 The Chromaspindle developers\n"
         "License MIT <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace chroma
