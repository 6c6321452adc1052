// The flash analyser's cost per frame shown: one 320x200 graphics frame (or a text screen)
// measured and committed, as a watcher does, and measured only, as a limiter asks of a
// candidate. The frames are the show's own: the default layout composed frame after frame
// with the Tricolor palette stepping, so the pixels change and transitions happen as in a
// run. Compare with BM_ComposeFrame in render_bench (composing one frame) and
// BM_CaptureExpandUpload in window_bench (showing it in a window).
//
// BM_ShowFrame is a frame of the show as ShowPattern makes it, composed and copied to the
// screen, without the flash limit (0) and with it (1), at the default LPS 100 and at LPS 1
// (which the limit slows): the difference is what --calm costs a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/support/quiet_platform.h"
#include "flash/flash_analyser.h"
#include "platform/platform.h"
#include "render/flash_limiter.h"
#include "palette/palette.h"
#include "patterns/trig_tables.h"
#include "render/mirror_layouts.h"
#include "render/render_texture.h"
#include "render/window_motion.h"
#include "state/program_state.h"
#include "state/random.h"
#include "state/settings.h"
#include "video/display_mode.h"
#include "video/frame.h"
#include "video/screen_buffer.h"
#include "video/text_screen.h"

namespace chroma {
namespace {

constexpr int kShowFrames = 140;  // 2 s of the show, fed round and round

// Frames of a real show: pattern 17, Mirror 1 High, Tricolor, LPS 100.
const std::vector<Frame>& ShowFrames() {
  static const std::vector<Frame> frames = [] {
    InstallPlatform(std::make_unique<testing::QuietPlatform>());
    BuildTrigTables();
    BuildFoldTable();
    Randomize(1);
    Settings = SettingsRecord{};
    Settings.Pattern = 17;
    Settings.Palette = "Tricolor";
    SetupTricolorPalette();
    RenderTexture();
    WindowX = 20;
    WindowY = 20;
    StepX = 1;
    StepY = 1;
    std::vector<Frame> result(kShowFrames);
    for (Frame& frame : result) {
      ComposeFrame();
      CopyScreen(*WorkScreen, VgaScreen);
      CaptureFrame(frame);
      frame.mode = DisplayMode::Graphics;
    }
    return result;
  }();
  return frames;
}

void BM_FlashFeedGraphics(benchmark::State& state) {
  const std::vector<Frame>& frames = ShowFrames();
  FlashAnalyser analyser;
  std::size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(analyser.Feed(frames[n % frames.size()], static_cast<double>(n) / 70));
    ++n;
  }
  state.counters["worst_general_flashes"] = analyser.Worst().GeneralFlashes();
}
BENCHMARK(BM_FlashFeedGraphics)->Unit(benchmark::kMicrosecond);

// A candidate measured and not committed, against a history of show frames.
void BM_FlashMeasureCandidate(benchmark::State& state) {
  const std::vector<Frame>& frames = ShowFrames();
  FlashAnalyser analyser;
  for (std::size_t n = 0; n + 1 < frames.size(); ++n) analyser.Feed(frames[n], static_cast<double>(n) / 70);
  const double seconds = static_cast<double>(frames.size() - 1) / 70;
  for (auto _ : state) benchmark::DoNotOptimize(analyser.Measure(frames.back(), seconds));
}
BENCHMARK(BM_FlashMeasureCandidate)->Unit(benchmark::kMicrosecond);

// A still frame: nothing changes, nothing is marked (the floor of the per-frame cost).
void BM_FlashFeedStill(benchmark::State& state) {
  const Frame& frame = ShowFrames().front();
  FlashAnalyser analyser;
  std::size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(analyser.Feed(frame, static_cast<double>(n) / 70));
    ++n;
  }
}
BENCHMARK(BM_FlashFeedStill)->Unit(benchmark::kMicrosecond);

// A text screen (640x400 pixels drawn from its cells), its colours changing.
void BM_FlashFeedText(benchmark::State& state) {
  auto frame = std::make_unique<Frame>(ShowFrames().front());
  frame->mode = DisplayMode::Text;
  for (std::size_t i = 0; i < frame->text.size(); ++i) {
    frame->text[i] = {static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(8 + i % 8)};
  }
  FlashAnalyser analyser;
  std::size_t n = 0;
  for (auto _ : state) {
    frame->colors = ShowFrames()[n % ShowFrames().size()].colors;
    benchmark::DoNotOptimize(analyser.Feed(*frame, static_cast<double>(n) / 70));
    ++n;
  }
}
BENCHMARK(BM_FlashFeedText)->Unit(benchmark::kMicrosecond);

// A platform whose clock moves on by 1/70 s a frame shown, as the headless one does.
class FrameClockPlatform final : public Platform {
 public:
  void ModeChanged() override {}
  void PresentFrame() override { ++frames_; }
  void WaitRetrace() override {}
  void Refresh() override {}
  bool KeyPressed() override { return false; }
  char ReadKey() override { return ' '; }
  int CurrentMinute() override { return 0; }
  std::uint64_t ClockSeed() override { return 1; }
  void Wait(unsigned) override {}
  double ShowSeconds() override { return static_cast<double>(frames_ + 1) / 70; }
  void WriteLine(OutputStream, std::string_view) override {}
  bool Close() override { return true; }

 private:
  std::uint64_t frames_ = 0;
};

void BM_ShowFrame(benchmark::State& state) {
  ShowFrames();  // the texture and the palette
  InstallPlatform(std::make_unique<FrameClockPlatform>());
  const bool calm = state.range(0) != 0;
  Settings.LPS = static_cast<std::uint8_t>(state.range(1));
  SetFlashLimit(calm);
  FlashLimiter* limiter = TheFlashLimiter();
  for (auto _ : state) {
    if (limiter != nullptr) limiter->StartFrame();
    ComposeFrame();
    CopyScreen(limiter != nullptr ? limiter->ChooseFrame(*WorkScreen) : *WorkScreen, VgaScreen);
  }
  if (limiter != nullptr) {
    state.counters["rate"] = static_cast<double>(limiter->Rate()) / FlashLimiter::kFullRate;
    state.counters["worst_flashes"] = std::max(limiter->Analyser().Worst().GeneralFlashes(), limiter->Analyser().Worst().RedFlashes());
  }
  SetFlashLimit(false);
  Settings.LPS = 100;
  InstallPlatform(std::make_unique<testing::QuietPlatform>());
}
BENCHMARK(BM_ShowFrame)->ArgNames({"calm", "LPS"})->Args({0, 100})->Args({1, 100})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace chroma
