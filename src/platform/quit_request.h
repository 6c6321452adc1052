// Quit requests: closing the window, SIGINT, SIGTERM, SIGHUP, the --frames limit, a failed
// recording. From the first request on every wait returns at once, and the show, the text
// screens, the texture rendering and the driver's loop end at their next test of
// QuitRequested, so the program leaves through its normal exit (banner, quotation). A quit
// request is not a key. A second SIGINT ends the program at once.
#pragma once

namespace chroma {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP.
void InstallQuitHandlers();
void RequestQuit();
bool QuitRequested();
// Runs on the second SIGINT before the process ends (async-signal-safe code only), so a
// back end can restore the terminal. Null for none.
void SetEmergencyRestore(void (*restore)());

}  // namespace chroma
