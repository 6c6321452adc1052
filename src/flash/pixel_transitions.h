// The transitions of single pixels: each pixel follows its luminance and its red measure
// from frame to frame. A run is the monotone change between two turning points (steps in one
// direction add up, a step back starts a new run at the last value; no change is no step).
// A run becomes a transition, once, on the frame where it first meets the threshold:
//   general: |L - L at the turning point| >= 0.1 and the darker end below 0.8;
//   red: |red measure - its value at the turning point| > 20 and either end a saturated red.
// The state is double-buffered, so a frame can be measured and then dropped or kept.
#pragma once

#include <cstdint>
#include <vector>

#include "flash/colour_measures.h"

namespace chroma {

// Per pixel: +1 an upward transition completed on this frame, -1 a downward one, 0 none.
using TransitionMarks = std::vector<std::int16_t>;

class PixelTransitions {
 public:
  // The picture size of the committed state; 0x0 before the first frame.
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Starts every pixel of a width x height picture of colour indexes at its colour's
  // measures (`tables`): no run yet. Pending until Commit.
  void Start(int width, int height, const std::uint8_t* indexes, const MeasureTables& tables);

  // Steps the committed state by one frame of a width x height picture of colour indexes
  // (their measures in `tables`) into the pending state, and marks the pixels that complete
  // a transition on it. A picture of another size than the committed one (a switch between
  // the 320x200 graphics and the 640x400 text picture, which cover the same screen) first
  // takes its pixels' states from the committed pixel under each one's top-left corner.
  // Says whether any pixel was marked.
  struct Marked {
    bool general = false;
    bool red = false;
  };
  Marked Step(int width, int height, const std::uint8_t* indexes, const MeasureTables& tables,
              TransitionMarks& general, TransitionMarks& red_marks);

  // The pending state becomes the committed one.
  void Commit();

 private:
  struct State {
    std::vector<std::uint16_t> luminance_anchor, luminance_last;  // at the turning point, last frame
    std::vector<std::uint16_t> red_anchor, red_last;              // red codes, saturation bit included
    std::vector<std::uint16_t> luminance_counted, red_counted;    // 0xFFFF: the run is a transition already
    void Resize(std::size_t count);
  };
  State current_, pending_, resampled_;
  int width_ = 0, height_ = 0;
  int pending_width_ = 0, pending_height_ = 0;

  // The committed state on a picture of another size, into resampled_.
  void Resample(int new_width, int new_height);
};

}  // namespace chroma
