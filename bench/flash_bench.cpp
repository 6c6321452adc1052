// The flash analyser's cost per frame shown: one 320x200 graphics frame (or a text screen)
// measured and committed, as a watcher does, and measured only, as a limiter asks of a
// candidate. The frames are the show's own: the default layout composed frame after frame
// with the Tricolor palette stepping, so the pixels change and transitions happen as in a
// run. Compare with BM_ComposeFrame in render_bench (composing one frame) and
// BM_CaptureExpandUpload in window_bench (showing it in a window).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/support/quiet_platform.h"
#include "flash/flash_analyser.h"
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

}  // namespace
}  // namespace chroma
