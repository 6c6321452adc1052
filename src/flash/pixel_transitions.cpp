/*
 * Follows the luminance and red codes of every pixel as runs between turning points and marks the
 * frame on which a run first becomes large enough. Start fills the pending state from a first
 * picture, and Step derives it from the committed state and the next picture. Commit swaps the
 * two, so a pending frame that is not wanted is simply overwritten by the next Start or Step. A
 * Start and a Commit must come before the first Step, which needs committed pixels to compare
 * with.
 */
#include "flash/pixel_transitions.h"

#include <algorithm>
#include <array>

#include "flash/colour_measures.h"

namespace chroma {

// Resizing keeps old values in place, so whoever calls this must then write every element of all
// six arrays, as Start, Resample and Step do.
void PixelTransitions::State::Resize(std::size_t count) {
  for (auto* v : {&luminance_anchor, &luminance_last, &red_anchor, &red_last, &luminance_counted, &red_counted}) {
    v->resize(count);
  }
}

void PixelTransitions::Start(int width, int height, const std::uint8_t* indexes, const MeasureTables& tables) {
  pending_width_ = width;
  pending_height_ = height;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pending_.Resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // With the anchor equal to the last value there is no direction yet, so the first change
    // either way is measured from this colour.
    pending_.luminance_anchor[i] = pending_.luminance_last[i] = tables.luminance[indexes[i]];
    pending_.red_anchor[i] = pending_.red_last[i] = tables.red[indexes[i]];
    pending_.luminance_counted[i] = pending_.red_counted[i] = 0;
  }
}

// Writes to a buffer of its own, so the committed state keeps its size and content if the frame is
// dropped.
void PixelTransitions::Resample(int new_width, int new_height) {
  State& to_state = resampled_;
  to_state.Resize(static_cast<std::size_t>(new_width) * static_cast<std::size_t>(new_height));
  for (int y = 0; y < new_height; ++y) {
    const int from_y = y * height_ / new_height;
    for (int x = 0; x < new_width; ++x) {
      const auto to = static_cast<std::size_t>(y * new_width + x);
      // Multiplying before dividing gives the nearest pixel to the left. From 320 to 640 columns,
      // x = 5 takes column 2; from 640 to 320, x = 3 takes column 6, so the odd columns are left
      // out.
      const auto from = static_cast<std::size_t>(from_y * width_ + x * width_ / new_width);
      to_state.luminance_anchor[to] = current_.luminance_anchor[from];
      to_state.luminance_last[to] = current_.luminance_last[from];
      to_state.red_anchor[to] = current_.red_anchor[from];
      to_state.red_last[to] = current_.red_last[from];
      to_state.luminance_counted[to] = current_.luminance_counted[from];
      to_state.red_counted[to] = current_.red_counted[from];
    }
  }
}

// Swapping avoids a copy and leaves the older state in pending_. Call it once per Start or Step,
// as a second swap would bring that older state back.
void PixelTransitions::Commit() {
  std::swap(current_, pending_);
  width_ = pending_width_;
  height_ = pending_height_;
}

namespace {

using u16 = std::uint16_t;
using i16 = std::int16_t;

// True gives -1, which has all 16 bits set, and false gives 0, so the result can be used directly
// as a bit mask in Select.
inline i16 Mask(bool condition) { return static_cast<i16>(-static_cast<int>(condition)); }
inline i16 Select(i16 mask, i16 if_set, i16 if_clear) {
  return static_cast<i16>((if_set & mask) | (if_clear & ~mask));
}

// One frame of the runs of n pixels, written so that the compiler does it in vector lanes:
// 16-bit values (15-bit codes, compared as signed), every choice a select. `counted` holds
// 0 or all bits. `codes` holds both codes of each pixel (MeasureTables::both); the red codes
// carry the saturation bit, which the comparisons leave out.
template <bool kRed>
inline __attribute__((always_inline)) u16 StepRuns(std::size_t n, const std::uint32_t* __restrict codes, const u16* __restrict anchor, const u16* __restrict last, const u16* __restrict counted,
             u16* __restrict next_anchor, u16* __restrict next_last, u16* __restrict next_counted,
             std::int16_t* __restrict marks) {
  constexpr i16 kValue = kRed ? static_cast<i16>(kRedValueMask) : static_cast<i16>(0x7FFF);
  constexpr i16 kStep = kRed ? kRedStep : kLuminanceStep;
  constexpr i16 kSaturated = static_cast<i16>(kSaturatedRedBit);
  i16 any = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The red code is in the upper 16 bits of the entry and the luminance code in the lower 16.
    const auto code = static_cast<i16>(kRed ? codes[i] >> 16 : codes[i]);
    const auto last_code = static_cast<i16>(last[i]);
    const auto a_code = static_cast<i16>(anchor[i]);
    const auto was = static_cast<i16>(counted[i]);
    const auto x = static_cast<i16>(code & kValue);
    const auto v = static_cast<i16>(last_code & kValue);
    const auto a = static_cast<i16>(a_code & kValue);
    // A step against the run's direction: the last value is a turning point.
    const i16 reverse = Mask(((v > a) & (x < v)) | ((v < a) & (x > v)));
    const i16 anchor_code = Select(reverse, last_code, a_code);
    const i16 turn = Select(reverse, v, a);
    // A reversal starts a new run, which may be counted again.
    const auto was_counted = static_cast<i16>(was & ~reverse);
    const i16 up = Mask(x > turn);
    const i16 change = Select(up, static_cast<i16>(x - turn), static_cast<i16>(turn - x));
    // The change is taken from the turning point, not from the last frame, so slow changes add up.
    // With steps of half of kStep in one direction, the second step hits, and the third does not
    // because the run is already counted.
    i16 hit = static_cast<i16>(Mask(was_counted == 0) & Mask(change >= kStep));
    if constexpr (kRed) {
      // The unmasked codes are needed here, since kValue removes the saturation bit from x and
      // turn.
      hit = static_cast<i16>(hit & Mask(((code | anchor_code) & kSaturated) != 0));
    } else {
      // The darker end is where a rising run began, or where a falling run is now.
      const i16 low = Select(up, turn, x);
      hit = static_cast<i16>(hit & Mask(low < kDarkerEndLimit));
    }
    // +1 up, -1 down, 0 none.
    marks[i] = static_cast<i16>(hit & Select(up, 1, -1));
    any = static_cast<i16>(any | hit);
    // The full code is stored, so the saturation of the turning point can still be tested on later
    // frames.
    next_anchor[i] = static_cast<u16>(anchor_code);
    next_last[i] = static_cast<u16>(code);
    next_counted[i] = static_cast<u16>(was_counted | hit);
  }
  return static_cast<u16>(any);
}

// The two runs of a slice, in the widest vector lanes the processor has.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define CHROMA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CHROMA_VECTOR_CLONES
#endif

// All pointers start at the same pixel of the picture. The arrays written must not overlap those
// read, as StepRuns declares them restrict.
struct Slice {
  std::size_t count;
  const std::uint32_t* codes;
  const u16 *anchor, *last, *counted;
  u16 *next_anchor, *next_last, *next_counted;
  std::int16_t* marks;
};

// The loop is forced inline so that each clone holds its own copy, compiled for that clone's
// instruction set.
CHROMA_VECTOR_CLONES u16 StepLuminanceRuns(const Slice& s) {
  return StepRuns<false>(s.count, s.codes, s.anchor, s.last, s.counted, s.next_anchor, s.next_last, s.next_counted,
                         s.marks);
}

CHROMA_VECTOR_CLONES u16 StepRedRuns(const Slice& s) {
  return StepRuns<true>(s.count, s.codes, s.anchor, s.last, s.counted, s.next_anchor, s.next_last, s.next_counted,
                        s.marks);
}

}  // namespace

PixelTransitions::Marked PixelTransitions::Step(int width, int height, const std::uint8_t* indexes,
                                                const MeasureTables& tables, TransitionMarks& general,
                                                TransitionMarks& red_marks) {
  const bool resized = width != width_ || height != height_;
  if (resized) Resample(width, height);
  const State& from = resized ? resampled_ : current_;
  const std::size_t n = from.luminance_anchor.size();
  // After a swap or a change of size these buffers may have another length, so they are fitted
  // before the slices write to them.
  pending_.Resize(n);
  pending_width_ = width;
  pending_height_ = height;
  general.resize(n);
  red_marks.resize(n);
  // In slices that stay in the first-level cache: the codes are looked up once a pixel.
  constexpr std::size_t kSlice = 2048;
  std::array<std::uint32_t, kSlice> codes;
  u16 any_general = 0;
  u16 any_red = 0;
  for (std::size_t start = 0; start < n; start += kSlice) {
    // The last slice may be short: 320x200 is 64000 pixels, which makes 31 full slices and one of
    // 512.
    const std::size_t count = std::min(kSlice, n - start);
    const std::uint32_t* __restrict both = tables.both.data();
    const std::uint8_t* __restrict slice = indexes + start;
    for (std::size_t i = 0; i < count; ++i) codes[i] = both[slice[i]];
    any_general |= StepLuminanceRuns({count, codes.data(), from.luminance_anchor.data() + start,
                                      from.luminance_last.data() + start, from.luminance_counted.data() + start,
                                      pending_.luminance_anchor.data() + start, pending_.luminance_last.data() + start,
                                      pending_.luminance_counted.data() + start, general.data() + start});
    any_red |= StepRedRuns({count, codes.data(), from.red_anchor.data() + start, from.red_last.data() + start,
                            from.red_counted.data() + start, pending_.red_anchor.data() + start,
                            pending_.red_last.data() + start, pending_.red_counted.data() + start,
                            red_marks.data() + start});
  }
  return {any_general != 0, any_red != 0};
}

}  // namespace chroma
