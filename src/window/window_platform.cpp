#include "window/window_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "backend/live_platform.h"
#include "platform/quit_request.h"
#include "render/program_icon.h"
#include "video/frame_rate_overlay.h"
#include "video/letterbox.h"
#include "video/text_picture.h"
#include "video/text_screen.h"
#include "window/held_standard_error.h"
#include "window/window_keys.h"
#include "window/sdl_handles.h"
#include "window/window_picture.h"
#include "window/x11_raw_input.h"
#include "window/x11_target.h"

namespace chroma {

namespace {

using Clock = PaceClock;

constexpr int kDefaultRefreshRate = 60;  // when the display does not tell its own
// Longest stretch spent waiting for window events in one go, so a quit signal (which does
// not wake SDL's wait) is noticed soon.
constexpr auto kLongestEventWait = std::chrono::milliseconds(10);
// A present that returns sooner than this did not wait for the vertical blank.
constexpr auto kPresentBlocked = std::chrono::microseconds(1000);
constexpr int kWindowIconSize = 64;

// The window shows the program's icon, the picture the desktop files install.
void SetProgramIcon(SDL_Window* window) {
  std::vector<std::uint8_t> rgba = DrawProgramIcon(kWindowIconSize);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kWindowIconSize, kWindowIconSize, 32,
                                                         kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// Whether the renderer is OpenGL on a software rasterizer (Mesa's llvmpipe, softpipe or
// swrast). Not asked when the user chose the render driver through SDL_RENDER_DRIVER.
bool SoftwareRasterizer(SDL_Renderer* renderer) {
  if (const char* chosen = std::getenv("SDL_RENDER_DRIVER"); chosen != nullptr && *chosen != '\0') return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  const std::string name = info.name;
  if (name.rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const unsigned char* text = get_string(kGlRenderer);
  if (text == nullptr) return false;
  const std::string gl_renderer = reinterpret_cast<const char*>(text);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (gl_renderer.find(soft) != std::string::npos) return true;
  }
  return false;
}

// Whether SDL's accelerated renderer would be OpenGL on a software rasterizer. Asked in a
// child process, so that the GL libraries (some 70 MB) never enter this one when the answer
// is the software renderer.
constexpr auto kProbeTime = std::chrono::seconds(5);

bool AcceleratedRendererIsSoftwareRasterizer() {
  if (const char* chosen = std::getenv("SDL_RENDER_DRIVER"); chosen != nullptr && *chosen != '\0') return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(2);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    _exit(renderer != nullptr && SoftwareRasterizer(renderer) ? 1 : 0);  // the kernel cleans up
  }
  // A child of a process with threads (the recorder's) can hang for good in a lock another
  // thread held at the fork; one that does not answer in time is ended, and the software
  // renderer, which draws anywhere, is taken.
  const auto deadline = std::chrono::steady_clock::now() + kProbeTime;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 1;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

double Median(std::vector<double>& values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

class WindowPlatform final : public LivePlatform<WindowPlatform> {
 public:
  explicit WindowPlatform(const Options& options);
  ~WindowPlatform() override { Shutdown(); }

  // Opens the window (or takes the given one) and the recorder; false with `error` set
  // (and the recorder left where it is) when there is no window to be had.
  bool Open(std::unique_ptr<Recorder>& recorder, std::string& error);

  // The X server went away: the recording is finished and the process ends with status 1.
  [[noreturn]] void LostServer();

 private:
  friend class LivePlatform<WindowPlatform>;

  // How frame copies are paced: the display's vertical blank, a --fps cap, or not at all.
  enum class Pace { Vsync, Capped, Uncapped };

  const bool square_pixels_;
  const int scale_;
  const int fps_;
  bool fullscreen_;
  const Pace pace_;
  // --root, --window-id or $XSCREENSAVER_WINDOW: the picture goes into a window of another
  // program, which is never mapped, moved or resized, and no key is read from it.
  const bool given_window_;
  const std::optional<std::uint32_t> window_id_;  // none with --root
  // --saver: input anywhere on the display, when the window is another program's.
  X11RawInput raw_input_;
  std::optional<SDL_Point> pointer_;  // --saver: where the pointer was last seen in the window
  const bool show_fps_;  // --show-fps: the frame rate over the picture's lower-left corner

  // Destroyed in this order by Shutdown: the picture's texture, the renderer, the window, SDL.
  SdlVideo sdl_;
  WindowHandle window_;
  RendererHandle renderer_;
  WindowPicture picture_;
  FrameRateCounter frame_rate_;
  bool vsync_ = false;
  bool software_only_ = false;  // the accelerated renderer would draw on the processor
  std::string renderer_name_;
  Clock::duration refresh_interval_{};

  ColorLookup lookup_{};
  std::array<Rgb, 256> lookup_colors_{};  // the colours `lookup_` was built from
  bool lookup_valid_ = false;
  std::vector<std::uint8_t> text_indexes_;
  bool window_dirty_ = true;  // exposed, resized or toggled: present again

  // --stats
  std::uint64_t presents_ = 0;
  std::vector<double> show_us_;

  // The display's side of the live back end.
  bool Redraw() const { return window_dirty_; }
  std::optional<Clock::time_point> Present(const Frame& frame);
  void ReadInput(Clock::time_point until);
  void CloseDisplay();
  void PrintStats(double seconds);

  // The parts of Open. Those that can fail return false with `error` set, and Open then
  // shuts down whatever was started.
  void SetHints();
  // `reachable`: a display was found (a failure is then not merely the lack of one).
  bool StartVideo(std::string& error, bool& reachable);
  void PaceByTheDisplay();
  bool OpenOwnWindow(std::string& error);
  bool OpenGivenWindow(std::string& error);
  bool CreateRenderer(std::string& error);
  // Whether a present waits for the display's vertical blank: a few presents of the empty
  // window one after another, each taking about a refresh.
  bool PresentsWaitForTheBlank();
  void HandleEvent(const SDL_Event& event);
  // --saver: the input events, which tell only that input came.
  void HandleSaverEvent(const SDL_Event& event);
  void ToggleFullscreen();
  void Shutdown();
};

WindowPlatform* gOpenWindow = nullptr;  // for the X connection's loss, which comes as a callback

void OnLostServer() {
  if (gOpenWindow != nullptr) gOpenWindow->LostServer();
}

WindowPlatform::WindowPlatform(const Options& options)
    : LivePlatform(options, nullptr),
      square_pixels_(options.square_pixels),
      scale_(options.scale),
      fps_(options.fps.value_or(0)),
      fullscreen_(options.fullscreen),
      pace_(!options.fps ? Pace::Vsync : (*options.fps > 0 ? Pace::Capped : Pace::Uncapped)),
      given_window_(options.root || options.window_id.has_value()),
      window_id_(options.window_id),
      show_fps_(options.show_fps) {}

void WindowPlatform::LostServer() {
  HeldStandardError::ReleaseAny();  // the connection may go while the window opens
  std::fputs("chromaspindle: lost the connection to the X server\n", stderr);
  Tap().Finish();
  std::fflush(nullptr);
  _exit(1);
}

void WindowPlatform::Shutdown() {
  if (gOpenWindow == this) gOpenWindow = nullptr;
  // Each owner lets go of its handle before destroying it (see sdl_handles.h).
  picture_.Release();
  renderer_.reset();
  window_.reset();
  sdl_.Quit();
}

// What SDL and the display libraries write while the window opens is held back: dropped
// once it is open, and when it cannot be, put after the program's own message, unless no
// display could be reached at all, when it only tells of the displays tried in vain.
bool WindowPlatform::Open(std::unique_ptr<Recorder>& recorder, std::string& error) {
  HeldStandardError held;
  SetHints();
  bool reachable = false;
  bool opened = StartVideo(error, reachable);
  if (opened) {
    PaceByTheDisplay();
    opened = given_window_ ? OpenGivenWindow(error) : OpenOwnWindow(error);
  }
  if (!opened) {
    Shutdown();
    std::string said = held.Release();
    while (!said.empty() && said.back() == '\n') said.pop_back();
    if (reachable && !said.empty()) error += "\n" + said;
    return false;
  }
  held.Release();  // the window is open: what they said is dropped
  Tap().TakeRecorder(std::move(recorder));
  Opened();
  return true;
}

void WindowPlatform::SetHints() {
  // The program's own handlers see SIGINT, SIGTERM and SIGHUP; closing the window is an
  // event of its own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (given_window_) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Nothing of the given window changes: no drop target is announced on it.
    for (Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) SDL_EventState(type, SDL_DISABLE);
  }
  // The software renderer draws into the window's own surface (shared memory on X11), not
  // through OpenGL once more, also when SDL_RENDER_DRIVER chose it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// Starts SDL's video on a display that can be seen. Without a display to reach, SDL falls
// back to drivers that draw where nobody sees it. An X server that had no other client may
// still be resetting after the probe's visit: a few more tries then.
bool WindowPlatform::StartVideo(std::string& error, bool& reachable) {
  software_only_ = !given_window_ && AcceleratedRendererIsSoftwareRasterizer();
  std::string driver_name;
  bool invisible = true;
  for (int attempt = 0;; ++attempt) {
    gOpenWindow = this;
    // Installed before SDL starts too: SDL puts back what it found when it closes the
    // connection, which then flushes the errors of a window already gone.
    InstallXErrorHandlers(given_window_, OnLostServer);
    if (!sdl_.Start()) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      reachable = true;  // SDL itself failed: what it said may tell why
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    driver_name = driver != nullptr ? driver : "";
    invisible = driver_name.empty() || driver_name == "offscreen" || driver_name == "dummy";
    if (!invisible || attempt == 4) break;
    Shutdown();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (invisible) {
    error = "cannot open a window: no display can be reached (SDL offers only its '" +
            (driver_name.empty() ? std::string("none") : driver_name) + "' video driver); check DISPLAY";
    return false;
  }
  reachable = true;
  return true;
}

// Frames come at the display's refresh rate; with vsync the frame waits for its turn and
// the present then waits for the blank.
void WindowPlatform::PaceByTheDisplay() {
  int refresh_rate = 0;
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0) refresh_rate = mode.refresh_rate;
  refresh_interval_ = PerSecond(refresh_rate > 0 ? refresh_rate : kDefaultRefreshRate);
  SetPace(pace_ != Pace::Uncapped, pace_ == Pace::Capped ? PerSecond(fps_) : refresh_interval_);
}

// The program's own window, --scale times 320x240 (or 320x200), by default the largest that
// fits the desktop.
bool WindowPlatform::OpenOwnWindow(std::string& error) {
  const int logical_width = 320;
  const int logical_height = square_pixels_ ? 200 : 240;
  int scale = scale_;
  SDL_Rect usable{0, 0, 0, 0};
  if (scale <= 0) {
    scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      scale = std::max(1, std::min(usable.w / logical_width, usable.h / logical_height));
    }
  }
  // Mapped only once it can be drawn in: no empty window meanwhile, and nobody who looks at
  // it (a screenshot grabbing the X server) waits on a renderer still being set up.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow("Chromaspindle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 logical_width * scale, logical_height * scale, flags));
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), logical_width, logical_height);
  SetProgramIcon(window_.get());

  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") InstallXErrorHandlers(false, OnLostServer);
  if (!CreateRenderer(error)) return false;
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  SDL_ShowWindow(window_.get());
  // A renderer may claim vsync where the display has no vertical blank to wait for (a virtual
  // X server): then the clock paces the show.
  if (vsync_) vsync_ = PresentsWaitForTheBlank();
  SDL_StartTextInput();
  return true;
}

// The renderer for the window in `window_`, and the picture's texture at its first size.
bool WindowPlatform::CreateRenderer(std::string& error) {
  // The given window is drawn in by the processor: SDL's software renderer into the
  // window's own surface.
  const Uint32 vsync = pace_ == Pace::Vsync && !given_window_ ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (!given_window_ && !software_only_) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | vsync));
  }
  // OpenGL drawn on the processor (a virtual X server, no GPU driver) costs far more than
  // SDL's own software renderer does for the same picture.
  if (renderer_ != nullptr && SoftwareRasterizer(renderer_.get())) renderer_.reset();
  if (renderer_ == nullptr) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | vsync));
  if (renderer_ == nullptr) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (renderer_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    renderer_name_ = info.name != nullptr ? info.name : "";
  }

  // The texture takes the window's own pixel format where the colour lookup can fill it
  // (32 bits, red in bits 16..23), so drawing it needs no conversion.
  const Uint32 native = SDL_GetWindowPixelFormat(window_.get());
  picture_.Use(renderer_.get(), native == SDL_PIXELFORMAT_RGB888 || native == SDL_PIXELFORMAT_ARGB8888
                                    ? native
                                    : Uint32{SDL_PIXELFORMAT_ARGB8888});
  const PictureRect place = picture_.Place(AspectOf(square_pixels_));
  if (!picture_.Fit(std::max(place.width, 1), std::max(place.height, 1))) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  return true;
}

// Takes the window of another program: found and checked first (SDL would end the process
// on an X error), then watched for its size, with the program's own X error handlers.
bool WindowPlatform::OpenGivenWindow(std::string& error) {
  if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") {
    error = "--root and --window-id need an X display";
    return false;
  }
  const unsigned long target = FindTargetWindow(window_id_, error);
  if (target == 0) return false;
  // SDL takes the X window's id in the place of a pointer.
  const auto* handle = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(target));  // NOLINT(performance-no-int-to-ptr)
  window_.reset(SDL_CreateWindowFrom(handle));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window_ == nullptr || SDL_GetWindowWMInfo(window_.get(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    error = std::string("cannot draw into the X window: ") + SDL_GetError();
    return false;
  }
  InstallXErrorHandlers(true, OnLostServer);
  WatchTargetWindow(info.info.x11.display, info.info.x11.window);
  if (Saver() && !raw_input_.Open(error)) return false;
  return CreateRenderer(error);
}

bool WindowPlatform::PresentsWaitForTheBlank() {
  std::vector<double> took;
  for (int i = 0; i < 5; ++i) {
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    const Clock::time_point before = Clock::now();
    SDL_RenderPresent(renderer_.get());
    took.push_back(std::chrono::duration<double>(Clock::now() - before).count());
  }
  const double refresh = std::chrono::duration<double>(refresh_interval_).count();
  const double median = Median(took);
  return median >= 0.75 * refresh && median <= 1.25 * refresh;
}

std::optional<Clock::time_point> WindowPlatform::Present(const Frame& frame) {
  const Clock::time_point work_start = Clock::now();
  window_dirty_ = false;
  const IndexedPicture shown = FramePicture(frame, text_indexes_);
  if (!lookup_valid_ || frame.colors != lookup_colors_) {
    lookup_colors_ = frame.colors;
    lookup_valid_ = true;
    BuildColorLookup(frame.colors, lookup_);
  }
  // Letterboxed in black at 4:3 (or with square pixels), in the window's real pixels.
  if (show_fps_) frame_rate_.Count(std::chrono::duration<double>(work_start.time_since_epoch()).count());
  picture_.Draw(shown.indexes, shown.width, shown.height, lookup_, AspectOf(square_pixels_),
                show_fps_ ? std::string_view(frame_rate_.Text()) : std::string_view{});
  if (Stats() && frame.mode == DisplayMode::Graphics) {
    show_us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - work_start).count());
  }
  const Clock::time_point before_present = Clock::now();
  SDL_RenderPresent(renderer_.get());
  ++presents_;
  const Clock::time_point after = Clock::now();
  if (vsync_ && pace_ == Pace::Vsync && after - before_present >= kPresentBlocked) {
    // The present waited for the vertical blank: the next may come a little before the next
    // blank and will wait for it, rather than miss it.
    return after + (refresh_interval_ - refresh_interval_ / 4);
  }
  return std::nullopt;
}

void WindowPlatform::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  window_dirty_ = true;
}

void WindowPlatform::HandleSaverEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
      InputHappened();
      break;
    case SDL_MOUSEMOTION: {
      const SDL_Point at{event.motion.x, event.motion.y};
      if (pointer_) PointerMoved(at.x - pointer_->x, at.y - pointer_->y);
      pointer_ = at;
      break;
    }
    default:
      break;
  }
}

void WindowPlatform::HandleEvent(const SDL_Event& event) {
  if (Saver() && !given_window_) {
    HandleSaverEvent(event);
    if (event.type == SDL_KEYDOWN || event.type == SDL_TEXTINPUT) return;
  }
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        window_dirty_ = true;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      window_dirty_ = true;
      lookup_valid_ = false;
      break;
    case SDL_KEYDOWN: {
      if (given_window_) break;  // the screensaver owns the keyboard
      const SDL_Keycode key = event.key.keysym.sym;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
        if (event.key.repeat == 0) ToggleFullscreen();
        break;
      }
      AppendKeyDown(key, Keys().Incoming());
      break;
    }
    case SDL_TEXTINPUT:
      if (given_window_) break;
      AppendTextInput(event.text.text, Keys().Incoming());
      break;
    default:
      break;
  }
}

void WindowPlatform::ReadInput(Clock::time_point until) {
  SDL_Event event;
  const Clock::time_point now = Clock::now();
  const Clock::duration left = std::min<Clock::duration>(until - now, kLongestEventWait);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
  bool got = false;
  if (ms >= 1) {
    got = SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0;
  } else {
    got = SDL_PollEvent(&event) != 0;
    if (!got && left > Clock::duration::zero()) std::this_thread::sleep_for(left);
  }
  while (got) {
    HandleEvent(event);
    got = SDL_PollEvent(&event) != 0;
  }
  if (Saver() && given_window_) {
    const X11RawInput::Seen seen = raw_input_.Read();
    if (seen.pressed) InputHappened();
    if (seen.dx != 0 || seen.dy != 0) PointerMoved(seen.dx, seen.dy);
  }
}

void WindowPlatform::CloseDisplay() {
  SDL_StopTextInput();
  Shutdown();
}

void WindowPlatform::PrintStats(double seconds) {
  const std::uint64_t frames = Tap().Frames();
  std::fprintf(stderr,
               "chromaspindle: frames shown: %llu in %.1f s (%.1f a second), presents: %llu, renderer: %s, vsync: %s, "
               "compose median: %.1f us, expand, upload and copy median: %.1f us\n",
               static_cast<unsigned long long>(frames), seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0,
               static_cast<unsigned long long>(presents_), renderer_name_.c_str(), vsync_ ? "yes" : "no",
               Median(ComposeTimes()), Median(show_us_));
}

}  // namespace

bool DesktopSessionPresent() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::unique_ptr<Platform> CreateWindowPlatform(const Options& options, std::unique_ptr<Recorder>& recorder,
                                               std::string& error) {
  auto platform = std::make_unique<WindowPlatform>(options);
  if (!platform->Open(recorder, error)) return nullptr;
  return platform;
}

}  // namespace chroma
