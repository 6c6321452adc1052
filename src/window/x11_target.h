// The X window the picture goes into when the program does not open its own (a
// screensaver's): found and checked through Xlib, watched for size changes, and the
// program's own X error handlers, which end the run when that window or the X server goes
// away instead of leaving it to Xlib (whose default ends the process from inside a call)
// or to SDL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace chroma {

// The window --window-id names, or without one that of --root: the screensaver's virtual
// root when there is one (the window in $XSCREENSAVER_WINDOW or the one marked
// __SWM_VROOT), else the root window. 0 with `error` set when it cannot be had. Asks the X
// server on a connection of its own.
unsigned long FindTargetWindow(const std::optional<std::uint32_t>& window_id, std::string& error);

// On `display` (SDL's connection, a Display*): size changes and exposures of `window` come
// in as SDL's window events. Adds to what this connection already receives; nothing else of
// the window changes.
void WatchTargetWindow(void* display, unsigned long window);

// Replaces the handlers installed (SDL's, Xlib's, whose default ends the process from
// inside the call, even while SDL closes its connection at exit). A lost connection calls
// `on_lost_server`, which must not return. With `given_window`, a protocol error means the
// given window is gone (destroyed under the picture): the run is asked to quit; otherwise
// protocol errors are ignored.
void InstallXErrorHandlers(bool given_window, void (*on_lost_server)());

// Whether the given window was lost since the handlers were installed.
bool TargetWindowLost();

}  // namespace chroma
