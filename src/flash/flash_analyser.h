// The flash analyser: measures the general and red flashes of what the display shows, as
// WCAG 2.x success criterion 2.3.1 defines them (three flashes in any one second, in any
// field of a third of the screen's width and height).
//
// It takes the frames as they are shown, at 4:3 (each row of the 320x200 picture repeated 6
// times for every 5 rows, as the recordings have it), graphics pictures and text screens
// alike (the text drawn as its 640x400 pixels), each with the time it is shown at. Per frame
// it costs one pass over the pixels (their colours looked up in tables of the frame's 256
// colours, rebuilt when the colours change) and a scan of the 80x40 cells and the fields
// (flash_fields.h); what counts as a transition of a pixel is in pixel_transitions.h, the
// measures of a colour in colour_measures.h. The verdict of a candidate frame and Worst
// count transitions: a flash is two, the limit three flashes (six transitions) a second.
//
// Who calls what, and when:
//   - Something that only watches (a statistics line at exit, the tests) calls Feed for
//     every frame shown, in the order shown, and asks Worst at the end.
//   - A limiter in the show calls Measure with the frame it is about to show and the time it
//     will be shown at. Measure changes nothing: the verdict says whether showing the frame
//     would take some field beyond three flashes in its last second. The limiter may then
//     measure another candidate for the same moment (a calmer one) instead; once it shows
//     one, it calls Commit, which makes the frame last measured part of the history. A frame
//     measured and not committed is forgotten at the next Measure.
//   - Times are in seconds of the display's clock and must not go back; a frame given a time
//     before the last committed one is taken to be shown at that time.
//   - Worst may be asked at any time; it covers the committed frames.
// The first frame only sets where every pixel starts. A frame that shows the same indexes
// in the same colours as the last committed one changes no pixel: only the time moves on.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "flash/colour_measures.h"
#include "flash/flash_fields.h"
#include "flash/pixel_transitions.h"
#include "video/frame.h"

namespace chroma {

class FlashAnalyser {
 public:
  // Measures `frame` as shown at `seconds`, against the committed frames, without keeping it.
  const FlashVerdict& Measure(const Frame& frame, double seconds);
  // The same for a graphics picture of 320x200 colour indexes shown through `colors`.
  const FlashVerdict& MeasureGraphics(const std::uint8_t* indexes, const std::array<Rgb, 256>& colors, double seconds);
  // The frame last measured is shown: it becomes part of the history. Nothing when none was
  // measured since the last Commit.
  void Commit();
  // Measure and Commit in one.
  const FlashVerdict& Feed(const Frame& frame, double seconds);

  // The most general and red transitions one field had in any one second so far (a flash is
  // two; within the limits while each is at most six).
  const FlashCounts& Worst() const { return fields_.Worst(); }
  // The most general and red transitions one field has in the second up to `seconds` (not
  // before the last committed frame) over the committed frames: how much of the limit a
  // frame shown then has left.
  FlashCounts Trailing(double seconds) const { return fields_.Trailing(seconds); }
  // When the worst second of each kind ended (0: none yet).
  double WorstGeneralSeconds() const { return fields_.WorstGeneralSeconds(); }
  double WorstRedSeconds() const { return fields_.WorstRedSeconds(); }
  // When the last committed frame was shown.
  double LastSeconds() const { return last_seconds_; }
  // Frames committed.
  std::uint64_t Frames() const { return frames_; }

 private:
  const FlashVerdict& MeasurePicture(const std::uint8_t* indexes, int width, int height,
                                     const std::array<Rgb, 256>& colors, double seconds);

  PixelTransitions pixels_;
  FlashFields fields_;
  MeasureTables tables_;
  std::array<Rgb, 256> table_colors_{};  // the colours tables_ was built from
  bool tables_built_ = false;
  std::vector<std::uint8_t> text_picture_;
  TransitionMarks general_marks_, red_marks_;
  std::vector<std::int16_t> column_sums_;
  FlashFields::Cells general_cells_{}, red_cells_{};
  double pending_seconds_ = 0;
  bool pending_ = false;
  bool pending_start_ = false;          // the first frame: sets the pixels, measures nothing
  bool pending_still_ = false;          // the same indexes and colours as the last committed frame
  std::vector<std::uint8_t> committed_indexes_, pending_indexes_;
  std::array<Rgb, 256> committed_colors_{}, pending_colors_{};
  double last_seconds_ = 0;
  std::uint64_t frames_ = 0;
  FlashVerdict start_verdict_;
};

}  // namespace chroma
