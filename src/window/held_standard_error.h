// Standard error held back while the window is being opened. SDL and the display libraries
// it tries write their own lines there as they start (Wayland's "XDG_RUNTIME_DIR is invalid
// or not set" for each try without a Wayland session, say), before the program could say
// what went wrong, and mostly about displays it was never going to use. While held,
// whatever the process writes on standard error (SDL's log, the libraries' lines, a forked
// probe's) goes into a memory file instead; the window's opening then drops it, or puts it
// after its own message when it cannot go on.
#pragma once

#include <string>

namespace chroma {

class HeldStandardError {
 public:
  // Starts holding; when no memory file can be had, nothing is held and lines go through.
  HeldStandardError();
  HeldStandardError(const HeldStandardError&) = delete;
  HeldStandardError& operator=(const HeldStandardError&) = delete;
  // Gives standard error back, dropping what was held.
  ~HeldStandardError() { Release(); }

  // Gives standard error back: what was written on it meanwhile (at most 64 KiB of it).
  std::string Release();

  // Gives standard error back at once, from wherever it is held (a lost X connection ends
  // the process during the opening and must be able to say so).
  static void ReleaseAny();

 private:
  int saved_ = -1;  // the real standard error
  int held_ = -1;   // the memory file standing in for it
};

}  // namespace chroma
