#include "web/web_platform.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <vector>

#include "backend/frame_tap.h"
#include "backend/key_queue.h"
#include "backend/pacing.h"  // kTextRefreshRate
#include "backend/wall_clock.h"
#include "platform/quit_request.h"
#include "video/display_mode.h"
#include "video/frame.h"
#include "video/text_picture.h"
#include "web/canvas_picture.h"
#include "web/web_keys.h"

// The page's side (src/web/page/page.js keeps the canvas, the key queue and the console).
// Draws width x height RGBA pixels from memory into the canvas.
EM_JS(void, chroma_web_draw, (const std::uint8_t* rgba, int width, int height), {
  Module.chromaPage.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// Copies the next queued key name (UTF-8) into `out`; 0 when none is waiting.
EM_JS(int, chroma_web_next_key, (char* out, int capacity), {
  const key = Module.chromaPage.keys.shift();
  if (key === undefined) return 0;
  stringToUTF8(key, out, capacity);
  return 1;
});
// Gives the browser its turn: returns at its next animation frame, or after `ms` at the
// latest (a hidden page gets no animation frames).
EM_ASYNC_JS(void, chroma_web_yield, (double ms), { await Module.chromaPage.yieldTurn(ms); });
EM_JS(void, chroma_web_console_line, (int to_error, const char* text), {
  Module.chromaPage.consoleLine(UTF8ToString(text), to_error !== 0);
});
EM_JS(void, chroma_web_closed, (), { Module.chromaPage.closed(); });
// The shape the picture is shown at: 4:3 as on a monitor of the time, or square pixels.
EM_JS(void, chroma_web_aspect, (int width, int height), { Module.chromaPage.aspect(width, height); });

namespace chroma {

namespace {

// The page's refresh: what the program paces its frames by is the browser's animation frame;
// without one for this long (a hidden page) it goes on regardless.
constexpr double kLongestFrameMs = 100.0;
// Waits and key reads give the browser its turn at least this often.
constexpr double kTurnMs = 1000.0 / 60.0;

double NowMs() { return emscripten_get_now(); }

class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(const Options& options, std::unique_ptr<Recorder> recorder)
      : tap_(options, std::move(recorder)) {
    rgba_.resize(static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight * 4);
    text_indexes_.resize(static_cast<std::size_t>(kTextPictureWidth) * kTextPictureHeight);
    start_ms_ = NowMs();
    last_turn_ms_ = start_ms_;
  }

  void ModeChanged() override { tap_.RecordTextScreen(Seconds()); }

  // One frame a page refresh: draw it, then wait for the browser's next frame.
  void PresentFrame() override {
    tap_.RecordFrame(Seconds());
    if (QuitRequested()) return;
    Turn(kLongestFrameMs);
  }

  void WaitRetrace() override {
    if (QuitRequested()) return;
    WaitUntil(NextTextRefreshMs(), false);
    tap_.RecordTextScreen(Seconds());
  }

  void Refresh() override {
    tap_.MarkPixelsChanged();
    TurnIfDue();
  }

  bool KeyPressed() override {
    TakeKeys();
    if (!keys_.Waiting()) TurnIfDue();
    return keys_.Waiting();
  }

  // Space once a quit was requested; otherwise the next key, waiting for it.
  char ReadKey() override {
    for (;;) {
      if (QuitRequested()) return ' ';
      if (keys_.Waiting()) return keys_.Pop();
      WaitUntil(NowMs() + 1000.0, true);
    }
  }

  int CurrentMinute() override { return LocalMinute(); }
  std::uint64_t ClockSeed() override { return ClockSeedNow(); }

  void Wait(unsigned ms) override {
    if (QuitRequested()) return;
    if (ms == 0) {
      TurnIfDue();
      return;
    }
    WaitUntil(NowMs() + ms, false);
    tap_.RecordTextScreen(Seconds());
  }

  void WriteLine(OutputStream stream, std::string_view line) override {
    const std::string text(line);
    chroma_web_console_line(stream == OutputStream::Err ? 1 : 0, text.c_str());
  }

  bool Close() override {
    const bool ok = tap_.Finish();
    chroma_web_closed();
    return ok;
  }

 private:
  FrameTap tap_;
  KeyQueue keys_;
  std::vector<std::uint8_t> rgba_;
  std::vector<std::uint8_t> text_indexes_;
  double start_ms_ = 0;
  double last_turn_ms_ = 0;
  std::uint64_t drawn_captures_ = 0;  // the frame capture the canvas shows
  bool drawn_once_ = false;

  double Seconds() const { return (NowMs() - start_ms_) / 1000.0; }

  double NextTextRefreshMs() const {
    const double period = 1000.0 / kTextRefreshRate;
    const double since = NowMs() - start_ms_;
    return start_ms_ + (static_cast<double>(static_cast<long long>(since / period)) + 1) * period;
  }

  void TakeKeys() {
    std::array<char, 64> name{};
    while (chroma_web_next_key(name.data(), static_cast<int>(name.size())) != 0) {
      AppendKeyName(name.data(), keys_.Incoming());
    }
  }

  // The current frame into the canvas, through its colour table, when it changed.
  void Draw() {
    if (drawn_once_ && !tap_.Stale() && tap_.Captures() == drawn_captures_ && !CanvasResized()) return;
    const Frame& frame = tap_.CurrentFrame();
    drawn_captures_ = tap_.Captures();
    drawn_once_ = true;
    // At the canvas's size in device pixels, drawn 1:1 (web/canvas_picture.h).
    const CanvasSize size = DrawCanvasPicture(frame, text_indexes_, rgba_);
    chroma_web_draw(rgba_.data(), size.width, size.height);
  }

  // Shows what changed and lets the browser run until its next frame (or `longest_ms`).
  void Turn(double longest_ms) {
    Draw();
    chroma_web_yield(longest_ms);
    last_turn_ms_ = NowMs();
    TakeKeys();
  }

  void TurnIfDue() {
    if (NowMs() - last_turn_ms_ >= kTurnMs) Turn(kLongestFrameMs);
  }

  // Waits until `deadline_ms`, showing changes at each page frame; returns at once on a quit
  // request, and when a key arrives if `until_key`.
  void WaitUntil(double deadline_ms, bool until_key) {
    for (;;) {
      TakeKeys();
      if (QuitRequested() || (until_key && keys_.Waiting())) return;
      const double now = NowMs();
      if (now >= deadline_ms) return;
      Draw();
      const double left = deadline_ms - now;
      chroma_web_yield(left < kLongestFrameMs ? left : kLongestFrameMs);
      last_turn_ms_ = NowMs();
    }
  }
};

}  // namespace

std::unique_ptr<Platform> CreateWebPlatform(const Options& options, std::unique_ptr<Recorder> recorder,
                                            std::string& error) {
  if (!options.record.empty()) {
    error = "the web page does not record; --record is for the installed program";
    return nullptr;
  }
  if (options.square_pixels) {
    chroma_web_aspect(8, 5);
  } else {
    chroma_web_aspect(4, 3);
  }
  return std::make_unique<WebPlatform>(options, std::move(recorder));
}

}  // namespace chroma
