// Fuzzes the command line: the settings keys and the "--" options. The input is split into
// arguments at NUL bytes. Beyond crashes and undefined behaviour it checks that every
// settings argument is judged on its own: the messages of the whole list are the messages
// of each argument alone, in order, at most one each, and the error flag is set exactly
// when there was a message. Of the options it checks that a refusal always says why, in
// plain text (no control byte reaches the terminal), that the help and version are the
// only texts for standard output, and that the settings words are the input's own, in order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/command_line.h"
#include "shell/option_help.h"
#include "shell/option_parser.h"
#include "state/settings.h"
#include "support/capture_platform.h"

namespace {

std::vector<std::string> Parse(const std::vector<std::string>& arguments) {
  auto platform = std::make_unique<chroma::testing::CapturePlatform>();
  auto* capture = platform.get();
  chroma::InstallPlatform(std::move(platform));
  chroma::Settings = chroma::SettingsRecord{};
  chroma::SetDefaultSettings();
  chroma::SetCommandLineArguments(arguments);
  chroma::ParseCommandLine();
  std::vector<std::string> messages = capture->err;
  if ((chroma::Settings.ArgumentError == "Yes") != !messages.empty()) std::abort();
  if (chroma::Settings.ArgumentError != "Yes" && chroma::Settings.ArgumentError != "No") std::abort();
  chroma::ReleasePlatform();
  return messages;
}

bool IsPlainText(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

// Whether `part` is `whole` with some words left out.
bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t at = 0;
  for (const std::string& word : whole) {
    if (at < part.size() && part[at] == word) ++at;
  }
  return at == part.size();
}

void CheckOptions(const std::vector<std::string>& arguments) {
  chroma::Options options;
  std::vector<std::string> settings;
  const chroma::OptionsReading read = chroma::ReadOptions(arguments, nullptr, options, settings);
  switch (read.outcome) {
    case chroma::OptionsOutcome::Run:
      if (!read.text.empty() || !IsSubsequence(settings, arguments)) std::abort();
      break;
    case chroma::OptionsOutcome::ExitSuccess:
      if (read.text != chroma::HelpText() && read.text != chroma::VersionText()) std::abort();
      break;
    case chroma::OptionsOutcome::ExitUsage:
      if (read.text.empty() || !IsPlainText(read.text)) std::abort();
      if (read.text.size() >= 2 && read.text.compare(read.text.size() - 2, 2, ": ") == 0) std::abort();
      break;
    case chroma::OptionsOutcome::SetUpScreensaver:
      // The set-up is the caller's to do; the reading itself says nothing.
      if (!read.text.empty()) std::abort();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  if (arguments.size() > 16) return 0;
  std::vector<std::string> expected;
  for (const std::string& argument : arguments) {
    const auto alone = Parse({argument});
    if (alone.size() > 1) std::abort();
    expected.insert(expected.end(), alone.begin(), alone.end());
  }
  if (Parse(arguments) != expected) std::abort();
  CheckOptions(arguments);
  return 0;
}
