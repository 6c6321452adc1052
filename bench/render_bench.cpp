// Composing one kaleidoscope frame for every layout and resolution, and one palette step of
// each type. The waits of the column steps go to a platform that returns at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/support/quiet_platform.h"
#include "palette/palette.h"
#include "render/mirror_layouts.h"
#include "render/window_motion.h"
#include "state/program_state.h"
#include "state/random.h"
#include "state/settings.h"
#include "video/screen_buffer.h"

namespace chroma {
namespace {

// Times the composing of frames and the stepping of palettes on the program's own global settings,
// screens and window position. Each benchmark calls this set-up first, but its body runs once per
// process, so whatever a case changes in those globals carries over to the next case.
void Prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  InstallPlatform(std::make_unique<testing::QuietPlatform>());
  BuildFoldTable();
  Randomize(1);
  AllocWorkScreen();
  AllocSourceScreen();
  // Needs the allocated source screen, and follows Randomize(1) so that the noise doesn't depend
  // on the clock.
  for (auto& pixel : SourceScreen->pixels) pixel = static_cast<std::uint8_t>(RandomBelow(256));
  ClearScreen(*WorkScreen, 0);
  Settings.Palette = "Tricolor";
  SetupTricolorPalette();
}

void BM_ComposeFrame(benchmark::State& state) {
  Prepare();
  static const char* const kRes[] = {"High", "Medium", "Low"};
  Settings.Mirror = static_cast<std::uint8_t>(state.range(0));
  Settings.Res = kRes[state.range(1)];
  Settings.Delay = 0;
  Settings.LPS = 100;
  Settings.Palette = "Tricolor";
  // Every case starts from the same window position and step, wherever the case before left them.
  WindowX = 20;
  WindowY = 20;
  StepX = 1;
  StepY = 1;
  for (auto _ : state) {
    ComposeFrame();
    benchmark::DoNotOptimize(WorkScreen->pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("Mirror " + std::to_string(state.range(0)) + " " + kRes[state.range(1)]);
}
// The product gives 9 x 3 = 27 cases; the second argument indexes kRes, so {4, 2} is Mirror 4 at
// Low.
BENCHMARK(BM_ComposeFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 9, 1), {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

void BM_PaletteStep(benchmark::State& state) {
  Prepare();
  static const char* const kPalette[] = {"Simple", "Tricolor", "Bars"};
  Settings.Palette = kPalette[state.range(0)];
  // The name in Settings and the set-up routine must stay paired: argument 2 selects "Bars" and
  // SetupBarsPalette.
  if (state.range(0) == 0) SetupSimplePalette();
  if (state.range(0) == 1) SetupTricolorPalette();
  if (state.range(0) == 2) SetupBarsPalette();
  for (auto _ : state) {
    PaletteStep();
    benchmark::ClobberMemory();
  }
  state.SetLabel(kPalette[state.range(0)]);
}
BENCHMARK(BM_PaletteStep)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace chroma
