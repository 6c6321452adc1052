#include "render/flash_limiter.h"

#include <algorithm>
#include <memory>

#include "palette/palette.h"
#include "platform/platform.h"

namespace chroma {

namespace {

std::unique_ptr<FlashLimiter> TheLimiter;
std::uint64_t StepsTaken = 0;

// Halvings of the search for a rate that passes, below the rate that did not.
constexpr int kSearchSteps = 4;

}  // namespace

void FlashLimiter::StartFrame() { calls_ = 0; }

bool FlashLimiter::Gate(int rate) {
  accumulator_ += rate;
  if (accumulator_ < kFullRate) return false;
  accumulator_ -= kFullRate;
  PaletteStep();
  ++steps_;
  return true;
}

void FlashLimiter::PaletteCall() { ++calls_; }

void FlashLimiter::TakeBack() {
  RestorePaletteState(palette_at_start_);
  RestoreRandom(random_at_start_);
  accumulator_ = accumulator_at_start_;
  steps_ = steps_at_start_;
}

void FlashLimiter::Replay(int rate) {
  TakeBack();
  for (int call = 0; call < calls_; ++call) Gate(rate);
}

bool FlashLimiter::Passes(const std::uint8_t* indexes, double seconds) {
  CaptureColors(colors_);
  verdict_ = analyser_.MeasureGraphics(indexes, colors_, seconds);
  return !verdict_.Exceeds();
}

const ScreenBuffer& FlashLimiter::ChooseFrame(const ScreenBuffer& composed) {
  steps_at_start_ = steps_;
  SavePaletteState(palette_at_start_);
  random_at_start_ = SaveRandom();
  accumulator_at_start_ = accumulator_;
  for (int call = 0; call < calls_; ++call) Gate(rate_);
  const double seconds = ThePlatform().ShowSeconds();
  const std::uint8_t* indexes = composed.pixels.data();
  if (Passes(indexes, seconds)) {
    analyser_.Commit();
    Ease(verdict_);
    return composed;
  }
  engaged_ = true;
  // The highest rate below the frame's that passes: halving the interval, then no step.
  int fails = rate_;
  int best = -1;
  int low = 0;
  int measured = -1;
  for (int i = 0; i < kSearchSteps && fails - low > 1; ++i) {
    const int rate = (low + fails) / 2;
    Replay(rate);
    measured = rate;
    if (Passes(indexes, seconds)) {
      best = low = rate;
    } else {
      fails = rate;
    }
  }
  if (best < 0) {
    Replay(0);
    measured = 0;
    if (Passes(indexes, seconds)) best = 0;
  }
  if (best < 0) {
    // Even the colours as they were flash with the new indexes: the last frame again.
    TakeBack();
    Passes(VgaScreen.pixels.data(), seconds);
    analyser_.Commit();
    rate_ = 0;
    return VgaScreen;
  }
  if (measured != best) {
    Replay(best);
    Passes(indexes, seconds);
  }
  analyser_.Commit();
  rate_ = best;
  return composed;
}

// Once engaged: down by 1/32 a frame (to 1/32 of the full rate at the least) while some
// field's last second is full, up by 1/64 (and at least 1/256 of the full rate) while two
// transitions are left in every field.
void FlashLimiter::Ease(const FlashVerdict& verdict) {
  if (!engaged_) return;
  const int most = std::max(verdict.trailing.general, verdict.trailing.red);
  if (most >= kMaxTransitionsPerSecond) {
    rate_ = std::max(std::min(rate_, kFullRate / 32), rate_ - rate_ / 32);
  } else if (most < kMaxTransitionsPerSecond - 1) {
    rate_ = std::min(kFullRate, rate_ + std::max(kFullRate / 256, rate_ / 64));
  }
}

bool FlashLimiter::RoomForChange() {
  // At the time of the last frame: the next one comes later, when no more can have counted.
  const FlashCounts counts = analyser_.Trailing(analyser_.LastSeconds());
  const bool room = counts.general < kMaxTransitionsPerSecond - 1 && counts.red < kMaxTransitionsPerSecond - 1;
  if (!room) engaged_ = true;
  return room;
}

void SetFlashLimit(bool on) {
  if (!on) {
    TheLimiter.reset();
  } else if (!TheLimiter) {
    TheLimiter = std::make_unique<FlashLimiter>();
  }
}

FlashLimiter* TheFlashLimiter() { return TheLimiter.get(); }

void PacedPaletteStep() {
  if (TheLimiter) {
    TheLimiter->PaletteCall();
  } else {
    PaletteStep();
    ++StepsTaken;
  }
}

std::uint64_t ShowPaletteSteps() { return StepsTaken + (TheLimiter ? TheLimiter->Steps() : 0); }

}  // namespace chroma
