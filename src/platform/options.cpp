#include "platform/options.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace chroma {

namespace {

constexpr const char* kUsage =
    "usage: chromaspindle [Key:Value ...] [--display=auto|window|terminal|none] [--option ...]";

constexpr const char* kHelp = R"(Chromaspindle v5 - a kaleidoscope of 69 colour patterns.

Settings (Key:Value, case matters):
  Delay:0..255             pause in ms before each window column (default 0)
  LPS:1..159               window columns per palette step (default 100)
  Mirror:1..9              mirror layout (default 1; 9 shows the texture itself)
  Res:High|Medium|Low      resolution of the mirror layout (default High)
  Palette:Simple|Tricolor|Bars   palette type (default Tricolor)
  Timer:0..255             minutes per pattern (default 1)
  Quotes:On|Off            quotation at exit (default On)
  Pattern:0..68            first pattern (default random)
  Static:0..255            noise added to the texture (default 0)

Keys while the show runs:
  Space  quit          O  settings screen          P  pattern on/off screen
  any other key        next pattern

Options:
  --display=auto|window|terminal|none   where to show the picture (default auto)
  --fullscreen             start the window in fullscreen (Alt+Enter toggles)
  --scale=N                window size (and recording size) as a multiple of 320x200
  --aspect=square          square pixels instead of the 4:3 picture of a CRT
  --fps=N                  cap the frame rate at N (0: no cap); default: the display's pace
  --record=DIR/|FILE.gif|FILE.y4m|-   record every frame shown (PNG frames, GIF, video)
  --record-text            also record the text screens
  --seed=N                 seed the random source, to repeat a run
  --frames=N               press Space after N frames
  --keys=TEXT              headless: type these keys ({End}, {F1}, {Esc}, {wait N}, ...)
  --start-time=HH:MM[:SS]  headless: the time of day the virtual clock starts at
  --stats                  print frame and output statistics at exit
  --help, --version
)";

bool ParseUnsigned(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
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
    if (count == 3) return false;
  }
  if (count < 2) return false;
  seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
  return true;
}

}  // namespace

OptionsOutcome ParseOptions(int argc, char** argv, Options& options,
                            std::vector<std::string>& settings_arguments) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.substr(0, 2) != "--") {
      settings_arguments.emplace_back(arg);
      continue;
    }
    const std::size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const bool has_value = eq != std::string_view::npos;
    const std::string_view value = has_value ? arg.substr(eq + 1) : std::string_view{};
    bool ok = true;
    std::string why;  // what is wrong with the value, where there is more to say
    int number = 0;
    std::uint64_t big = 0;
    if (name == "--help" && !has_value) {
      std::fputs(kHelp, stdout);
      return OptionsOutcome::ExitSuccess;
    } else if (name == "--version" && !has_value) {
      std::puts("Chromaspindle v5");
      return OptionsOutcome::ExitSuccess;
    } else if (name == "--display" && has_value) {
      if (value == "auto") options.display = DisplayChoice::Auto;
      else if (value == "window") options.display = DisplayChoice::Window;
      else if (value == "terminal") options.display = DisplayChoice::Terminal;
      else if (value == "none") options.display = DisplayChoice::None;
      else ok = false;
    } else if (name == "--seed" && has_value) {
      ok = ParseUnsigned(value, big);
      options.seed = big;
    } else if (name == "--frames" && has_value) {
      ok = ParseUnsigned(value, big);
      options.frames = big;
    } else if (name == "--record" && has_value) {
      ok = !value.empty();
      options.record = value;
    } else if (name == "--record-text" && !has_value) {
      options.record_text = true;
    } else if (name == "--start-time" && has_value) {
      ok = ParseTimeOfDay(value, number);
      options.start_time = number;
    } else if (name == "--keys" && has_value) {
      auto steps = ParseKeyScript(value, why);
      ok = steps.has_value();
      if (steps) options.keys = std::move(*steps);
    } else if (name == "--fps" && has_value) {
      ok = ParseSmall(value, 0, 1000, number);
      options.fps = number;
    } else if (name == "--scale" && has_value) {
      ok = ParseSmall(value, 1, 16, number);
      options.scale = number;
    } else if (name == "--aspect" && has_value) {
      ok = value == "square" || value == "4:3";
      options.square_pixels = value == "square";
    } else if (name == "--fullscreen" && !has_value) {
      options.fullscreen = true;
    } else if (name == "--stats" && !has_value) {
      options.stats = true;
    } else {
      std::fprintf(stderr, "chromaspindle: unknown option '%.*s'\n%s\n", static_cast<int>(arg.size()),
                   arg.data(), kUsage);
      return OptionsOutcome::ExitUsage;
    }
    if (!ok) {
      std::fprintf(stderr, "chromaspindle: bad value in '%.*s'%s%s\n%s\n", static_cast<int>(arg.size()),
                   arg.data(), why.empty() ? "" : ": ", why.c_str(), kUsage);
      return OptionsOutcome::ExitUsage;
    }
  }
  return OptionsOutcome::Run;
}

}  // namespace chroma
