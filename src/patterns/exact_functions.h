// The exact sine and cosine of the formulas, in extended precision.
//
// Arguments of magnitude 1 or less go straight into the Taylor series, summed to the term in
// r^21 (for a sine below 1/8, to r^11), which there is accurate far beyond the 64 bits of the
// result; larger ones are first brought into [-pi/4, pi/4] by a multiple of pi/2 held in
// three parts. Each is a short run of register arithmetic that the pattern loops inline; only
// arguments of 2^20 and more, those very close to a multiple of pi/2, infinities and NaNs go
// to the library functions.
#pragma once

#include <cmath>
#include <cstdint>

#include "patterns/soft_extended.h"

namespace chroma {
namespace exact {

// The functions are written once over the extended type F: the processor's long double or
// SoftExtended. Their constants are built when the program is compiled.
inline long double Abs(long double v) { return std::fabs(v); }
// The library's functions for the rare arguments; on SoftExtended through the platform's
// long double, the same functions where that is the 80-bit format.
inline long double LibrarySin(long double v) { return std::sin(v); }
inline long double LibraryCos(long double v) { return std::cos(v); }
inline SoftExtended LibrarySin(SoftExtended v) { return SoftExtended{std::sin(static_cast<long double>(v))}; }
inline SoftExtended LibraryCos(SoftExtended v) { return SoftExtended{std::cos(static_cast<long double>(v))}; }

// pi/2 = kHalfPi1 + kHalfPi2 + kHalfPi3 to about 128 bits; the first two parts have 32
// significant bits, so k times them is exact for k < 2^32.
template <class F> constexpr F kHalfPi1 = F(0x6487ed51p-30L);
template <class F> constexpr F kHalfPi2 = F(0x85a308d3p-65L);
template <class F> constexpr F kHalfPi3 = F(0x98cc51701b839a25p-132L);
template <class F> constexpr F kTwoOverPi = F(0x517cc1b727220a95p-63L);
// Up to kDirect the series takes the argument as it is; below kSmall fewer terms are enough.
template <class F> constexpr F kDirect = F(1.0L);
template <class F> constexpr F kSmall = F(0.125L);
template <class F> constexpr F kReduceLimit = F(1048576.0L);
// Below 2^-32, sin v rounds to v (and keeps the sign of a zero).
template <class F> constexpr F kSinIsArgument = F(0x1p-32L);
// Within 2^-40 of a multiple of pi/2 the rounding of k * kHalfPi3 and the error of the three
// parts would show in the last bits of the small result; the library functions, with their
// full reduction, take those rare arguments.
template <class F> constexpr F kCloseToQuarterTurns = F(0x1p-40L);
template <class F> constexpr F kOne = F(1.0L);
template <class F> constexpr F kHalf = F(0.5L);

// v = k * pi/2 + r with |r| <= about pi/4, r held as high + low, and the quadrant k mod 4.
// Adding and taking away 1.5 * 2^63 rounds v * 2/pi to the nearest integer k, which a double
// holds exactly. v - k * kHalfPi1 and k * kHalfPi2 are exact; the rounding error of their
// difference is recovered exactly and carried in low with the last part.
template <class F>
struct Reduced {
  F high;
  F low;
  unsigned quadrant;
};

template <class F>
[[gnu::always_inline]] inline Reduced<F> Reduce(F v) {
  constexpr F kShift = F(0x1.8p63L);
  const F k = (v * kTwoOverPi<F> + kShift) - kShift;
  const F a = v - k * kHalfPi1<F>;
  const F b = -(k * kHalfPi2<F>);
  const F sum = a + b;
  const F bPart = sum - a;
  const F error = (a - (sum - bPart)) + (b - bPart);
  const F tail = error - k * kHalfPi3<F>;
  const F high = sum + tail;
  return {high, tail - (high - sum),
          static_cast<unsigned>(static_cast<std::int64_t>(static_cast<double>(k))) & 3u};
}

// With z = r^2: sin r = r + r z P(z), P(z) = sum of (-1)^n z^(n-1) / (2n+1)! for n = 1..10;
// cos r = 1 - (z / 2 - z^2 Q(z)), Q(z) = sum of (-1)^n z^(n-2) / (2n)! for n = 2..10.
// These give the parts beyond r and 1. P and Q run as two interleaved Horner chains in z^2.
// Only the first terms need their coefficients to all 64 bits; from z^3 on a double's 53
// bits are more than enough. Each coefficient is named by the power of r it goes with.
template <class F>
struct Series {
  static constexpr F kSin3 = F(-0xaaaaaaaaaaaaaaabp-66L);
  static constexpr F kSin5 = F(0x8888888888888889p-70L);
  static constexpr F kSin7 = F(-0xd00d00d00d00d00dp-76L);
  static constexpr F kSin9 = F(0x171de3a556c734p-71L);
  static constexpr F kSin11 = F(-0xd7322b3faa271c7fp-89L);
  static constexpr F kSin11Short = F(-0x1ae64567f544e4p-78L);
  static constexpr F kSin13 = F(0x16124613a86d09p-85L);
  static constexpr F kSin15 = F(-0x1ae7f3e733b81fp-93L);
  static constexpr F kSin17 = F(0x1952c77030ad4ap-101L);
  static constexpr F kSin19 = F(-0x12f49b46814157p-109L);
  static constexpr F kSin21 = F(0x171b8ef6dcf572p-118L);
  static constexpr F kCos4 = F(0xaaaaaaaaaaaaaaabp-68L);
  static constexpr F kCos6 = F(-0xb60b60b60b60b60bp-73L);
  static constexpr F kCos8 = F(0x1a01a01a01a01ap-68L);
  static constexpr F kCos10 = F(-0x127e4fb7789f5cp-74L);
  static constexpr F kCos12 = F(0x11eed8eff8d898p-81L);
  static constexpr F kCos14 = F(-0x193974a8c07c9dp-89L);
  static constexpr F kCos16 = F(0x1ae7f3e733b81fp-97L);
  static constexpr F kCos18 = F(-0x16827863b97d97p-105L);
  static constexpr F kCos20 = F(0x1e542ba4020225p-114L);
};

template <class F>
[[gnu::always_inline]] inline F SinBeyondR(F r, F z) {
  using K = Series<F>;
  const F z2 = z * z;
  const F even = (((K::kSin19 * z2 + K::kSin15) * z2 + K::kSin11) * z2 + K::kSin7) * z2 + K::kSin3;
  const F odd = (((K::kSin21 * z2 + K::kSin17) * z2 + K::kSin13) * z2 + K::kSin9) * z2 + K::kSin5;
  return r * z * (even + z * odd);
}

// Below 1/8 the terms up to r^11 are enough: the next is below 2^-66 of sin r.
template <class F>
[[gnu::always_inline]] inline F SinBeyondRSmall(F r, F z) {
  using K = Series<F>;
  return r * z * ((((K::kSin11Short * z + K::kSin9) * z + K::kSin7) * z + K::kSin5) * z + K::kSin3);
}

template <class F>
[[gnu::always_inline]] inline F CosBelowOne(F z) {
  using K = Series<F>;
  const F z2 = z * z;
  const F even = (((K::kCos20 * z2 + K::kCos16) * z2 + K::kCos12) * z2 + K::kCos8) * z2 + K::kCos4;
  const F odd = ((K::kCos18 * z2 + K::kCos14) * z2 + K::kCos10) * z2 + K::kCos6;
  return z * kHalf<F> - z2 * (even + z * odd);
}

// sin and cos of high + low; low is far below high, so sin(high + low) is
// sin high + low cos high and cos(high + low) is cos high - low sin high.
template <class F>
[[gnu::always_inline]] inline F SinOfReduced(F high, F low) {
  const F z = high * high;
  return high + (SinBeyondR(high, z) + low * (kOne<F> - z * kHalf<F>));
}

template <class F>
[[gnu::always_inline]] inline F CosOfReduced(F high, F low) {
  return kOne<F> - (CosBelowOne(high * high) + high * low);
}

}  // namespace exact

template <class F>
[[gnu::always_inline]] inline F Sin(F v) {
  using namespace exact;
  const F a = Abs(v);
  if (a < kSmall<F>) return a < kSinIsArgument<F> ? v : v + SinBeyondRSmall(v, v * v);
  if (a <= kDirect<F>) return v + SinBeyondR(v, v * v);
  if (!(a < kReduceLimit<F>)) return LibrarySin(v);
  const Reduced<F> r = Reduce(v);
  if (Abs(r.high) < kCloseToQuarterTurns<F>) return LibrarySin(v);
  switch (r.quadrant) {
    case 0: return SinOfReduced(r.high, r.low);
    case 1: return CosOfReduced(r.high, r.low);
    case 2: return -SinOfReduced(r.high, r.low);
    default: return -CosOfReduced(r.high, r.low);
  }
}

template <class F>
[[gnu::always_inline]] inline F Cos(F v) {
  using namespace exact;
  const F a = Abs(v);
  if (a <= kDirect<F>) return kOne<F> - CosBelowOne(v * v);
  if (!(a < kReduceLimit<F>)) return LibraryCos(v);
  const Reduced<F> r = Reduce(v);
  if (Abs(r.high) < kCloseToQuarterTurns<F>) return LibraryCos(v);
  switch (r.quadrant) {
    case 0: return CosOfReduced(r.high, r.low);
    case 1: return -SinOfReduced(r.high, r.low);
    case 2: return -CosOfReduced(r.high, r.low);
    default: return SinOfReduced(r.high, r.low);
  }
}

}  // namespace chroma
