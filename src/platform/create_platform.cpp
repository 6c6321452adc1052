/*
 * Turns the display choice into a platform object, which takes over the recorder and the parsed
 * keys. A null result comes with the reason in `error`.
 */
#include "platform/create_platform.h"

#include "platform/headless_platform.h"
#include "platform/key_script.h"

namespace chroma {

std::unique_ptr<Platform> CreatePlatform(const Options& options, std::unique_ptr<Recorder> recorder,
                                         std::string& error) {
  auto keys = ParseKeyScript(options.keys, error);
  if (!keys) return nullptr;
  switch (options.display) {
    case DisplayChoice::None:
      return std::make_unique<HeadlessPlatform>(options, std::move(*keys), std::move(recorder));
    case DisplayChoice::Auto:
      // Until the window and terminal back ends exist, auto means headless.
      return std::make_unique<HeadlessPlatform>(options, std::move(*keys), std::move(recorder));
    case DisplayChoice::Window:
    case DisplayChoice::Terminal:
      break;
  }
  // The refused displays end up here; the recorder was taken by value, so it is destroyed with
  // this call.
  error = "this display is not available; use --display=none --record=DIR/";
  return nullptr;
}

}  // namespace chroma
