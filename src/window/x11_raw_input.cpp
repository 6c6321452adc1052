/*
 * Watches an X display for key presses, button presses and pointer movement over a connection that
 * Open makes and the destructor closes. Open selects raw events on the root window and notes where
 * the pointer is. Read then drains the queue and turns motion into a distance from the place last
 * noted, which it moves on.
 */
#include "window/x11_raw_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace chroma {

namespace {

Display* Connection(void* display) { return static_cast<Display*>(display); }

}  // namespace

X11RawInput::~X11RawInput() {
  if (display_ != nullptr) XCloseDisplay(Connection(display_));
}

bool X11RawInput::Open(std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "--saver cannot open the X display to watch for input";
    return false;
  }
  // Kept before the checks below, so that the destructor closes the connection when one of them
  // fails.
  display_ = display;
  int first_event = 0;
  int first_error = 0;
  int major = 2;
  int minor = 0;
  if (XQueryExtension(display, "XInputExtension", &opcode_, &first_event, &first_error) == 0 ||
      XIQueryVersion(display, &major, &minor) != Success) {
    error = "--saver needs the X server's XInput2 extension to see input";
    return false;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask{};
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof bits;
  mask.mask = bits;
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawMotion);
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  if (!PointerAt(x_, y_)) x_ = y_ = 0;
  // Sends the selection and waits until the server has handled it; False leaves events already
  // queued for Read.
  XSync(display, False);
  return true;
}

bool X11RawInput::PointerAt(int& x, int& y) const {
  Display* display = Connection(display_);
  Window root = 0;
  Window child = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned int buttons = 0;
  return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &window_x, &window_y, &buttons) !=
         0;
}

X11RawInput::Seen X11RawInput::Read() {
  Seen seen;
  if (display_ == nullptr) return seen;
  Display* display = Connection(display_);
  bool moved = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    XGenericEventCookie& cookie = event.xcookie;
    if (cookie.type != GenericEvent || cookie.extension != opcode_) continue;
    // Raw events carry the device's own units; where the pointer went is asked below.
    if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawButtonPress) seen.pressed = true;
    if (cookie.evtype == XI_RawMotion) moved = true;
  }
  int x = 0;
  int y = 0;
  // One query serves the whole batch: from (100, 50) to (103, 48) gives dx 3 and dy -2, however
  // many motions came. When the query fails, the old place stays and the next one that succeeds
  // measures from there.
  if (moved && PointerAt(x, y)) {
    seen.dx = x - x_;
    seen.dy = y - y_;
    x_ = x;
    y_ = y;
  }
  return seen;
}

}  // namespace chroma
