#include "window/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "backend/console_lines.h"
#include "backend/frame_tap.h"
#include "backend/key_queue.h"
#include "backend/pacing.h"
#include "backend/wall_clock.h"
#include "platform/quit_request.h"
#include "video/color_table.h"
#include "video/display_mode.h"
#include "video/text_picture.h"
#include "video/text_screen.h"
#include "window/window_keys.h"
#include "window/window_picture.h"

namespace chroma {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRefreshRate = 60;  // when the display does not tell its own
// Longest stretch spent waiting for window events in one go, so a quit signal (which does
// not wake SDL's wait) is noticed soon.
constexpr auto kLongestEventWait = std::chrono::milliseconds(10);
// A present that returns sooner than this did not wait for the vertical blank.
constexpr auto kPresentBlocked = std::chrono::microseconds(1000);
// Events read this recently need not be read again for a key test.
constexpr auto kPumpGap = std::chrono::milliseconds(1);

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

double Median(std::vector<double>& values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

class WindowPlatform final : public Platform {
 public:
  explicit WindowPlatform(const Options& options);
  ~WindowPlatform() override;

  // Opens the window and takes the recorder; false with `error` set (and the recorder left
  // where it is) when there is no window to be had.
  bool Open(std::unique_ptr<Recorder>& recorder, std::string& error);

  void ModeChanged() override;
  void FrameShown() override;
  void WaitRetrace() override;
  void Refresh() override;
  bool KeyPressed() override;
  char ReadKey() override;
  int CurrentMinute() override;
  std::uint64_t ClockSeed() override;
  void Wait(unsigned ms) override;
  void WriteLine(OutputStream stream, std::string_view line) override;
  bool Close() override;

 private:
  // How frame copies are paced: the display's vertical blank, a --fps cap, or not at all.
  enum class Pace { Vsync, Capped, Uncapped };

  FrameTap tap_;
  const bool square_pixels_;
  const bool stats_;
  const int scale_;
  bool fullscreen_;
  Pace pace_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* graphics_texture_ = nullptr;  // 320x200
  SDL_Texture* text_texture_ = nullptr;      // 640x400
  bool sdl_started_ = false;
  bool vsync_ = false;
  std::string renderer_name_;

  Clock::time_point start_;
  Clock::duration refresh_interval_{};
  Clock::duration show_interval_{};
  Clock::time_point next_show_;

  KeyQueue keys_;
  Clock::time_point last_pump_;

  Frame frame_;
  ColorLookup lookup_{};
  std::vector<std::uint8_t> text_indexes_;
  std::uint64_t color_version_ = ~std::uint64_t{0};
  std::uint64_t text_version_ = ~std::uint64_t{0};
  bool shown_once_ = false;
  bool pixels_dirty_ = true;
  bool window_dirty_ = true;  // exposed, resized or toggled: present again

  ConsoleLines lines_;

  // --stats
  std::uint64_t presents_ = 0;
  std::vector<double> compose_us_;
  std::vector<double> show_us_;
  Clock::time_point frame_returned_;
  bool waited_since_frame_ = true;

  bool Changed() const;
  void Show(Clock::time_point now);
  void ShowIfDue(Clock::time_point now);
  void HandleEvent(const SDL_Event& event);
  // Reads the window's events, waiting until `until` at the latest for one to come.
  void Pump(Clock::time_point until);
  // Waits until `deadline`, handling events and showing changes meanwhile; returns at once on
  // a quit request, and when a key arrives if `until_key`.
  void WaitUntil(Clock::time_point deadline, bool until_key);
  void ToggleFullscreen();
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  void Shutdown();
};

WindowPlatform::WindowPlatform(const Options& options)
    : tap_(options, nullptr),
      square_pixels_(options.square_pixels),
      stats_(options.stats),
      scale_(options.scale),
      fullscreen_(options.fullscreen),
      pace_(!options.fps ? Pace::Vsync : (*options.fps > 0 ? Pace::Capped : Pace::Uncapped)) {
  if (pace_ == Pace::Capped) show_interval_ = PerSecond(*options.fps);
  text_indexes_.resize(static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight);
}

WindowPlatform::~WindowPlatform() {
  Shutdown();
  lines_.Flush();
}

void WindowPlatform::Shutdown() {
  if (text_texture_ != nullptr) SDL_DestroyTexture(text_texture_);
  if (graphics_texture_ != nullptr) SDL_DestroyTexture(graphics_texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  text_texture_ = graphics_texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdl_started_) SDL_Quit();
  sdl_started_ = false;
}

bool WindowPlatform::Open(std::unique_ptr<Recorder>& recorder, std::string& error) {
  // The program's own handlers see SIGINT, SIGTERM and SIGHUP; closing the window is an
  // event of its own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  sdl_started_ = true;

  const int logical_width = 320;
  const int logical_height = square_pixels_ ? 200 : 240;
  int scale = scale_;
  SDL_Rect usable{0, 0, 0, 0};
  int refresh_rate = 0;
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0) refresh_rate = mode.refresh_rate;
  if (scale <= 0) {
    scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      scale = std::max(1, std::min(usable.w / logical_width, usable.h / logical_height));
    }
  }
  refresh_interval_ = PerSecond(refresh_rate > 0 ? refresh_rate : kDefaultRefreshRate);
  if (pace_ != Pace::Capped) show_interval_ = refresh_interval_;

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Chromaspindle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             logical_width * scale, logical_height * scale, flags);
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    Shutdown();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, logical_width, logical_height);

  const Uint32 vsync = pace_ == Pace::Vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (renderer_ != nullptr && SoftwareRasterizer(renderer_)) {
    // OpenGL drawn on the processor (a virtual X server, no GPU driver) costs far more than
    // SDL's own software renderer does for the same picture.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  // The software renderer draws into the window's own surface (shared memory on X11), not
  // through OpenGL once more.
  if (renderer_ == nullptr) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | vsync);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    Shutdown();
    return false;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    renderer_name_ = info.name != nullptr ? info.name : "";
  }

  graphics_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        kScreenWidth, kScreenHeight);
  text_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    kTextPictureWidth, kTextPictureHeight);
  if (graphics_texture_ == nullptr || text_texture_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    Shutdown();
    return false;
  }
  for (SDL_Texture* texture : {graphics_texture_, text_texture_}) {
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);  // opaque: a plain scaled copy
  }
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  SDL_StartTextInput();

  tap_.TakeRecorder(std::move(recorder));
  start_ = Clock::now();
  next_show_ = start_;
  frame_returned_ = start_;
  return true;
}

bool WindowPlatform::Changed() const {
  if (!shown_once_ || window_dirty_ || CurrentDisplayMode() != frame_.mode || ColorTableVersion() != color_version_) {
    return true;
  }
  return frame_.mode == DisplayMode::Graphics ? pixels_dirty_ : TextCellsVersion() != text_version_;
}

void WindowPlatform::Show(Clock::time_point now) {
  const Clock::time_point work_start = Clock::now();
  const bool colors_changed = !shown_once_ || ColorTableVersion() != color_version_;
  const DisplayMode mode = CurrentDisplayMode();
  color_version_ = ColorTableVersion();
  text_version_ = TextCellsVersion();
  pixels_dirty_ = false;
  window_dirty_ = false;
  shown_once_ = true;

  SDL_Texture* texture = graphics_texture_;
  const std::uint8_t* indexes = VgaScreen.pixels.data();
  int width = kScreenWidth;
  int height = kScreenHeight;
  if (mode == DisplayMode::Text) {
    CaptureFrame(frame_);
    DrawTextPicture(frame_, text_indexes_.data());
    texture = text_texture_;
    indexes = text_indexes_.data();
    width = kTextPictureWidth;
    height = kTextPictureHeight;
  } else {
    // The frame's picture is the visible screen itself; only its colours need expanding,
    // and only when they changed.
    frame_.mode = mode;
    if (colors_changed) {
      const ColorTable& table = CurrentColorTable();
      for (std::size_t i = 0; i < 256; ++i) {
        frame_.colors[i] = {ExpandIntensity(table[i].red), ExpandIntensity(table[i].green),
                            ExpandIntensity(table[i].blue)};
      }
    }
  }
  if (colors_changed) BuildColorLookup(frame_.colors, lookup_);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    ExpandPicture(indexes, width, height, lookup_, pixels, pitch);
    SDL_UnlockTexture(texture);
  }
  if (stats_ && mode == DisplayMode::Graphics) {
    show_us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - work_start).count());
  }

  // Letterboxed in black at 4:3 (or with square pixels), in the window's real pixels.
  int out_width = 0;
  int out_height = 0;
  SDL_GetRendererOutputSize(renderer_, &out_width, &out_height);
  const int aspect_w = square_pixels_ ? 8 : 4;
  const int aspect_h = square_pixels_ ? 5 : 3;
  SDL_Rect target{0, 0, out_width, out_height};
  if (static_cast<long long>(out_width) * aspect_h > static_cast<long long>(out_height) * aspect_w) {
    target.w = static_cast<int>(static_cast<long long>(out_height) * aspect_w / aspect_h);
  } else {
    target.h = static_cast<int>(static_cast<long long>(out_width) * aspect_h / aspect_w);
  }
  target.x = (out_width - target.w) / 2;
  target.y = (out_height - target.h) / 2;
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture, nullptr, &target);
  const Clock::time_point before_present = Clock::now();
  SDL_RenderPresent(renderer_);
  ++presents_;
  const Clock::time_point after = Clock::now();

  Clock::duration interval = show_interval_;
  if (pace_ == Pace::Vsync && after - before_present >= kPresentBlocked) {
    // The present waited for the vertical blank: the next may come a little before the next
    // blank and will wait for it, rather than miss it.
    interval = refresh_interval_ - refresh_interval_ / 4;
    next_show_ = after + interval;
  } else if (now >= next_show_ + interval) {
    next_show_ = now + interval;
  } else {
    next_show_ += interval;
  }
}

void WindowPlatform::ShowIfDue(Clock::time_point now) {
  if (now >= next_show_ && Changed()) Show(now);
}

void WindowPlatform::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  window_dirty_ = true;
}

void WindowPlatform::HandleEvent(const SDL_Event& event) {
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
      shown_once_ = false;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keycode key = event.key.keysym.sym;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
        if (event.key.repeat == 0) ToggleFullscreen();
        break;
      }
      AppendKeyDown(key, keys_.Incoming());
      break;
    }
    case SDL_TEXTINPUT:
      AppendTextInput(event.text.text, keys_.Incoming());
      break;
    default:
      break;
  }
}

void WindowPlatform::Pump(Clock::time_point until) {
  last_pump_ = Clock::now();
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
}

void WindowPlatform::WaitUntil(Clock::time_point deadline, bool until_key) {
  waited_since_frame_ = true;
  WaitShowingChanges(
      deadline, until_key, keys_, next_show_, [this](Clock::time_point now) { ShowIfDue(now); },
      [this] { return Changed(); }, [this](Clock::time_point wake) { Pump(wake); });
}

void WindowPlatform::ModeChanged() {
  tap_.TextShown(Seconds());
  ShowIfDue(Clock::now());
}

void WindowPlatform::FrameShown() {
  const Clock::time_point entered = Clock::now();
  if (stats_ && !waited_since_frame_) {
    compose_us_.push_back(std::chrono::duration<double, std::micro>(entered - frame_returned_).count());
  }
  tap_.FrameShown(Seconds());
  pixels_dirty_ = true;
  if (!QuitRequested()) {
    switch (pace_) {
      case Pace::Vsync:
      case Pace::Capped:
        // The frame waits for its turn (with vsync, the present then waits for the blank).
        Pump(entered);
        WaitUntil(next_show_, false);
        break;
      case Pace::Uncapped:
        Pump(entered);
        ShowIfDue(entered);
        break;
    }
  }
  waited_since_frame_ = false;
  frame_returned_ = Clock::now();
}

void WindowPlatform::WaitRetrace() {
  if (QuitRequested()) return;
  WaitUntil(NextTextRefresh(start_, Clock::now()), false);
  tap_.TextShown(Seconds());
}

void WindowPlatform::Refresh() {
  waited_since_frame_ = true;
  pixels_dirty_ = true;
  const Clock::time_point now = Clock::now();
  Pump(now);
  ShowIfDue(now);
}

bool WindowPlatform::KeyPressed() {
  if (QuitRequested()) return true;
  const Clock::time_point now = Clock::now();
  // The show tests for a key right after each frame, whose wait has just read the events.
  if (!keys_.Waiting() && now - last_pump_ >= kPumpGap) Pump(now);
  ShowIfDue(now);
  return keys_.Waiting() || QuitRequested();
}

char WindowPlatform::ReadKey() {
  return ReadQueuedKey(keys_, [this] { WaitUntil(Clock::now() + std::chrono::seconds(1), true); });
}

int WindowPlatform::CurrentMinute() { return LocalMinute(); }

std::uint64_t WindowPlatform::ClockSeed() { return ClockSeedNow(); }

void WindowPlatform::Wait(unsigned ms) {
  if (QuitRequested()) return;
  if (ms == 0) {
    // Called before every window column: only the cheap checks unless a show is due.
    if (!Changed()) return;
    const Clock::time_point now = Clock::now();
    if (now >= next_show_) Show(now);
    return;
  }
  WaitUntil(Clock::now() + std::chrono::milliseconds(ms), false);
}

void WindowPlatform::WriteLine(OutputStream stream, std::string_view line) {
  if (window_ != nullptr) {
    lines_.Add(stream, line);
    return;
  }
  ConsoleLines::Print(stream, line, tap_.RecordsStandardOutput());
}

bool WindowPlatform::Close() {
  SDL_StopTextInput();
  const double seconds = Seconds();
  Shutdown();
  lines_.Flush(tap_.RecordsStandardOutput());
  if (stats_) {
    std::fprintf(stderr,
                 "chromaspindle: frames shown: %llu in %.1f s (%.1f a second), presents: %llu, renderer: %s, vsync: %s, "
                 "compose median: %.1f us, expand and upload median: %.1f us\n",
                 static_cast<unsigned long long>(tap_.Frames()), seconds, seconds > 0 ? static_cast<double>(tap_.Frames()) / seconds : 0.0,
                 static_cast<unsigned long long>(presents_), renderer_name_.c_str(), vsync_ ? "yes" : "no", Median(compose_us_), Median(show_us_));
  }
  return tap_.Finish();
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
