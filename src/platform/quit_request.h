// Quit requests: closing the window, SIGINT, SIGTERM, SIGHUP, or the --frames limit.
// From the first request on, every key test and read gives Space and every wait returns at
// once, so the program leaves through its normal exit. A second SIGINT ends it at once.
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
