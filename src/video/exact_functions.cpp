// Reduction by multiples of pi/2 before the library functions, which are fast only within
// a quarter turn of zero.
#include "video/exact_functions.h"

#include <cmath>
#include <cstdint>

#include "patterns/real48.h"

namespace chroma {
namespace {

// pi/2 = kHalfPi1 + kHalfPi2 + kHalfPi3 to about 128 bits; the first two parts have 32
// significant bits, so k times them is exact for k < 2^32.
constexpr long double kHalfPi1 = 0x6487ed51p-30L;
constexpr long double kHalfPi2 = 0x85a308d3p-65L;
constexpr long double kHalfPi3 = 0x98cc51701b839a25p-132L;
constexpr long double kTwoOverPi = 0x517cc1b727220a95p-63L;
constexpr long double kQuarterTurn = 0.78539816339744830961L;
constexpr long double kReduceLimit = 1048576.0L;

// v = k * pi/2 + r with |r| <= about pi/4; returns r and sets the quadrant k mod 4. Adding
// 1.5 * 2^63 rounds v * 2/pi to the nearest integer k and leaves k in the low bits of the
// significand, so neither the rounding mode nor a conversion to an integer is needed.
long double Reduce(long double v, unsigned& quadrant) {
  constexpr long double kShift = 0x1.8p63L;
  const long double shifted = v * kTwoOverPi + kShift;
  const long double k = shifted - kShift;
  std::uint64_t significand;
  std::uint16_t signExponent;
  SplitExtended(shifted, significand, signExponent);
  quadrant = static_cast<unsigned>(significand) & 3u;
  return v - k * kHalfPi1 - k * kHalfPi2 - k * kHalfPi3;
}

}  // namespace

long double Sin(long double v) {
  if (!(std::fabs(v) > kQuarterTurn) || !(std::fabs(v) < kReduceLimit)) return std::sin(v);
  unsigned quadrant;
  const long double r = Reduce(v, quadrant);
  switch (quadrant) {
    case 0: return std::sin(r);
    case 1: return std::cos(r);
    case 2: return -std::sin(r);
    default: return -std::cos(r);
  }
}

long double Cos(long double v) {
  if (!(std::fabs(v) > kQuarterTurn) || !(std::fabs(v) < kReduceLimit)) return std::cos(v);
  unsigned quadrant;
  const long double r = Reduce(v, quadrant);
  switch (quadrant) {
    case 0: return std::cos(r);
    case 1: return -std::sin(r);
    case 2: return -std::cos(r);
    default: return std::sin(r);
  }
}

}  // namespace chroma
