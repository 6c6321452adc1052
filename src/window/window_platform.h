// The window back end (--display=window): the picture in a desktop window or full screen
// through SDL2, the text screens drawn with the 8x16 font, keys from the window.
#pragma once

#include <memory>
#include <string>

#include "platform/options.h"
#include "platform/platform.h"
#include "record/recorder.h"

namespace chroma {

// Whether a desktop session is there to open a window in ($DISPLAY or $WAYLAND_DISPLAY).
bool DesktopSessionPresent();

// Opens the window. On failure returns null with `error` set, and `recorder` is left to the
// caller; on success the back end has taken it.
std::unique_ptr<Platform> CreateWindowPlatform(const Options& options, std::unique_ptr<Recorder>& recorder,
                                               std::string& error);

}  // namespace chroma
