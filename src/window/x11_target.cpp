#include "window/x11_target.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "platform/quit_request.h"

namespace chroma {

namespace {

bool gGivenWindow = false;
bool gWindowLost = false;
void (*gOnLostServer)() = nullptr;
int gProbeErrors = 0;  // errors while FindTargetWindow asks about a window

int CountProbeError(Display*, XErrorEvent*) {
  ++gProbeErrors;
  return 0;
}

int OnXError(Display*, XErrorEvent*) {
  // Errors of the program's own window (a request on a window the server has just
  // destroyed, flushed when the connection closes) change nothing that matters.
  if (gGivenWindow) {
    gWindowLost = true;
    RequestQuit();
  }
  return 0;
}

int OnXIOError(Display*) {
  if (gOnLostServer != nullptr) gOnLostServer();
  std::_Exit(1);  // not reached: the callback does not return
}

// Whether `window` exists on `display`; asks with errors counted, not reported.
bool WindowExists(Display* display, Window window) {
  gProbeErrors = 0;
  XErrorHandler previous = XSetErrorHandler(CountProbeError);
  XWindowAttributes attributes{};
  const Status status = XGetWindowAttributes(display, window, &attributes);
  XSync(display, False);
  XSetErrorHandler(previous);
  return status != 0 && gProbeErrors == 0;
}

// A screensaver covers the screen with a window of its own and marks it as the virtual
// root (__SWM_VROOT on a child of the root window).
Window MarkedVirtualRoot(Display* display, Window root) {
  const Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
  Window found = 0;
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root_return, &parent, &children, &count) == 0) return 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    gProbeErrors = 0;
    XErrorHandler previous = XSetErrorHandler(CountProbeError);
    const int got = XGetWindowProperty(display, children[i], vroot, 0, 1, False, XA_WINDOW, &type, &format,
                                       &items, &after, &data);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (got == Success && gProbeErrors == 0 && type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
      found = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) XFree(data);
  }
  if (children != nullptr) XFree(children);
  return found;
}

Window VirtualRoot(Display* display) {
  const Window root = DefaultRootWindow(display);
  if (const char* named = std::getenv("XSCREENSAVER_WINDOW"); named != nullptr && *named != '\0') {
    char* end = nullptr;
    const unsigned long id = std::strtoul(named, &end, 0);
    if (end != named && *end == '\0' && id != 0 && WindowExists(display, id)) return id;
  }
  if (const Window marked = MarkedVirtualRoot(display, root); marked != 0 && WindowExists(display, marked)) {
    return marked;
  }
  return root;
}

}  // namespace

unsigned long FindTargetWindow(const std::optional<std::uint32_t>& window_id, std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "cannot open the X display for --root or --window-id (is DISPLAY set?)";
    return 0;
  }
  Window window = 0;
  if (window_id) {
    window = *window_id;
    if (!WindowExists(display, window)) {
      char text[80];
      std::snprintf(text, sizeof text, "there is no X window 0x%lx", window);
      error = text;
      window = 0;
    }
  } else {
    window = VirtualRoot(display);
  }
  XCloseDisplay(display);
  return window;
}

void WatchTargetWindow(void* display, unsigned long window) {
  auto* x = static_cast<Display*>(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, window, &attributes) == 0) return;
  XSelectInput(x, window, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  XFlush(x);
}

void InstallXErrorHandlers(bool given_window, void (*on_lost_server)()) {
  gWindowLost = false;
  gGivenWindow = given_window;
  gOnLostServer = on_lost_server;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
}

bool TargetWindowLost() { return gWindowLost; }

}  // namespace chroma
