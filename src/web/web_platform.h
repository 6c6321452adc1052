// The web page back end, a live back end like the window's: the picture drawn into the
// page's canvas from WebAssembly memory, paced by the browser's animation frames, keys from
// the page, and the console lines shown in the page once the run is over. The program's
// waits and key reads give the browser its turn (emscripten's asynchronous support), so the
// page never freezes.
#pragma once

#include <memory>
#include <string>

#include "platform/options.h"
#include "platform/platform.h"
#include "record/recorder.h"

namespace chroma {

std::unique_ptr<Platform> CreateWebPlatform(const Options& options, std::unique_ptr<Recorder> recorder,
                                            std::string& error);

}  // namespace chroma
