// Takes the options out of the command line, by the option table (option_table.h). Each is
// "--name", "--name=value" or "--name value" (the next word, whatever it looks like), with
// one dash as good as two; "-h" is --help and "--" ends the options. The other words are
// the settings words.
#pragma once

#include <string>
#include <vector>

#include "platform/options.h"

namespace chroma {

// SetUpScreensaver: --xscreensaver-setup, which the caller does instead of a run.
enum class OptionsOutcome { Run, ExitSuccess, ExitUsage, SetUpScreensaver };

struct OptionsReading {
  OptionsOutcome outcome = OptionsOutcome::Run;
  // ExitSuccess: the help or the version, for standard output. ExitUsage: what was wrong,
  // e.g. "unknown option '--sacle'; did you mean '--scale'?".
  std::string text;
};

// Reads the options among `words` (the arguments after the program's name) into `options`
// and the other words into `settings_arguments`. `screensaver_window` is the value of
// $XSCREENSAVER_WINDOW, null when it is not set.
OptionsReading ReadOptions(const std::vector<std::string>& words, const char* screensaver_window,
                           Options& options, std::vector<std::string>& settings_arguments);

// ReadOptions on argv[1..] and the environment; prints the help, the version or the
// message with the usage line, and tells the caller how to go on.
OptionsOutcome ParseOptions(int argc, char** argv, Options& options,
                            std::vector<std::string>& settings_arguments);

}  // namespace chroma
