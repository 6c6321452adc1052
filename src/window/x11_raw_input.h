// Input anywhere on an X display, for --saver in a window of another program (--root,
// --window-id): XInput2's raw events, selected on the root window on a connection of its
// own. They come whichever window has the focus and whoever holds a grab, and the program
// takes no grab and asks the given window for nothing.
#pragma once

#include <string>

namespace chroma {

class X11RawInput {
 public:
  // What came since the last Read.
  struct Seen {
    bool pressed = false;  // a key or a mouse button
    long dx = 0;           // how far the pointer moved, in pixels
    long dy = 0;
  };

  X11RawInput() = default;
  ~X11RawInput();
  X11RawInput(const X11RawInput&) = delete;
  X11RawInput& operator=(const X11RawInput&) = delete;

  // Connects to the X display and selects the raw events; false with `error` set when the
  // server has no XInput2.
  bool Open(std::string& error);
  // Reads what is there without waiting.
  Seen Read();

 private:
  void* display_ = nullptr;  // Display*
  int opcode_ = 0;           // XInput's major opcode
  int x_ = 0;                // where the pointer was at the last look
  int y_ = 0;

  // The pointer's place on the root window; false when it is on another screen.
  bool PointerAt(int& x, int& y) const;
};

}  // namespace chroma
