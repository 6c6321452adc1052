/*
 * Builds the back end that fits the display choice and passes the recorder on to it. For the
 * automatic choice it tries a window first, when one is built in and a desktop session exists,
 * then a terminal, and otherwise returns null with an error text. A web build skips the choice
 * altogether.
 */
#include "shell/create_platform.h"

#include <unistd.h>

#include "headless/headless_platform.h"
#include "terminal/terminal_platform.h"
#ifdef CHROMA_HAVE_WINDOW
#include "window/window_platform.h"
#endif
#ifdef CHROMA_WEB
#include "web/web_platform.h"
#endif

namespace chroma {

namespace {
constexpr const char* kNoDisplay =
    "no display: no desktop session and no terminal; use --display=none --record=DIR/";
}

std::unique_ptr<Platform> CreatePlatform(const Options& options, std::unique_ptr<Recorder> recorder,
                                         std::string& error) {
#ifdef CHROMA_WEB
  // In the browser the page is the display, whatever --display says.
  return CreateWebPlatform(options, std::move(recorder), error);
#endif
  switch (options.display) {
    case DisplayChoice::None:
      return std::make_unique<HeadlessPlatform>(options, options.keys, std::move(recorder));
    case DisplayChoice::Auto: {
#ifdef CHROMA_HAVE_WINDOW
      // The window when a desktop session is there and lets one be opened.
      if (DesktopSessionPresent()) {
        // Kept apart from `error`: a window that fails here is not the final result, as the
        // terminal may still do.
        std::string window_error;
        // The recorder is not moved, because the terminal below needs it if no window opens.
        if (auto window = CreateWindowPlatform(options, recorder, window_error)) return window;
      }
#endif
      if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) {
        return CreateTerminalPlatform(options, std::move(recorder), error);
      }
      error = kNoDisplay;
      return nullptr;
    }
    case DisplayChoice::Terminal:
      return CreateTerminalPlatform(options, std::move(recorder), error);
    case DisplayChoice::Window:
#ifdef CHROMA_HAVE_WINDOW
      return CreateWindowPlatform(options, recorder, error);
#else
      error = "this program was built without the window; use --display=terminal or --display=none --record=DIR/";
      return nullptr;
#endif
  }
  error = kNoDisplay;
  return nullptr;
}

}  // namespace chroma
