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

namespace chroma {
namespace exact {

// pi/2 = kHalfPi1 + kHalfPi2 + kHalfPi3 to about 128 bits; the first two parts have 32
// significant bits, so k times them is exact for k < 2^32.
constexpr long double kHalfPi1 = 0x6487ed51p-30L;
constexpr long double kHalfPi2 = 0x85a308d3p-65L;
constexpr long double kHalfPi3 = 0x98cc51701b839a25p-132L;
constexpr long double kTwoOverPi = 0x517cc1b727220a95p-63L;
// Up to kDirect the series takes the argument as it is; below kSmall fewer terms are enough.
constexpr long double kDirect = 1.0L;
constexpr long double kSmall = 0.125L;
constexpr long double kReduceLimit = 1048576.0L;
// Below 2^-32, sin v rounds to v (and keeps the sign of a zero).
constexpr long double kSinIsArgument = 0x1p-32L;
// Within 2^-40 of a multiple of pi/2 the rounding of k * kHalfPi3 and the error of the three
// parts would show in the last bits of the small result; the library functions, with their
// full reduction, take those rare arguments.
constexpr long double kCloseToQuarterTurns = 0x1p-40L;

// v = k * pi/2 + r with |r| <= about pi/4, r held as high + low, and the quadrant k mod 4.
// Adding and taking away 1.5 * 2^63 rounds v * 2/pi to the nearest integer k, which a double
// holds exactly. v - k * kHalfPi1 and k * kHalfPi2 are exact; the rounding error of their
// difference is recovered exactly and carried in low with the last part.
struct Reduced {
  long double high;
  long double low;
  unsigned quadrant;
};

[[gnu::always_inline]] inline Reduced Reduce(long double v) {
  constexpr long double kShift = 0x1.8p63L;
  const long double k = (v * kTwoOverPi + kShift) - kShift;
  const long double a = v - k * kHalfPi1;
  const long double b = -(k * kHalfPi2);
  const long double sum = a + b;
  const long double bPart = sum - a;
  const long double error = (a - (sum - bPart)) + (b - bPart);
  const long double tail = error - k * kHalfPi3;
  const long double high = sum + tail;
  return {high, tail - (high - sum),
          static_cast<unsigned>(static_cast<std::int64_t>(static_cast<double>(k))) & 3u};
}

// With z = r^2: sin r = r + r z P(z), P(z) = sum of (-1)^n z^(n-1) / (2n+1)! for n = 1..10;
// cos r = 1 - (z / 2 - z^2 Q(z)), Q(z) = sum of (-1)^n z^(n-2) / (2n)! for n = 2..10.
// These give the parts beyond r and 1. P and Q run as two interleaved Horner chains in z^2.
// Only the first terms need their coefficients to all 64 bits; from z^3 on a double's 53
// bits are more than enough.
[[gnu::always_inline]] inline long double SinBeyondR(long double r, long double z) {
  const long double z2 = z * z;
  const long double even = (((-0x12f49b46814157p-109L * z2 + -0x1ae7f3e733b81fp-93L) * z2 +
                             -0xd7322b3faa271c7fp-89L) * z2 + -0xd00d00d00d00d00dp-76L) * z2 +
                           -0xaaaaaaaaaaaaaaabp-66L;
  const long double odd = (((0x171b8ef6dcf572p-118L * z2 + 0x1952c77030ad4ap-101L) * z2 +
                            0x16124613a86d09p-85L) * z2 + 0x171de3a556c734p-71L) * z2 +
                          0x8888888888888889p-70L;
  return r * z * (even + z * odd);
}

// Below 1/8 the terms up to r^11 are enough: the next is below 2^-66 of sin r.
[[gnu::always_inline]] inline long double SinBeyondRSmall(long double r, long double z) {
  return r * z *
         ((((-0x1ae64567f544e4p-78L * z + 0x171de3a556c734p-71L) * z + -0xd00d00d00d00d00dp-76L) * z +
           0x8888888888888889p-70L) * z + -0xaaaaaaaaaaaaaaabp-66L);
}

[[gnu::always_inline]] inline long double CosBelowOne(long double z) {
  const long double z2 = z * z;
  const long double even = (((0x1e542ba4020225p-114L * z2 + 0x1ae7f3e733b81fp-97L) * z2 +
                             0x11eed8eff8d898p-81L) * z2 + 0x1a01a01a01a01ap-68L) * z2 +
                           0xaaaaaaaaaaaaaaabp-68L;
  const long double odd = ((-0x16827863b97d97p-105L * z2 + -0x193974a8c07c9dp-89L) * z2 +
                           -0x127e4fb7789f5cp-74L) * z2 + -0xb60b60b60b60b60bp-73L;
  return z * 0.5L - z2 * (even + z * odd);
}

// sin and cos of high + low; low is far below high, so sin(high + low) is
// sin high + low cos high and cos(high + low) is cos high - low sin high.
[[gnu::always_inline]] inline long double SinOfReduced(long double high, long double low) {
  const long double z = high * high;
  return high + (SinBeyondR(high, z) + low * (1.0L - z * 0.5L));
}

[[gnu::always_inline]] inline long double CosOfReduced(long double high, long double low) {
  return 1.0L - (CosBelowOne(high * high) + high * low);
}

}  // namespace exact

[[gnu::always_inline]] inline long double Sin(long double v) {
  const long double a = std::fabs(v);
  if (a < exact::kSmall) return a < exact::kSinIsArgument ? v : v + exact::SinBeyondRSmall(v, v * v);
  if (a <= exact::kDirect) return v + exact::SinBeyondR(v, v * v);
  if (!(a < exact::kReduceLimit)) return std::sin(v);
  const exact::Reduced r = exact::Reduce(v);
  if (std::fabs(r.high) < exact::kCloseToQuarterTurns) return std::sin(v);
  switch (r.quadrant) {
    case 0: return exact::SinOfReduced(r.high, r.low);
    case 1: return exact::CosOfReduced(r.high, r.low);
    case 2: return -exact::SinOfReduced(r.high, r.low);
    default: return -exact::CosOfReduced(r.high, r.low);
  }
}

[[gnu::always_inline]] inline long double Cos(long double v) {
  const long double a = std::fabs(v);
  if (a <= exact::kDirect) return 1.0L - exact::CosBelowOne(v * v);
  if (!(a < exact::kReduceLimit)) return std::cos(v);
  const exact::Reduced r = exact::Reduce(v);
  if (std::fabs(r.high) < exact::kCloseToQuarterTurns) return std::cos(v);
  switch (r.quadrant) {
    case 0: return exact::CosOfReduced(r.high, r.low);
    case 1: return -exact::SinOfReduced(r.high, r.low);
    case 2: return -exact::CosOfReduced(r.high, r.low);
    default: return exact::SinOfReduced(r.high, r.low);
  }
}

}  // namespace chroma
