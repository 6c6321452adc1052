#include "flash/pixel_transitions.h"

#include "flash/colour_measures.h"

namespace chroma {

void PixelTransitions::State::Resize(std::size_t count) {
  for (auto* v : {&luminance_anchor, &luminance_last, &red_anchor, &red_last, &luminance_counted, &red_counted}) {
    v->resize(count);
  }
}

void PixelTransitions::Start(int width, int height, const std::uint16_t* luminance, const std::uint16_t* red) {
  width_ = pending_width_ = width;
  height_ = pending_height_ = height;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  current_.Resize(n);
  pending_.Resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    current_.luminance_anchor[i] = current_.luminance_last[i] = luminance[i];
    current_.red_anchor[i] = current_.red_last[i] = red[i];
    current_.luminance_counted[i] = current_.red_counted[i] = 0;
  }
}

void PixelTransitions::Resample(int new_width, int new_height) {
  State& to_state = resampled_;
  to_state.Resize(static_cast<std::size_t>(new_width) * static_cast<std::size_t>(new_height));
  for (int y = 0; y < new_height; ++y) {
    const int from_y = y * height_ / new_height;
    for (int x = 0; x < new_width; ++x) {
      const auto to = static_cast<std::size_t>(y * new_width + x);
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

void PixelTransitions::Commit() {
  std::swap(current_, pending_);
  width_ = pending_width_;
  height_ = pending_height_;
}

namespace {

// One step of a run. `anchor` and `counted` are updated; the result is the mark.
// A step against the run's direction makes the last value the new turning point.
inline int StepRun(int value, int last, int& anchor, int& counted) {
  const int reverse = static_cast<int>((last > anchor) & (value < last)) | static_cast<int>((last < anchor) & (value > last));
  anchor = reverse != 0 ? last : anchor;
  counted = reverse != 0 ? 0 : counted;
  return reverse;
}

}  // namespace

PixelTransitions::Marked PixelTransitions::Step(int width, int height, const std::uint16_t* luminance,
                                                const std::uint16_t* red, TransitionMarks& general,
                                                TransitionMarks& red_marks) {
  const bool resized = width != width_ || height != height_;
  if (resized) Resample(width, height);
  const State& from = resized ? resampled_ : current_;
  const std::size_t n = from.luminance_anchor.size();
  pending_.Resize(n);
  pending_width_ = width;
  pending_height_ = height;
  general.resize(n);
  red_marks.resize(n);
  const std::uint16_t* __restrict la = from.luminance_anchor.data();
  const std::uint16_t* __restrict ll = from.luminance_last.data();
  const std::uint16_t* __restrict lc = from.luminance_counted.data();
  std::uint16_t* __restrict nla = pending_.luminance_anchor.data();
  std::uint16_t* __restrict nll = pending_.luminance_last.data();
  std::uint16_t* __restrict nlc = pending_.luminance_counted.data();
  std::int8_t* __restrict gm = general.data();
  int any_general = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int value = luminance[i];
    int anchor = la[i];
    int counted = lc[i];
    StepRun(value, ll[i], anchor, counted);
    const int up = static_cast<int>(value > anchor);
    const int change = up != 0 ? value - anchor : anchor - value;
    const int darker = up != 0 ? anchor : value;
    const int hit = static_cast<int>(counted == 0) & static_cast<int>(change >= kLuminanceStep) &
                    static_cast<int>(darker < kDarkerEndLimit);
    gm[i] = static_cast<std::int8_t>(hit * (2 * up - 1));
    any_general |= hit;
    nla[i] = static_cast<std::uint16_t>(anchor);
    nll[i] = static_cast<std::uint16_t>(value);
    nlc[i] = static_cast<std::uint16_t>(counted | hit);
  }

  const std::uint16_t* __restrict ra = from.red_anchor.data();
  const std::uint16_t* __restrict rl = from.red_last.data();
  const std::uint16_t* __restrict rc = from.red_counted.data();
  std::uint16_t* __restrict nra = pending_.red_anchor.data();
  std::uint16_t* __restrict nrl = pending_.red_last.data();
  std::uint16_t* __restrict nrc = pending_.red_counted.data();
  std::int8_t* __restrict rm = red_marks.data();
  int any_red = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int code = red[i];
    const int last_code = rl[i];
    int anchor_code = ra[i];
    const int value = code & kRedValueMask;
    int anchor = anchor_code & kRedValueMask;
    int counted = rc[i];
    const int reverse = StepRun(value, last_code & kRedValueMask, anchor, counted);
    anchor_code = reverse != 0 ? last_code : anchor_code;
    const int up = static_cast<int>(value > anchor);
    const int change = up != 0 ? value - anchor : anchor - value;
    const int saturated = static_cast<int>(((code | anchor_code) & kSaturatedRedBit) != 0);
    const int hit = static_cast<int>(counted == 0) & static_cast<int>(change >= kRedStep) & saturated;
    rm[i] = static_cast<std::int8_t>(hit * (2 * up - 1));
    any_red |= hit;
    nra[i] = static_cast<std::uint16_t>(anchor_code);
    nrl[i] = static_cast<std::uint16_t>(code);
    nrc[i] = static_cast<std::uint16_t>(counted | hit);
  }
  return {any_general != 0, any_red != 0};
}

}  // namespace chroma
