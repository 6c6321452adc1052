#include "web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "backend/live_platform.h"
#include "backend/pacing.h"
#include "video/display_mode.h"
#include "video/frame.h"
#include "video/text_picture.h"
#include "web/canvas_picture.h"
#include "web/web_keys.h"

// The page's side (src/web/page/page.js keeps the canvas, the key queue and the console; the
// console lines come through standard output and standard error).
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
// The time between two of the browser's animation frames, in ms, as the page measures it,
// and the time of the last one (emscripten_get_now's clock).
EM_JS(double, chroma_web_frame_interval, (), { return Module.chromaPage.frameInterval(); });
EM_JS(double, chroma_web_last_frame_time, (), { return Module.chromaPage.lastFrameTime(); });
EM_JS(void, chroma_web_closed, (), { Module.chromaPage.closed(); });
// The shape the picture is shown at: 4:3 as on a monitor of the time, or square pixels.
EM_JS(void, chroma_web_aspect, (int width, int height), { Module.chromaPage.aspect(width, height); });

namespace chroma {

namespace {

// A yield returns at the browser's next animation frame, or after this long at the latest:
// a hidden page gets no animation frames, and the program goes on regardless.
constexpr double kLongestYieldMs = 100.0;
// The live back end's own grid of shows, which the page never uses: its shows follow the
// browser's animation frames (Present).
constexpr int kPageRate = 60;

class WebPlatform final : public LivePlatform<WebPlatform> {
 public:
  WebPlatform(const Options& options, std::unique_ptr<Recorder> recorder)
      : LivePlatform(options, std::move(recorder)) {
    // A frame copy waits for its show, in time for the browser's next animation frame.
    SetPace(true, PerSecond(kPageRate));
    Opened();
  }
  ~WebPlatform() override { CloseDisplay(); }

 private:
  friend class LivePlatform<WebPlatform>;

  std::vector<std::uint8_t> rgba_;          // the canvas's picture, sized by DrawCanvasPicture
  std::vector<std::uint8_t> text_indexes_;  // the text picture on the way
  bool open_ = true;
  double last_turn_ms_ = emscripten_get_now();  // when the browser last had its turn

  // The display's side of the live back end.
  // The canvas keeps what was drawn in it until its size in device pixels changes (the page
  // resized or zoomed, full screen switched): then the picture is drawn again at the new size.
  static bool Redraw() { return CanvasResized(); }

  // Draws the frame; the browser shows it at its next animation frame. The next show comes
  // at the next slot, a quarter of a refresh before one of the browser's animation frames
  // (counted on from the last one the page saw), so that each show is drawn in time for the
  // animation frame after it and a frame copy waits for that one, as a window's waits for the
  // vertical blank.
  std::optional<Clock::time_point> Present(const Frame& frame) {
    DrawCanvas(frame);
    const double interval = chroma_web_frame_interval();
    const double now = emscripten_get_now();
    double slot = chroma_web_last_frame_time() + interval - interval / 4;
    if (slot <= now) slot += (std::floor((now - slot) / interval) + 1) * interval;
    const std::chrono::duration<double, std::milli> until_slot(slot - now);
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(until_slot);
  }

  // Takes the keys the page has queued. While none came, gives the browser its turn until
  // `until` (or its next animation frame, which may come sooner); with `until` already past,
  // only when it has had none for an animation frame, so the page keeps going while a
  // texture renders.
  void ReadInput(Clock::time_point until) {
    if (TakeKeys()) return;
    const double left_ms = std::chrono::duration<double, std::milli>(until - Clock::now()).count();
    if (left_ms > 0) {
      Yield(std::min(left_ms, kLongestYieldMs));
    } else if (emscripten_get_now() - last_turn_ms_ >= chroma_web_frame_interval()) {
      Yield(kLongestYieldMs);
    }
  }

  void CloseDisplay() {
    if (!std::exchange(open_, false)) return;
    chroma_web_closed();
  }

  void PrintStats(double seconds) {
    const auto frames = static_cast<unsigned long long>(Tap().Frames());
    std::fprintf(stderr, "chromaspindle: frames shown: %llu in %.1f s (%.1f a second)\n", frames, seconds,
                 seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
  }

  // Gives the browser its turn until its next animation frame, or `ms` at the latest.
  void Yield(double ms) {
    chroma_web_yield(ms);
    last_turn_ms_ = emscripten_get_now();
    TakeKeys();
  }

  // Whether a key came.
  bool TakeKeys() {
    const std::size_t before = Keys().Incoming().size();
    std::array<char, 64> name{};
    while (chroma_web_next_key(name.data(), static_cast<int>(name.size())) != 0) {
      AppendKeyName(name.data(), Keys().Incoming());
    }
    return Keys().Incoming().size() != before;
  }

  // The picture into the page's canvas, through the frame's colour table, at the canvas's
  // size in device pixels, drawn 1:1 (web/canvas_picture.h).
  void DrawCanvas(const Frame& frame) {
    const CanvasSize size = DrawCanvasPicture(frame, text_indexes_, rgba_);
    chroma_web_draw(rgba_.data(), size.width, size.height);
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
