// When each recorded frame starts and how long it lasts, in whole units of a fixed clock
// (hundredths of a second for GIF delays, refreshes for a video stream).
//
// Every frame is placed at its shown time rounded to the unit, so the rounding never piles
// up: the durations always add up to the elapsed time. A frame lasts at least `min_units`;
// frames that come faster are merged, the last one of each interval standing for it. Two
// frames are held back (the one still running and the one before it), so that a last frame
// that would come out too short can take the place of the one before.
#pragma once

#include <cstdint>
#include <vector>

namespace chroma {

class FrameTimeline {
 public:
  // A frame ready to be written: the slot (0 or 1) its caller stored it in, and how long it lasts.
  struct Finished {
    int slot;
    std::int64_t units;
  };

  FrameTimeline(int units_per_second, int min_units);

  // A frame shown at `seconds` of the display's clock. The frames this completes are appended
  // to `done` (to be written, in order, before the new frame is stored); the result is the
  // slot into which the new frame goes (it may replace the frame held there).
  int Add(double seconds, std::vector<Finished>& done);
  // A frame equal to the last one: only the clock moves on.
  void Repeat(double seconds);
  // The recording ends: the last frame lasts as long as the interval before it.
  void Finish(std::vector<Finished>& done);

  bool Started() const { return started_; }

 private:
  int rate_;
  int min_units_;
  bool started_ = false;
  double first_ = 0;     // time of the first frame: unit 0
  double last_ = 0;      // time of the latest frame
  double previous_ = 0;  // time of the frame before it
  std::int64_t pending_start_ = 0;
  int pending_slot_ = 0;
  bool has_ready_ = false;  // the frame before the pending one, in the other slot
  std::int64_t ready_units_ = 0;

  std::int64_t Units(double seconds) const;
  void Advance(double seconds);
};

}  // namespace chroma
