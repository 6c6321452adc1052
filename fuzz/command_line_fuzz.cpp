// Fuzzes the settings keys of the command line. The input is split into arguments at NUL
// bytes. Beyond crashes and undefined behaviour it checks that every argument is judged on
// its own: the messages of the whole list are the messages of each argument alone, in order,
// at most one each, and the error flag is set exactly when there was a message.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/command_line.h"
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
  return 0;
}
