// The flash limit of --calm: what the show copies to the screen stays within three general
// and three red flashes in any one second of any field, as the flash analyser measures it
// (flash/flash_analyser.h), at the times the display shows the frames.
//
// A frame shows its indexes through the colour table as it stands at the frame's copy; the
// palette steps of its columns change only the colour table and the palette engine's state
// (its tables, directions and random draws), and nothing else of the frame draws random
// numbers. So the limiter counts the frame's palette calls while it is composed and makes
// them right before the copy (the colour table thus holds still during the frame's Delay
// waits, when a live display would show it), at a rate: an accumulator, at the full rate
// every call steps, which is the show as it is without the limit. Then it measures the
// frame. A frame that would complete a fourth flash in the last second of some field is
// taken back to where its steps started (colour table, palette tables, random source,
// accumulator) and its palette calls are made again at a lower rate, the highest a short
// search finds within the limits (should even no step be too much, the last frame is shown
// once more). From that first slowing on, the rate eases
// down while some field's second is full and climbs back gradually once there is room.
// A frame that passes as it is is shown as it is: a run within the limits shows the same
// frames as without them.
//
// A new pattern (the timer, a key) changes the whole picture: the show ends for it only when
// every field has room for two more transitions in its last second (one for the new picture,
// one left for the palette, which would stand still under patterns changing as fast as the
// limit allows), and shows more frames of the old pattern until then (a waiting key stays
// waiting).
#pragma once

#include <array>
#include <cstdint>

#include "flash/flash_analyser.h"
#include "palette/palette_state.h"
#include "state/random.h"
#include "video/frame.h"
#include "video/screen_buffer.h"

namespace chroma {

class FlashLimiter {
 public:
  // Rates are in 1/kFullRate parts of a step per call.
  static constexpr int kFullRate = 4096;

  // Before the frame is composed.
  void StartFrame();
  // A palette step of a column: counted, and made (or left out) at the frame's copy.
  void PaletteCall();
  // After the frame is composed in `composed`, right before its copy to the screen: the
  // buffer to copy (`composed`, or VgaScreen itself to show the last frame once more), with
  // the palette slowed where the frame would flash too much. The frame is counted as shown.
  const ScreenBuffer& ChooseFrame(const ScreenBuffer& composed);
  // Whether every field has room for two more transitions in its last second, counted at
  // the last frame shown. Once it has not, the limiter counts as engaged.
  bool RoomForChange();

  int Rate() const { return rate_; }
  // Palette steps taken (and not taken back).
  std::uint64_t Steps() const { return steps_; }
  // Whether the limiter has changed anything yet.
  bool Engaged() const { return engaged_; }
  const FlashAnalyser& Analyser() const { return analyser_; }

 private:
  bool Gate(int rate);
  // Back to where the frame's palette steps started.
  void TakeBack();
  void Replay(int rate);
  bool Passes(const std::uint8_t* indexes, double seconds);
  void Ease(const FlashVerdict& verdict);

  FlashAnalyser analyser_;
  int rate_ = kFullRate;
  int accumulator_ = 0;
  int calls_ = 0;  // palette calls of the frame being composed
  bool engaged_ = false;
  PaletteState palette_at_start_;
  RandomState random_at_start_;
  int accumulator_at_start_ = 0;
  std::uint64_t steps_ = 0, steps_at_start_ = 0;
  std::array<Rgb, 256> colors_{};
  FlashVerdict verdict_;  // of the frame last measured
};

// --calm: the limit for the shows from now on (off at the start).
void SetFlashLimit(bool on);
// The limiter while the limit is on, else null.
FlashLimiter* TheFlashLimiter();

// The palette step of a window column (or of a texture frame): PaletteStep, or with the
// limit on, a step at the limiter's rate.
void PacedPaletteStep();
// The palette steps the shows have taken so far (steps taken back by the limiter left out).
std::uint64_t ShowPaletteSteps();

}  // namespace chroma
