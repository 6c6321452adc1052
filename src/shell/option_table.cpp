/*
 * Holds the table of the "--" options, the functions that read their values, and the lookups by
 * name and letter. The parser finds a row and calls its reader with the text of the value; a
 * reader that parses writes to Options only after success, so a refused value leaves the field as
 * it was. On false the parser reports the row's accepted text, unless the reader filled in why.
 * The checks made at compile time guard what the parser and the help rely on without testing it
 * themselves. The table is constant, so pointers to its rows stay valid for the whole run.
 */
#include "shell/option_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/key_script.h"
#include "record/recording_target.h"
#include "shell/option_values.h"

namespace chroma {

namespace {

// Readers shared by several rows: a flag, a whole number in a range.

template <bool Options::*Field>
bool ReadFlag(std::string_view /*value*/, Options& options, std::string& /*why*/) {
  // A flag can only be switched on: repeating the option changes nothing, and no value reaches
  // this reader because the parser refuses one for a row without a value form.
  options.*Field = true;
  return true;
}

// Field is an int or an optional int.
template <auto Field, int Lo, int Hi>
bool ReadSmall(std::string_view value, Options& options, std::string& /*why*/) {
  // Parsed into a local because Field may be an optional, which ParseSmall's int result could not
  // fill directly. Assigning the number then makes an optional hold a value even when it is 0,
  // which keeps a given 0 apart from an option not given.
  int number = 0;
  if (!ParseSmall(value, Lo, Hi, number)) return false;
  options.*Field = number;
  return true;
}

// One of a few words, each standing for a value of the field.
template <typename T, std::size_t N>
bool ReadWord(std::string_view value, const std::pair<std::string_view, T> (&words)[N], T& field) {
  // The match is exact and case matters, so "Auto" is refused where "auto" is listed. T is deduced
  // from both the word list and the field, so the two must have exactly the same type.
  for (const auto& [word, meaning] : words) {
    if (value == word) {
      field = meaning;
      return true;
    }
  }
  return false;
}

// The readers of one row each.

bool ReadDisplay(std::string_view value, Options& options, std::string& /*why*/) {
  // These words are repeated in the row's value and accepted texts, which nothing compares with
  // this list; a new word has to be added in all three places.
  static constexpr std::pair<std::string_view, DisplayChoice> kWords[] = {
      {"auto", DisplayChoice::Auto}, {"window", DisplayChoice::Window},
      {"terminal", DisplayChoice::Terminal}, {"none", DisplayChoice::None}};
  return ReadWord(value, kWords, options.display);
}

// A window of the program's own, as a screensaver hack's "-window" asks.
bool ReadWindow(std::string_view /*value*/, Options& options, std::string& /*why*/) {
  // This writes the same field as --display, and options are read from left to right, so the later
  // of the two on the command line replaces the earlier.
  options.display = DisplayChoice::Window;
  return true;
}

// The numbers are compared as text and not parsed, so "256" is accepted but "0256" is not.
bool ReadColors(std::string_view value, Options& options, std::string& /*why*/) {
  static constexpr std::pair<std::string_view, ColorChoice> kWords[] = {
      {"auto", ColorChoice::Auto}, {"full", ColorChoice::Full},
      {"256", ColorChoice::Palette256}, {"16", ColorChoice::Palette16}};
  return ReadWord(value, kWords, options.colors);
}

// "4:3" stores false, which lets a later --aspect=4:3 take back an earlier --aspect=square. The
// help form shows only "square", while the accepted text names both.
bool ReadAspect(std::string_view value, Options& options, std::string& /*why*/) {
  static constexpr std::pair<std::string_view, bool> kWords[] = {{"square", true}, {"4:3", false}};
  return ReadWord(value, kWords, options.square_pixels);
}

// With "exact" as its one word the option can only switch the field on; any other value is
// refused.
bool ReadRecordIndexes(std::string_view value, Options& options, std::string& /*why*/) {
  static constexpr std::pair<std::string_view, bool> kWords[] = {{"exact", true}};
  return ReadWord(value, kWords, options.record_exact_indexes);
}

// A target whose name says what it is (recording_target.h); whether it can be written is
// the recorder's to find when it opens it.
bool ReadRecord(std::string_view value, Options& options, std::string& /*why*/) {
  // Only whether a format is found matters here. The format itself is dropped and the target's
  // name is stored.
  if (!RecordingFormatOf(value)) return false;
  options.record = value;
  return true;
}

// Zero is a seed like any other, so there is no extra test as in ReadFrames.
bool ReadSeed(std::string_view value, Options& options, std::string& /*why*/) {
  std::uint64_t seed = 0;
  if (!ParseUnsigned(value, seed)) return false;
  options.seed = seed;
  return true;
}

bool ReadFrames(std::string_view value, Options& options, std::string& /*why*/) {
  std::uint64_t frames = 0;
  // Zero parses as a number but is refused here, in line with the accepted range that starts at 1.
  if (!ParseUnsigned(value, frames) || frames == 0) return false;
  options.frames = frames;
  return true;
}

// The limits are left to ParseSeconds, and the accepted text has to agree with them. Its 31622400
// seconds are 366 days of 86400 seconds.
bool ReadDuration(std::string_view value, Options& options, std::string& /*why*/) {
  double seconds = 0;
  if (!ParseSeconds(value, seconds)) return false;
  options.duration = seconds;
  return true;
}

bool ReadStartTime(std::string_view value, Options& options, std::string& /*why*/) {
  int seconds = 0;
  if (!ParseTimeOfDay(value, seconds)) return false;
  options.start_time = seconds;
  return true;
}

// The key script says itself what was wrong with it.
bool ReadKeys(std::string_view value, Options& options, std::string& why) {
  // Passing why on lets the parser's message give the script's own error in place of the row's
  // accepted text. A second --keys replaces the steps of the first and does not add to them.
  auto steps = ParseKeyScript(value, why);
  if (!steps) return false;
  options.keys = std::move(*steps);
  return true;
}

// The parser calls the same ParseWindowId for $XSCREENSAVER_WINDOW and reports a bad one with this
// row's accepted text, so the option and the variable take the same forms.
bool ReadWindowId(std::string_view value, Options& options, std::string& /*why*/) {
  std::uint32_t id = 0;
  if (!ParseWindowId(value, id)) return false;
  options.window_id = id;
  return true;
}

// The order of the rows is the order of the help. Within a row the designators must follow the
// order of the members in OptionRow, or the row does not compile. The bounds given to ReadSmall
// are repeated in the accepted text, and often in the help, so change them together. The help of a
// Refuse row also ends an error message, after the word written and " is ", and so must read on
// from there: '--delay' is not an option: the pause between columns and so on.
constexpr OptionRow kOptions[] = {
    {.name = "display", .value = "auto|window|terminal|none", .help = "where to show the picture (default auto)",
     .accepted = "auto, window, terminal or none", .read = ReadDisplay},
    {.name = "fullscreen", .help = "start the window in fullscreen (Alt+Enter toggles)",
     .read = ReadFlag<&Options::fullscreen>},
    {.name = "scale", .value = "N", .help = "window size: N times 320x240 (headless: recording)",
     .accepted = "a whole number 1..16", .read = ReadSmall<&Options::scale, 1, 16>},
    {.name = "aspect", .value = "square", .help = "square pixels instead of the 4:3 picture of a CRT",
     .accepted = "square or 4:3", .read = ReadAspect},
    {.name = "window", .help = "show in a window of the program's own (as --display=window)", .read = ReadWindow},
    {.name = "fps", .value = "N",
     .help = "frame-rate cap (0: none; default: the display's); with no number after it, as --show-fps",
     .accepted = "a whole number 0..1000 (0: no cap)", .read = ReadSmall<&Options::fps, 0, 1000>,
     .alone = "show-fps"},
    {.name = "show-fps", .help = "show the frames a second in the lower-left corner of the window",
     .read = ReadFlag<&Options::show_fps>},
    {.name = "calm", .help = "limit flashing to at most 3 flashes a second",
     .read = ReadFlag<&Options::calm>},
    {.name = "saver", .help = "screen saver: any key, click or mouse movement ends the run (not a lock)",
     .read = ReadFlag<&Options::saver>},
    {.name = "record",
     .value = "DIR/|FILE.gif|FILE.y4m|-\nFILE.png\nFILE.mp4|FILE.webm|FILE.mkv",
     .help = "record every frame shown\n"
             "keep only the last frame shown, as one picture\n"
             "video: H.264, VP9 or lossless FFV1",
     .accepted = kRecordingTargets, .read = ReadRecord},
    {.name = "record-text", .help = "also record the text screens", .read = ReadFlag<&Options::record_text>},
    {.name = "record-scale", .value = "N",
     .help = "recording size: N times 320x240 (320x200 with --aspect=square); default 1, 3 for MP4 and "
             "WebM (headless: --scale if given)",
     .accepted = "a whole number 1..16", .read = ReadSmall<&Options::record_scale, 1, 16>},
    {.name = "record-fps", .value = "N", .help = "at most N frames a second recorded (0: all; GIF: 25)",
     .accepted = "a whole number 0..1000 (0: every frame)", .read = ReadSmall<&Options::record_fps, 0, 1000>},
    {.name = "record-indexes", .value = "exact", .help = "GIF: whole frames with the display's own indexes",
     .accepted = "exact", .read = ReadRecordIndexes},
    {.name = "duration", .value = "SECONDS", .help = "press Space after this long (headless: virtual time)",
     .accepted = "seconds, more than 0 and at most 31622400 (a year), with at most 6 decimals",
     .read = ReadDuration},
    {.name = "seed", .value = "N", .help = "seed the random source, to repeat a run",
     .accepted = "a whole number 0..18446744073709551615", .read = ReadSeed},
    {.name = "frames", .value = "N", .help = "press Space after N frames",
     .accepted = "a whole number 1..18446744073709551615", .read = ReadFrames},
    {.name = "keys", .value = "TEXT", .help = "headless: type these keys ({End}, {F1}, {wait N}...)",
     .accepted = "characters, {End}, {Down}, {F1}..{F12}, {Esc}, {Enter}, {{ or {wait N}", .read = ReadKeys},
    {.name = "start-time", .value = "HH:MM[:SS]", .help = "headless: the time of day the clock starts at",
     .accepted = "HH:MM or HH:MM:SS, from 00:00 to 23:59:59", .read = ReadStartTime},
    {.name = "stats", .help = "print frame and output statistics at exit", .read = ReadFlag<&Options::stats>},
    {.name = "colors", .value = "auto|full|256|16", .help = "terminal colours (auto: TERM, COLORTERM, NO_COLOR)",
     .accepted = "auto, full, 256 or 16", .read = ReadColors},
    {.name = "root", .help = "draw on the (screensaver's) root window", .read = ReadFlag<&Options::root>},
    {.name = "window-id", .value = "ID",
     .help = "draw into this X window (decimal or 0x hex); default: $XSCREENSAVER_WINDOW when it is set",
     .accepted = "an X window id, decimal or 0x hex, 1..0xffffffff", .read = ReadWindowId},
    {.name = "delay", .help = "not an option: the pause between columns is the setting Delay:0..255",
     .action = OptionAction::Refuse},
    {.name = "xscreensaver-setup",
     .help = "add the program to the screensaver's list of hacks in ~/.xscreensaver, keeping the file as it was "
             "in ~/.xscreensaver.before-chromaspindle, and exit",
     .action = OptionAction::SetUpScreensaver},
    {.name = "help", .help = "show this help and exit", .action = OptionAction::ShowHelp, .letter = 'h'},
    {.name = "version", .help = "show the version and licence and exit", .action = OptionAction::ShowVersion},
};

// What every row must have, checked as the program is compiled.
constexpr bool RowIsWhole(const OptionRow& row) {
  // The parser cuts the word at its first '=' before the lookup, so a name containing '=' could
  // never be found.
  if (row.name.empty() || row.name.find_first_of("= ") != std::string_view::npos || row.help.empty()) {
    return false;
  }
  // (A reader for every row that sets a field is checked by the tests: under UBSan GCC
  // cannot compare function addresses in a constant expression.)
  if (row.action != OptionAction::Set && row.TakesValue()) return false;
  // The parser looks at alone only for an option that takes a value and was given none after '=';
  // on a row without a value it would have no effect.
  if (!row.alone.empty() && !row.TakesValue()) return false;
  // A bad value is always refused with a reason; each form of the value has its help line.
  if (row.TakesValue() && row.accepted.empty()) return false;
  // For "record" both counts are 2, and for a flag both are 0. With too few help paragraphs the
  // help would print the last one again for the remaining forms; with too many, the extra ones
  // would never be shown.
  return std::count(row.value.begin(), row.value.end(), '\n') == std::count(row.help.begin(), row.help.end(), '\n');
}

// The lookups return the first row that matches, so a second row with the same name or letter
// could never be reached. Starting j at i + 1 compares each pair once and no row with itself.
constexpr bool NamesDiffer() {
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    for (std::size_t j = i + 1; j < std::size(kOptions); ++j) {
      if (kOptions[i].name == kOptions[j].name) return false;
      // Rows without a letter all hold '\0', which must not count as a shared letter.
      if (kOptions[i].letter != '\0' && kOptions[i].letter == kOptions[j].letter) return false;
    }
  }
  return true;
}

static_assert(std::all_of(std::begin(kOptions), std::end(kOptions), RowIsWhole),
              "every option has a name, a help line and, with a value, the values accepted");
// An option's meaning alone is a row without a value.
constexpr bool AloneIsARow() {
  // The parser replaces the row by FindOption(row.alone) and uses the result without a null test,
  // so the name must exist. The target must take no value because the parser has none to hand it:
  // "--fps" with no number after it becomes "show-fps", whose reader gets an empty value.
  for (const OptionRow& row : kOptions) {
    if (row.alone.empty()) continue;
    if (std::none_of(std::begin(kOptions), std::end(kOptions),
                     [&row](const OptionRow& other) { return other.name == row.alone && !other.TakesValue(); })) {
      return false;
    }
  }
  return true;
}

static_assert(NamesDiffer(), "no two options have the same name or letter");
static_assert(AloneIsARow(), "an option alone stands for an option without a value");

}  // namespace

// The span refers to the constant array itself, so callers may keep pointers to its rows, as
// SuggestOption does with the row it returns.
std::span<const OptionRow> OptionTable() { return kOptions; }

// Only a whole name matches. "scal" gives null here, and the parser then turns to SuggestOption
// for its message, so a shortened name is never run as the option. An empty name, as in "--=5",
// also gives null, since RowIsWhole allows no empty names.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

const OptionRow* FindOptionLetter(char letter) {
  for (const OptionRow& row : kOptions) {
    // Without the first test, a '\0' passed as the letter would match the first row that has no
    // letter.
    if (row.letter != '\0' && row.letter == letter) return &row;
  }
  return nullptr;
}

}  // namespace chroma
