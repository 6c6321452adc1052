/*
 * Turns the command line into an Options record and a list of settings words, and reports usage
 * mistakes on stderr. ParseOptions splits each option into name and value and hands them to
 * ApplyOption, one chain of names that both checks and stores. Whether an option takes a value is
 * found by running that same chain on a copy, so no second list of names has to agree with it.
 * After the last word ChooseGivenWindow settles the display. On an error the record may already be
 * partly changed.
 */
#include "platform/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/printable_text.h"
#include "state/program_state.h"

namespace chroma {

namespace {

// Printed under each usage error. The help text starts with its own copy of this line, so a change
// belongs in both.
constexpr const char* kUsage = "usage: chromaspindle [OPTION ...] [Key:Value ...]";

// CHROMA_VERSION has to expand to a string literal, since it is joined to its neighbours at
// compile time.
constexpr const char* kVersion = "chromaspindle " CHROMA_VERSION "\n"
    "Copyright (C) 2026 The Chromaspindle developers\n"
    "License MIT <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// No line is wider than 79 columns.
static_assert(kPatternCount == 69, "the help names the number of patterns and the last one");
// A raw string: its line breaks are part of the output. The ranges are plain text, so a limit
// changed in ApplyOption has to be changed here and in its `why` text as well.
constexpr const char* kHelp = R"(usage: chromaspindle [OPTION ...] [Key:Value ...]
A kaleidoscope of 69 colour patterns.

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
  --display=auto|window|terminal|none  where to show the picture (default auto)
  --fullscreen             start the window in fullscreen (Alt+Enter toggles)
  --scale=N                window size: N times 320x240 (headless: recording)
  --aspect=square          square pixels instead of the 4:3 picture of a CRT
  --fps=N                  frame-rate cap (0: none; default: the display's)
  --record=DIR/|FILE.gif|FILE.y4m|-  record every frame shown
  --record=FILE.png        keep only the last frame shown, as one picture
  --record=FILE.mp4|FILE.webm|FILE.mkv  video: H.264, VP9 or lossless FFV1
  --record-text            also record the text screens
  --record-scale=N         recording size: N times 320x240 (320x200 with
                           --aspect=square); default 1, 3 for MP4 and WebM
                           (headless: --scale if given)
  --record-fps=N           at most N frames a second recorded (0: all; GIF: 25)
  --record-indexes=exact   GIF: whole frames with the display's own indexes
  --duration=SECONDS       press Space after this long (headless: virtual time)
  --seed=N                 seed the random source, to repeat a run
  --frames=N               press Space after N frames
  --keys=TEXT              headless: type these keys ({End}, {F1}, {wait N}...)
  --start-time=HH:MM[:SS]  headless: the time of day the clock starts at
  --stats                  print frame and output statistics at exit
  --colors=auto|full|256|16  terminal colours (auto: TERM, COLORTERM, NO_COLOR)
  --root                   draw on the (screensaver's) root window
  --window-id=ID           draw into this X window (decimal or 0x hex);
                           default: $XSCREENSAVER_WINDOW when it is set
  -h, --help               show this help and exit
  --version                show the version and licence and exit
  --                       the words after it are all settings words
One dash does as well as two (-scale 2), as screensaver settings write them.
)";

// The upper end is 2^64 - 1, the largest std::uint64_t; ParseUnsigned refuses anything above it.
constexpr const char* kWholeNumberUpTo64Bits = "a whole number 0..18446744073709551615";
// Starts at 1 because the headless platform uses 0 for "no limit".
constexpr const char* kFramesRange = "a whole number 1..18446744073709551615";

constexpr const char* kWindowIdForm = "an X window id, decimal or 0x hex, 1..0xffffffff";

// An X window id: decimal or 0x hex, not 0.
bool ParseWindowId(std::string_view text, std::uint32_t& id) {
  int base = 10;
  // from_chars does not accept a 0x prefix, so it comes off here: "0x1f" is read as "1f" in base
  // 16, giving 31. A bare "0x" stays decimal and fails at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // Looks at the text behind the prefix, so "0x-1" is refused as well as "-1".
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // An id above 0xffffffff does not fit `value` and comes back as a range error. `id` is written
  // only on success.
  if (error != std::errc{} || end != text.data() + text.size() || value == 0) return false;
  id = value;
  return true;
}

// Accepts decimal digits and nothing else: from_chars skips no spaces and takes no sign for an
// unsigned type. Leading zeros pass, so "007" is 7. `value` can be written even when the result is
// false: "12x" leaves 12 in it.
bool ParseUnsigned(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// Both bounds must be 0 or more, because the casts would turn a negative one into a huge number.
// The comparison is made in 64 bits before narrowing, so 4294967297 is refused instead of wrapping
// to 1.
bool ParseSmall(std::string_view text, int lo, int hi, int& value) {
  std::uint64_t v = 0;
  if (!ParseUnsigned(text, v) || v < static_cast<std::uint64_t>(lo) || v > static_cast<std::uint64_t>(hi)) {
    return false;
  }
  value = static_cast<int>(v);
  return true;
}

// A length of time in seconds: digits with an optional fraction, more than 0, at most a year.
bool ParseSeconds(std::string_view text, double& seconds) {
  const std::size_t dot = text.find('.');
  std::uint64_t whole = 0, part = 0;
  const std::string_view integral = text.substr(0, dot);
  // Without a dot this is the whole text, as substr then runs to the end. Eight digits are enough
  // for the limit of 31622400. ".5" fails here, since its whole part is empty.
  if (integral.size() > 8 || !ParseUnsigned(integral, whole)) return false;
  double fraction = 0;
  if (dot != std::string_view::npos) {
    const std::string_view digits = text.substr(dot + 1);
    if (digits.empty() || digits.size() > 6 || !ParseUnsigned(digits, part)) return false;
    // The number of digits sets the divisor, so zeros after the dot count: "2.05" gives 5 / 10^2 =
    // 0.05.
    fraction = static_cast<double>(part) / std::pow(10.0, static_cast<double>(digits.size()));
  }
  seconds = static_cast<double>(whole) + fraction;
  // 366 days are 31622400 seconds. This is also where "0" and "0.0" are refused, after `seconds`
  // has been written.
  return seconds > 0 && seconds <= 366.0 * 24 * 3600;
}

bool ParseTimeOfDay(std::string_view text, int& seconds) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  while (count < 3) {
    std::size_t colon = text.find(':');
    std::string_view part = text.substr(0, colon);
    // Exactly two digits a part, so "9:30" has to be written "09:30". Only the first part may go
    // up to 23; the others stop at 59.
    if (part.size() != 2 || !ParseSmall(part, 0, count == 0 ? 23 : 59, parts[count])) return false;
    ++count;
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
    // A colon behind the third part means a fourth would follow.
    if (count == 3) return false;
  }
  if (count < 2) return false;
  // A part not given stays 0: "07:30" is 7 * 3600 + 30 * 60 + 0 = 27000.
  seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
  return true;
}

// What one option word did. The option chain below says only which option it is and whether
// its value is good; the caller prints.
enum class OptionResult { Applied, BadValue, Unknown, Help, Version };

// Applies one option: `name` with the "--" form, `value` when `has_value`. For an option
// with a value, `why` says what the value has to be.
OptionResult ApplyOption(std::string_view name, bool has_value, std::string_view value,
                         Options& options, std::string& why) {
  // Tells Applied from BadValue at the end. Many branches store their result even when it is
  // false, so a caller must not use `options` after BadValue.
  bool ok = true;
  int number = 0;
  std::uint64_t big = 0;
  // Every test in the chain includes `has_value`, so a known name used the wrong way falls through
  // to Unknown. Takes and ParseOptions rely on that to tell a missing or unwanted value from an
  // unknown name.
  if (name == "--help" && !has_value) {
    return OptionResult::Help;
  } else if (name == "--version" && !has_value) {
    return OptionResult::Version;
  } else if (name == "--display" && has_value) {
    why = "auto, window, terminal or none";
    if (value == "auto") options.display = DisplayChoice::Auto;
    else if (value == "window") options.display = DisplayChoice::Window;
    else if (value == "terminal") options.display = DisplayChoice::Terminal;
    else if (value == "none") options.display = DisplayChoice::None;
    else ok = false;
  } else if (name == "--seed" && has_value) {
    why = kWholeNumberUpTo64Bits;
    ok = ParseUnsigned(value, big);
    options.seed = big;
  } else if (name == "--frames" && has_value) {
    why = kFramesRange;
    ok = ParseUnsigned(value, big) && big >= 1;
    options.frames = big;
  } else if (name == "--record" && has_value) {
    why = "a directory ending in '/', a FILE.png, FILE.gif, FILE.mp4, FILE.webm, FILE.mkv, FILE.y4m or - for "
          "standard output";
    // Only an empty name is refused at this point; the kind of file is not looked at.
    ok = !value.empty();
    options.record = value;
  } else if (name == "--record-text" && !has_value) {
    options.record_text = true;
  } else if (name == "--record-scale" && has_value) {
    why = "a whole number 1..16";
    ok = ParseSmall(value, 1, 16, number);
    options.record_scale = number;
  } else if (name == "--record-fps" && has_value) {
    why = "a whole number 0..1000 (0: every frame)";
    ok = ParseSmall(value, 0, 1000, number);
    options.record_fps = number;
  } else if (name == "--record-indexes" && has_value) {
    why = "exact";
    ok = value == "exact";
    options.record_exact_indexes = ok;
  } else if (name == "--duration" && has_value) {
    why = "seconds, more than 0 and at most 31622400 (a year), with at most 6 decimals";
    double seconds = 0;
    ok = ParseSeconds(value, seconds);
    options.duration = seconds;
  } else if (name == "--start-time" && has_value) {
    why = "HH:MM or HH:MM:SS, from 00:00 to 23:59:59";
    ok = ParseTimeOfDay(value, number);
    options.start_time = number;
  } else if (name == "--keys" && has_value) {
    // The script parser writes its message straight into `why`, so the user sees which part of the
    // script is wrong.
    auto steps = ParseKeyScript(value, why);
    ok = steps.has_value();
    if (steps) options.keys = std::move(*steps);
  } else if (name == "--fps" && has_value) {
    why = "a whole number 0..1000 (0: no cap)";
    ok = ParseSmall(value, 0, 1000, number);
    options.fps = number;
  } else if (name == "--scale" && has_value) {
    why = "a whole number 1..16";
    ok = ParseSmall(value, 1, 16, number);
    options.scale = number;
  } else if (name == "--aspect" && has_value) {
    why = "square or 4:3";
    ok = value == "square" || value == "4:3";
    options.square_pixels = value == "square";
  } else if (name == "--fullscreen" && !has_value) {
    options.fullscreen = true;
  } else if (name == "--colors" && has_value) {
    if (value == "auto") options.colors = ColorChoice::Auto;
    else if (value == "full") options.colors = ColorChoice::Full;
    else if (value == "256") options.colors = ColorChoice::Palette256;
    else if (value == "16") options.colors = ColorChoice::Palette16;
    else ok = false;
  } else if (name == "--stats" && !has_value) {
    options.stats = true;
  } else if (name == "--root" && !has_value) {
    options.root = true;
  } else if (name == "--window-id" && has_value) {
    std::uint32_t id = 0;
    ok = ParseWindowId(value, id);
    options.window_id = id;
    why = kWindowIdForm;
  } else {
    return OptionResult::Unknown;
  }
  return ok ? OptionResult::Applied : OptionResult::BadValue;
}

// Whether the option chain knows `name` with (or without) a value, tried on a scratch copy.
bool Takes(std::string_view name, bool with_value, const Options& options) {
  // The copy takes whatever the branch stores. The empty value passed below gives BadValue at
  // worst, and that still proves the name is known.
  Options scratch = options;
  std::string why;
  return ApplyOption(name, with_value, {}, scratch, why) != OptionResult::Unknown;
}

// Returns the outcome as well as printing, so that callers can report and leave in one statement.
OptionsOutcome UsageError(const std::string& message) {
  std::fprintf(stderr, "chromaspindle: %s\n%s\nTry 'chromaspindle --help'.\n", message.c_str(), kUsage);
  return OptionsOutcome::ExitUsage;
}


// A screensaver names the window it made for the program in $XSCREENSAVER_WINDOW; that
// stands for --window-id when neither --root nor --window-id is given, unless the picture
// was sent elsewhere with --display. A given window takes the window back end.
OptionsOutcome ChooseGivenWindow(Options& options) {
  const bool elsewhere = options.display == DisplayChoice::Terminal || options.display == DisplayChoice::None;
  if (!options.root && !options.window_id && !elsewhere) {
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    // A variable that is set but empty counts as not set.
    if (named != nullptr && *named != '\0') {
      std::uint32_t id = 0;
      if (!ParseWindowId(named, id)) {
        return UsageError(
            std::string("bad value in XSCREENSAVER_WINDOW ").append(Quoted(named)).append(": ").append(kWindowIdForm));
      }
      options.window_id = id;
    }
  }
  if (options.root || options.window_id) {
    // Reached only through an explicit --root or --window-id, since the environment is not read
    // when the display is elsewhere.
    if (elsewhere) return UsageError("--root and --window-id draw into an X window, not with this --display");
    // Replaces Auto, which would otherwise leave the choice of back end open.
    options.display = DisplayChoice::Window;
  }
  return OptionsOutcome::Run;
}

}  // namespace

// Gives Run only when every word was accepted. Settings words are appended in order and not
// checked here; the caller's list is not cleared first.
OptionsOutcome ParseOptions(int argc, char** argv, Options& options,
                            std::vector<std::string>& settings_arguments) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The size test keeps an empty word away from arg[0] and makes a lone "-" a settings word.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      settings_arguments.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // "-h" is "--help"; any other single-dash word is the long option of that name.
    const std::string word = arg == "-h" ? "--help" : arg[1] == '-' ? std::string(arg) : std::string("-").append(arg);
    std::string shown(arg);  // the option as the user wrote it
    // Only the first '=' splits: "--keys=a=b" has the value "a=b". "--record=" does have a value,
    // an empty one, so the next word is not taken for it.
    const std::size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    bool has_value = eq != std::string::npos;
    std::string value = has_value ? word.substr(eq + 1) : std::string{};
    std::string why;  // what the value has to be
    OptionResult result = ApplyOption(name, has_value, value, options, why);
    // For "--scale 2" the first try gives Unknown because no value came with the name; Takes then
    // finds that the name wants one, and the option is applied again with "2".
    if (result == OptionResult::Unknown && !has_value && Takes(name, true, options)) {
      // "--opt value": the value is the next word, whatever it looks like.
      if (i + 1 == argc) return UsageError("option " + Quoted(name) + " needs a value");
      has_value = true;
      // Moving `i` on here keeps the loop from reading the value again as a word of its own.
      value = argv[++i];
      shown += " " + value;
      result = ApplyOption(name, has_value, value, options, why);
    }
    switch (result) {
      case OptionResult::Applied: break;
      // Ends the parse at once: words behind --help are never looked at, while a mistake before it
      // has already been reported.
      case OptionResult::Help: std::fputs(kHelp, stdout); return OptionsOutcome::ExitSuccess;
      case OptionResult::Version: std::fputs(kVersion, stdout); return OptionsOutcome::ExitSuccess;
      case OptionResult::BadValue:
        return UsageError("bad value in " + Quoted(shown) + ": " + why);
      case OptionResult::Unknown:
        // Catches "--stats=1": unknown with a value, but known without one.
        if (has_value && Takes(name, false, options)) {
          return UsageError("option " + Quoted(name) + " takes no value");
        }
        return UsageError("unknown option " + Quoted(shown));
    }
  }
  // Has to wait until all words are read, because a later --display or --root can change the
  // answer.
  return ChooseGivenWindow(options);
}

}  // namespace chroma
