#include "shell/driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend/console_lines.h"
#include "palette/palette.h"
#include "patterns/trig_tables.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/quit_request.h"
#include "render/flash_limiter.h"
#include "render/mirror_layouts.h"
#include "render/show.h"
#include "screens/farewell_quote.h"
#include "screens/pattern_screen.h"
#include "screens/settings_screen.h"
#include "shell/command_line.h"
#include "shell/create_platform.h"
#include "shell/option_parser.h"
#include "shell/xscreensaver_setup.h"
#include "state/program_state.h"
#include "state/random.h"
#include "state/settings.h"
#include "video/display_mode.h"
#include "video/screen_buffer.h"
#include "video/text_screen.h"

namespace chroma {

namespace {

// The line the program says goodbye with, before the quotation.
constexpr const char* kBanner = "Chromaspindle v5";

// Exit status of a run that ended on a faulty settings argument.
constexpr int kExitArgumentError = 2;

// Closes the back end; a recording that could not be finished makes the run fail.
int ClosePlatform(int status) {
  const bool ok = ThePlatform().Close();
  ReleasePlatform();
  return ok ? status : 1;
}

// The run: seeds the random source, reads the settings, builds the tables and the first
// palette, shows patterns and the screens asked for until Space, then says goodbye.
// Returns the exit status.
int RunDriver(const Options& options) {
  const bool output_to_terminal = ::isatty(STDOUT_FILENO) == 1;
  ClearTextScreen();
  Randomize(options.seed ? *options.seed : ThePlatform().ClockSeed());
  Settings.Pattern = static_cast<std::uint8_t>(RandomBelow(kPatternCount));
  SetDefaultSettings();
  ParseCommandLine();
  if (Settings.ArgumentError != "No") return ClosePlatform(kExitArgumentError);

  BuildTrigTables();
  SetFlashLimit(options.calm);
  SetGraphicsMode();
  PatternEnabled.fill(1);
  BuildFoldTable();
  FillPalette(0, 0, 0);
  if (Settings.Palette == "Tricolor") SetupTricolorPalette();
  if (Settings.Palette == "Bars") SetupBarsPalette();

  LastKey = '\0';
  do {
    if (LastKey == 'O' || LastKey == 'o') SettingsScreen();
    if (LastKey == 'P' || LastKey == 'p') PatternScreen();
    if (WorkScreen != nullptr) {
      FreeWorkScreen();
      FreeSourceScreen();
    }
    if (QuitRequested()) break;
    if (Settings.Palette == "Simple") SetupSimplePalette();
    ShowPattern();
  } while (LastKey != ' ' && !QuitRequested());

  FreeWorkScreen();
  FreeSourceScreen();
  SetTextMode();
  // A screen saver's output goes to the log of whatever started it: the goodbye is for a
  // terminal only.
  const bool screensaver = options.saver || options.root || options.window_id.has_value();
  if (output_to_terminal || !screensaver) {
    ThePlatform().WriteLine(OutputStream::Out, kBanner);
    ThePlatform().WriteLine(OutputStream::Out, "");
    if (Settings.Quotes == "On") FarewellQuote();
  }
  const int status = ClosePlatform(0);
  // A banner that did not reach its file or pipe fails the run. A terminal that refuses it
  // has gone away (hung up, which ended the run): there is nobody left to tell.
  if (const int error = ConsoleLines::WriteError(); error != 0 && !output_to_terminal) {
    std::fprintf(stderr, "chromaspindle: cannot write the banner: %s\n", std::strerror(error));
    return 1;
  }
  return status;
}

// Descriptors 0, 1 and 2 are open from here on (to /dev/null where they were closed), so no
// file the program opens can take the place of a standard stream and receive its text.
void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as the ones below it are open.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd) {
      constexpr char kMessage[] = "chromaspindle: cannot open /dev/null for a closed standard stream\n";
      [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
      _exit(1);
    }
  }
}

}  // namespace

int RunProgram(int argc, char** argv) {
  OpenStandardDescriptors();
  Options options;
  std::vector<std::string> settings_arguments;
  switch (ParseOptions(argc, argv, options, settings_arguments)) {
    case OptionsOutcome::ExitSuccess: return 0;
    case OptionsOutcome::ExitUsage: return 2;
    case OptionsOutcome::SetUpScreensaver: return SetUpXscreensaver(std::getenv("HOME"));
    case OptionsOutcome::Run: break;
  }

  // From here on a quit signal leads out through the normal exit, also while the display
  // is being opened.
  InstallQuitHandlers();
  std::string error;
  int recording_status = 1;
  std::unique_ptr<Recorder> recorder = Recorder::Open(options, error, &recording_status);
  if (!error.empty()) {
    std::fprintf(stderr, "chromaspindle: %s\n", error.c_str());
    return recording_status;
  }
  std::unique_ptr<Platform> platform = CreatePlatform(options, std::move(recorder), error);
  if (!platform) {
    std::fprintf(stderr, "chromaspindle: %s\n", error.c_str());
    return 1;
  }
  InstallPlatform(std::move(platform));
  SetCommandLineArguments(std::move(settings_arguments));
  return RunDriver(options);
}

}  // namespace chroma
