// The terminal back end (--display=terminal): the picture in coloured half blocks, the text
// screens as real text, keys from raw terminal input.
#pragma once

#include <memory>
#include <string>

#include "platform/options.h"
#include "platform/platform.h"
#include "record/recorder.h"

namespace chroma {

// Null with `error` set when standard input or output is not a terminal or cannot be set up.
std::unique_ptr<Platform> CreateTerminalPlatform(const Options& options, std::unique_ptr<Recorder> recorder,
                                                 std::string& error);

}  // namespace chroma
