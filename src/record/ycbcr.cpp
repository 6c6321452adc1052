/*
 * Converts full-range RGB to limited-range Y, Cb and Cr, using the chosen matrix's luma weights.
 */
#include "record/ycbcr.h"

#include <cmath>

namespace chroma {

namespace {
std::uint8_t ToByte(double value) {
  const double rounded = std::floor(value + 0.5);
  if (rounded < 0) return 0;
  if (rounded > 255) return 255;
  return static_cast<std::uint8_t>(rounded);
}
}  // namespace

Ycbcr ToYcbcr(Rgb color, YcbcrMatrix matrix) {
  const double kr = matrix == YcbcrMatrix::Bt601 ? 0.299 : 0.2126;
  const double kb = matrix == YcbcrMatrix::Bt601 ? 0.114 : 0.0722;
  const double r = color.r / 255.0, g = color.g / 255.0, b = color.b / 255.0;
  const double luma = kr * r + (1 - kr - kb) * g + kb * b;
  // Blue minus luma reaches at most 1 - kb, so the divisor scales it to ±0.5: BT.601 pure blue
  // gives 0.886 / 1.772 = 0.5, hence Cb 240.
  return {ToByte(16 + 219 * luma), ToByte(128 + 224 * (b - luma) / (2 * (1 - kb))),
          ToByte(128 + 224 * (r - luma) / (2 * (1 - kr)))};
}

}  // namespace chroma
