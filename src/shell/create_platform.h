// Chooses and builds the back end named by --display.
#pragma once

#include <memory>
#include <string>

#include "platform/options.h"
#include "platform/platform.h"
#include "record/recorder.h"

namespace chroma {

// Null with `error` set when the display cannot be had (exit status 1).
std::unique_ptr<Platform> CreatePlatform(const Options& options, std::unique_ptr<Recorder> recorder,
                                         std::string& error);

}  // namespace chroma
