#include "shell/option_parser.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/printable_text.h"
#include "shell/option_help.h"
#include "shell/option_suggestion.h"
#include "shell/option_table.h"
#include "shell/option_values.h"

namespace chroma {

namespace {

OptionsReading Usage(std::string message) { return {OptionsOutcome::ExitUsage, std::move(message)}; }

std::string DashDash(std::string_view name) { return "--" + std::string(name); }

// The message of an option word that no row has: what was written, and the option it
// likely stands for.
OptionsReading UnknownOption(std::string_view shown, std::string_view name) {
  std::string message = "unknown option " + Quoted(shown);
  if (const OptionRow* meant = SuggestOption(name)) {
    message += "; did you mean " + Quoted(DashDash(meant->name)) + "?";
  }
  return Usage(std::move(message));
}

// Whether the word after words[i] begins with a digit, and so is the value of an option
// that means something else alone.
bool NumberFollows(const std::vector<std::string>& words, std::size_t i) {
  return i + 1 < words.size() && !words[i + 1].empty() && words[i + 1][0] >= '0' && words[i + 1][0] <= '9';
}

// Reads the option word words[i] and, for "--name value", the value after it (moving i on).
OptionsReading ReadOption(const std::vector<std::string>& words, std::size_t& i, Options& options) {
  const std::string_view word = words[i];
  // "-h" is the one-letter option; any other word is the long option of its name.
  const std::string_view body = word.substr(word[1] == '-' ? 2 : 1);
  const std::size_t eq = body.find('=');
  const std::string_view name = body.substr(0, eq);
  const OptionRow* row = word.size() == 2 && word[1] != '-' ? FindOptionLetter(word[1]) : nullptr;
  if (row == nullptr) row = FindOption(name);
  if (row == nullptr) return UnknownOption(word, name);
  // Refused with whatever value: the help says what to use instead.
  if (row->action == OptionAction::Refuse) return Usage(Quoted(word) + " is " + std::string(row->help));

  const bool has_value = eq != std::string_view::npos;
  std::string shown(word);  // the option as the user wrote it
  std::string_view value = has_value ? body.substr(eq + 1) : std::string_view{};
  if (!row->TakesValue()) {
    if (has_value) return Usage("option " + Quoted(DashDash(row->name)) + " takes no value");
  } else if (!has_value && !row->alone.empty() && !NumberFollows(words, i)) {
    row = FindOption(row->alone);
  } else if (!has_value) {
    if (i + 1 == words.size()) return Usage("option " + Quoted(DashDash(row->name)) + " needs a value");
    value = words[++i];
    shown.append(" ").append(value);
  }

  switch (row->action) {
    case OptionAction::ShowHelp: return {OptionsOutcome::ExitSuccess, HelpText()};
    case OptionAction::ShowVersion: return {OptionsOutcome::ExitSuccess, VersionText()};
    case OptionAction::SetUpScreensaver: return {OptionsOutcome::SetUpScreensaver, {}};
    case OptionAction::Refuse:
    case OptionAction::Set: break;
  }
  std::string why;
  if (!row->read(value, options, why)) {
    return Usage("bad value in " + Quoted(shown) + ": " + (why.empty() ? std::string(row->accepted) : why));
  }
  return {};
}

// A screensaver names the window it made for the program in $XSCREENSAVER_WINDOW; that
// stands for --window-id when neither --root nor --window-id is given, unless the picture
// was sent elsewhere with --display. A given window takes the window back end.
OptionsReading ChooseGivenWindow(const char* screensaver_window, Options& options) {
  const bool elsewhere = options.display == DisplayChoice::Terminal || options.display == DisplayChoice::None;
  if (!options.root && !options.window_id && !elsewhere && screensaver_window != nullptr &&
      *screensaver_window != '\0') {
    std::uint32_t id = 0;
    if (!ParseWindowId(screensaver_window, id)) {
      return Usage("bad value in XSCREENSAVER_WINDOW " + Quoted(screensaver_window) + ": " +
                   std::string(FindOption("window-id")->accepted));
    }
    options.window_id = id;
  }
  if (options.root || options.window_id) {
    if (elsewhere) return Usage("--root and --window-id draw into an X window, not with this --display");
    options.display = DisplayChoice::Window;
  }
  return {};
}

}  // namespace

OptionsReading ReadOptions(const std::vector<std::string>& words, const char* screensaver_window,
                           Options& options, std::vector<std::string>& settings_arguments) {
  bool options_ended = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options_ended || word.size() < 2 || word[0] != '-') {
      settings_arguments.push_back(word);
    } else if (word == "--") {
      options_ended = true;
    } else if (OptionsReading read = ReadOption(words, i, options); read.outcome != OptionsOutcome::Run) {
      return read;
    }
  }
  return ChooseGivenWindow(screensaver_window, options);
}

OptionsOutcome ParseOptions(int argc, char** argv, Options& options,
                            std::vector<std::string>& settings_arguments) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const OptionsReading read = ReadOptions(words, std::getenv("XSCREENSAVER_WINDOW"), options, settings_arguments);
  switch (read.outcome) {
    case OptionsOutcome::Run:
    case OptionsOutcome::SetUpScreensaver: break;
    case OptionsOutcome::ExitSuccess: std::fputs(read.text.c_str(), stdout); break;
    case OptionsOutcome::ExitUsage:
      std::fprintf(stderr, "chromaspindle: %s\n%.*s\nTry 'chromaspindle --help'.\n", read.text.c_str(),
                   static_cast<int>(kUsageLine.size()), kUsageLine.data());
      break;
  }
  return read.outcome;
}

}  // namespace chroma
