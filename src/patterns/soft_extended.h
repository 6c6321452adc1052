// The 80-bit extended real computed in software, for processors without the extended unit.
//
// SoftExtended holds the unit's own register format: a 64-bit significand with an explicit
// leading bit and a sign with a 15-bit exponent biased by 16383. Every operation gives what
// the unit gives at full precision with round to nearest even: the exact result rounded once
// to 64 bits, denormals where the exponent runs out, infinity beyond the largest value, and
// the unit's default NaN (negative, quiet) for an invalid operation; a NaN operand passes
// through made quiet. The arithmetic is built from 64-bit integer operations alone (a double
// only guesses the first bits of a square root, which the integers then settle exactly).
// It needs the compiler's 128-bit integers.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace chroma {

struct SoftExtended {
  std::uint64_t significand = 0;   // the leading bit is bit 63
  std::uint16_t signExponent = 0;  // sign in bit 15, biased exponent below

  constexpr SoftExtended() = default;
  constexpr SoftExtended(std::uint64_t m, std::uint16_t se) : significand(m), signExponent(se) {}
  // Exact conversions.
  constexpr SoftExtended(int v);
  constexpr SoftExtended(float v);
  constexpr SoftExtended(double v);
  // Exact for every value with at most 64 significant bits (all constants of the engine);
  // other values are rounded to nearest even.
  constexpr SoftExtended(long double v);

  // Rounded to nearest even.
  explicit operator float() const;
  explicit operator double() const;
  // Exact.
  explicit operator long double() const;
  // Toward zero; the value must lie within the range of the result.
  explicit constexpr operator std::int64_t() const;
};

namespace soft {

constexpr int kBias = 16383;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint16_t kExponentMask = 0x7FFF;
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
// The unit's default NaN: negative, quiet, no payload.
constexpr SoftExtended kDefaultNaN{std::uint64_t{3} << 62, 0xFFFF};

constexpr bool IsNegative(SoftExtended a) { return (a.signExponent & kSignBit) != 0; }
constexpr int BiasedExponent(SoftExtended a) { return a.signExponent & kExponentMask; }
constexpr bool IsNaN(SoftExtended a) {
  return BiasedExponent(a) == kExponentMask && (a.significand << 1) != 0;
}
constexpr bool IsInfinity(SoftExtended a) {
  return BiasedExponent(a) == kExponentMask && (a.significand << 1) == 0;
}
constexpr bool IsZero(SoftExtended a) { return BiasedExponent(a) == 0 && a.significand == 0; }
constexpr SoftExtended Infinity(bool negative) {
  return {kLeadingBit, static_cast<std::uint16_t>((negative ? kSignBit : 0) | kExponentMask)};
}
constexpr SoftExtended Zero(bool negative) { return {0, negative ? kSignBit : std::uint16_t{0}}; }
constexpr SoftExtended Quiet(SoftExtended nan) { return {nan.significand | (kLeadingBit >> 1), nan.signExponent}; }

// Of a value that is not zero.
constexpr int LeadingZeros(std::uint64_t v) {
  int n = 0;
  if (std::is_constant_evaluated()) {
    while ((v & kLeadingBit) == 0) {
      v <<= 1;
      ++n;
    }
    return n;
  }
  return __builtin_clzll(v);
}

// A 128-bit unsigned number as two halves.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

static_assert(sizeof(unsigned __int128) == 16, "SoftExtended is built on 128-bit integers");

constexpr Wide Multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__wasm__)
  // WebAssembly multiplies 64 by 64 bits only to 64: four products of 32-bit halves are
  // faster there than the 128-bit library call.
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow;
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  return {aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFu)};
#else
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#endif
}

// high * 2^64 / divisor for a divisor with its leading bit set and high below it, with the
// remainder: two steps of 64-by-32-bit division, each estimating a 32-bit digit from the top
// half of the divisor and correcting it by at most two.
constexpr std::uint64_t DivideWide(std::uint64_t high, std::uint64_t divisor, std::uint64_t& remainder) {
  constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
  const std::uint64_t top = divisor >> 32;
  const std::uint64_t bottom = divisor & 0xFFFFFFFFu;
  std::uint64_t digits[2];
  std::uint64_t current = high;  // the partial remainder, below the divisor
  for (std::uint64_t& digit : digits) {
    std::uint64_t q = current / top;
    std::uint64_t r = current - q * top;
    while (q >= kDigit || q * bottom > (r << 32)) {
      --q;
      r += top;
      if (r >= kDigit) break;
    }
    current = (current << 32) - q * divisor;  // exact modulo 2^64: the true value is below divisor
    digit = q;
  }
  remainder = current;
  return (digits[0] << 32) | digits[1];
}

// (high, low) >> shift, with every bit shifted out ORed into bit 0 ("sticky").
constexpr Wide ShiftRightSticky(Wide v, int shift) {
  if (shift <= 0) return v;
  if (shift < 64) {
    const std::uint64_t lost = v.low << (64 - shift);
    return {v.high >> shift, (v.high << (64 - shift)) | (v.low >> shift) | (lost != 0)};
  }
  if (shift < 128) {
    const int s = shift - 64;
    const std::uint64_t lost = (s == 0 ? 0 : v.high << (64 - s)) | v.low;
    return {0, (s == 0 ? v.high : v.high >> s) | (lost != 0)};
  }
  return {0, (v.high | v.low) != 0};
}

// The value m * 2^(exponent - 16383 - 63) + the fraction rest / 2^64 of a unit of m, m with
// its leading bit set, rounded to nearest even into the format: denormal below the smallest
// normal exponent, infinite beyond the largest.
constexpr SoftExtended RoundAndPack(bool negative, int exponent, std::uint64_t m, std::uint64_t rest) {
  const std::uint16_t sign = negative ? kSignBit : 0;
  if (exponent <= 0) {
    const Wide shifted = ShiftRightSticky({m, rest}, 1 - exponent);
    m = shifted.high;
    rest = shifted.low;
    exponent = 0;
  }
  if (rest > kLeadingBit || (rest == kLeadingBit && (m & 1) != 0)) {
    ++m;
    if (m == 0) {  // the carry runs out of the significand
      m = kLeadingBit;
      ++exponent;
    } else if (exponent == 0 && (m & kLeadingBit) != 0) {
      exponent = 1;  // a denormal rounded up to the smallest normal
    }
  }
  if (exponent >= kExponentMask) return Infinity(negative);
  return {m, static_cast<std::uint16_t>(sign | exponent)};
}

// As RoundAndPack for a value (high, low) * 2^(exponent - 16383 - 63 - 64) whose leading
// bit may lie anywhere; zero stays zero with the given sign.
constexpr SoftExtended NormalizeRoundAndPack(bool negative, int exponent, Wide v) {
  if (v.high == 0) {
    if (v.low == 0) return Zero(negative);
    v = {v.low, 0};
    exponent -= 64;
  }
  const int shift = LeadingZeros(v.high);
  if (shift > 0) {
    v = {(v.high << shift) | (v.low >> (64 - shift)), v.low << shift};
    exponent -= shift;
  }
  return RoundAndPack(negative, exponent, v.high, v.low);
}

// The operand's significand and exponent with a denormal taken at the smallest exponent.
struct Unpacked {
  int exponent;
  std::uint64_t m;
};
constexpr Unpacked Unpack(SoftExtended a) {
  const int e = BiasedExponent(a);
  return {e == 0 ? 1 : e, a.significand};
}
// The same with the leading bit moved to bit 63 (but for a zero).
constexpr Unpacked UnpackNormalized(SoftExtended a) {
  const Unpacked u = Unpack(a);
  if (u.m == 0) return u;
  const int shift = LeadingZeros(u.m);
  return {u.exponent - shift, u.m << shift};
}

constexpr SoftExtended PropagateNaN(SoftExtended a, SoftExtended b) {
  if (IsNaN(a) && IsNaN(b)) return Quiet(a.significand >= b.significand ? a : b);
  return Quiet(IsNaN(a) ? a : b);
}

// a + b where b carries the sign given (so that a - b is a + (-b)).
constexpr SoftExtended AddWithSign(SoftExtended a, SoftExtended b, bool bNegative) {
  const bool aNegative = IsNegative(a);
  if (BiasedExponent(a) == kExponentMask || BiasedExponent(b) == kExponentMask) {
    if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
    if (IsInfinity(a) && IsInfinity(b)) return aNegative == bNegative ? a : kDefaultNaN;
    return IsInfinity(a) ? a : Infinity(bNegative);
  }
  Unpacked x = Unpack(a), y = Unpack(b);
  bool xNegative = aNegative, yNegative = bNegative;
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.m < y.m)) {
    std::swap(x, y);
    std::swap(xNegative, yNegative);
  }
  // |x| >= |y|; y is aligned to x with 64 bits below and the rest sticky.
  const Wide aligned = ShiftRightSticky({y.m, 0}, x.exponent - y.exponent);
  if (xNegative == yNegative) {
    const std::uint64_t low = aligned.low;
    const std::uint64_t high = x.m + aligned.high;
    if (high < x.m) {  // a carry into bit 64
      const Wide v = ShiftRightSticky({high, low}, 1);
      return RoundAndPack(xNegative, x.exponent + 1, v.high | kLeadingBit, v.low);
    }
    return NormalizeRoundAndPack(xNegative, x.exponent, {high, low});
  }
  const std::uint64_t low = 0 - aligned.low;
  const std::uint64_t high = x.m - aligned.high - (aligned.low != 0);
  // An exact zero is positive under round to nearest.
  if (high == 0 && low == 0) return Zero(false);
  return NormalizeRoundAndPack(xNegative, x.exponent, {high, low});
}

}  // namespace soft

constexpr SoftExtended operator-(SoftExtended a) {
  return {a.significand, static_cast<std::uint16_t>(a.signExponent ^ soft::kSignBit)};
}
constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) {
  return soft::AddWithSign(a, b, soft::IsNegative(b));
}
constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) {
  return soft::AddWithSign(a, b, !soft::IsNegative(b));
}

constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
  using namespace soft;
  const bool negative = IsNegative(a) != IsNegative(b);
  if (BiasedExponent(a) == kExponentMask || BiasedExponent(b) == kExponentMask) {
    if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
    if (IsZero(a) || IsZero(b)) return kDefaultNaN;  // infinity times zero
    return Infinity(negative);
  }
  if (IsZero(a) || IsZero(b)) return Zero(negative);
  const Unpacked x = UnpackNormalized(a), y = UnpackNormalized(b);
  const Wide p = Multiply(x.m, y.m);
  return NormalizeRoundAndPack(negative, x.exponent + y.exponent - kBias + 1, p);
}

constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) {
  using namespace soft;
  const bool negative = IsNegative(a) != IsNegative(b);
  if (BiasedExponent(a) == kExponentMask || BiasedExponent(b) == kExponentMask) {
    if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
    if (IsInfinity(a)) return IsInfinity(b) ? kDefaultNaN : Infinity(negative);
    return Zero(negative);  // finite divided by infinity
  }
  if (IsZero(b)) return IsZero(a) ? kDefaultNaN : Infinity(negative);
  if (IsZero(a)) return Zero(negative);
  const Unpacked x = UnpackNormalized(a), y = UnpackNormalized(b);
  // x.m * 2^64 / y.m lies in [2^63, 2^65): once y.m is taken away where x.m >= y.m, the rest
  // is a 64-bit quotient.
  const bool wide = x.m >= y.m;
  std::uint64_t r;
  const std::uint64_t low = DivideWide(wide ? x.m - y.m : x.m, y.m, r);
  // The significand and the fraction of a unit left beyond it (half a unit as bit 63, the rest
  // as a sticky bit 0).
  std::uint64_t q;
  std::uint64_t rest;
  if (wide) {  // the quotient is 2^64 + low
    q = kLeadingBit | (low >> 1);
    rest = ((low & 1) != 0 ? kLeadingBit : 0) | (r != 0);
  } else {
    q = low;
    const std::uint64_t other = y.m - r;  // r / y.m against one half
    rest = r == 0 ? 0 : r > other ? kLeadingBit | 1 : r == other ? kLeadingBit : 1;
  }
  const int exponent = x.exponent - y.exponent + kBias - (wide ? 0 : 1);
  return RoundAndPack(negative, exponent, q, rest);
}

// The square root, rounded once; the root of -0 is -0, of anything else below zero the
// default NaN.
inline SoftExtended SquareRoot(SoftExtended a) {
  using namespace soft;
  if (IsNaN(a)) return Quiet(a);
  if (IsZero(a)) return a;
  if (IsNegative(a)) return kDefaultNaN;
  if (IsInfinity(a)) return a;
  const Unpacked x = UnpackNormalized(a);
  const int e = x.exponent - kBias;
  // N = m * 2^63 or m * 2^64, so that the power of two left over is even; its root has 64 bits.
  const bool odd = (e & 1) != 0;
  const Wide n = odd ? Wide{x.m, 0} : Wide{x.m >> 1, x.m << 63};
  // A first root from a double, within a few thousand units, then one Newton step and a final
  // correction by whole units.
  const double approximate = std::sqrt(std::ldexp(static_cast<double>(n.high), 64) + static_cast<double>(n.low));
  std::uint64_t q = approximate >= 0x1p64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(approximate);
  if (q < kLeadingBit) q = kLeadingBit;
  using U128 = unsigned __int128;
  const U128 wide = (static_cast<U128>(n.high) << 64) | n.low;
  {
    const U128 step = (static_cast<U128>(q) + wide / q) >> 1;
    q = step >> 64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(step);
  }
  auto square = [](std::uint64_t v) { return static_cast<U128>(v) * v; };
  while (square(q) > wide) --q;
  while (q != ~std::uint64_t{0} && square(q + 1) <= wide) ++q;
  const U128 remainder = wide - square(q);
  // The root lies above q + 1/2 exactly when the remainder exceeds q; it never equals it.
  const std::uint64_t rest = remainder == 0 ? 0 : remainder > q ? kLeadingBit | 1 : 1;
  return RoundAndPack(false, kBias + (e >> 1), q, rest);
}

// Comparisons as the unit makes them: unordered (a NaN) is false for all but !=, and the two
// zeros are equal.
namespace soft {
// -1, 0, 1 for a < b, a == b, a > b; neither may be a NaN.
constexpr int Compare(SoftExtended a, SoftExtended b) {
  if (IsZero(a) && IsZero(b)) return 0;
  const bool aNegative = IsNegative(a), bNegative = IsNegative(b);
  if (aNegative != bNegative) return aNegative ? -1 : 1;
  const int aExp = BiasedExponent(a), bExp = BiasedExponent(b);
  int magnitude = 0;
  if (aExp != bExp) {
    magnitude = aExp < bExp ? -1 : 1;
  } else if (a.significand != b.significand) {
    magnitude = a.significand < b.significand ? -1 : 1;
  }
  return aNegative ? -magnitude : magnitude;
}
}  // namespace soft

constexpr bool operator==(SoftExtended a, SoftExtended b) {
  return !soft::IsNaN(a) && !soft::IsNaN(b) && soft::Compare(a, b) == 0;
}
constexpr bool operator<(SoftExtended a, SoftExtended b) {
  return !soft::IsNaN(a) && !soft::IsNaN(b) && soft::Compare(a, b) < 0;
}
constexpr bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
constexpr bool operator<=(SoftExtended a, SoftExtended b) {
  return !soft::IsNaN(a) && !soft::IsNaN(b) && soft::Compare(a, b) <= 0;
}
constexpr bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

constexpr SoftExtended Abs(SoftExtended a) {
  return {a.significand, static_cast<std::uint16_t>(a.signExponent & soft::kExponentMask)};
}

// ---- Conversions. ----

constexpr SoftExtended::SoftExtended(int v) {
  if (v == 0) return;
  const bool negative = v < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(v))
                                           : static_cast<std::uint64_t>(v);
  const int shift = soft::LeadingZeros(magnitude);
  significand = magnitude << shift;
  signExponent = static_cast<std::uint16_t>((negative ? soft::kSignBit : 0) | (soft::kBias + 63 - shift));
}

namespace soft {
// A binary floating-point value with the given fraction width and exponent bias, from its
// fields, made exact in the wider format.
constexpr SoftExtended FromBinary(bool negative, int biased, std::uint64_t fraction, int fractionBits,
                                  int bias, int maxBiased) {
  const std::uint16_t sign = negative ? kSignBit : 0;
  if (biased == maxBiased) {
    if (fraction == 0) return Infinity(negative);
    return {kLeadingBit | (kLeadingBit >> 1) | (fraction << (63 - fractionBits)),
            static_cast<std::uint16_t>(sign | kExponentMask)};
  }
  if (biased == 0) {
    if (fraction == 0) return Zero(negative);
    const int shift = LeadingZeros(fraction);
    // fraction * 2^(1 - bias - fractionBits)
    return {fraction << shift,
            static_cast<std::uint16_t>(sign | (kBias + 1 - bias - fractionBits + 63 - shift))};
  }
  return {kLeadingBit | (fraction << (63 - fractionBits)),
          static_cast<std::uint16_t>(sign | (biased - bias + kBias))};
}
}  // namespace soft

constexpr SoftExtended::SoftExtended(float v) {
  const std::uint32_t bits = __builtin_bit_cast(std::uint32_t, v);
  *this = soft::FromBinary((bits >> 31) != 0, static_cast<int>((bits >> 23) & 0xFF), bits & 0x7FFFFF, 23, 127, 255);
}

constexpr SoftExtended::SoftExtended(double v) {
  const std::uint64_t bits = __builtin_bit_cast(std::uint64_t, v);
  *this = soft::FromBinary((bits >> 63) != 0, static_cast<int>((bits >> 52) & 0x7FF),
                           bits & ((std::uint64_t{1} << 52) - 1), 52, 1023, 2047);
}

constexpr SoftExtended::SoftExtended(long double v) {
  if (std::is_constant_evaluated()) {
    // By arithmetic alone, for the constants: scale into [2^63, 2^64) by powers of two.
    if (v == 0) {
      *this = soft::Zero(v < 0 || 1 / v < 0);
      return;
    }
    const bool negative = v < 0;
    long double a = negative ? -v : v;
    int exponent = 63;
    while (a >= 0x1p64L) {
      a /= 2;
      ++exponent;
    }
    while (a < 0x1p63L) {
      a *= 2;
      --exponent;
    }
    *this = SoftExtended{static_cast<std::uint64_t>(a),
                         static_cast<std::uint16_t>((negative ? soft::kSignBit : 0) | (soft::kBias + exponent))};
    return;
  }
#if __LDBL_MANT_DIG__ == 64
  unsigned char bytes[10];
  std::memcpy(bytes, &v, sizeof bytes);
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&signExponent, bytes + 8, sizeof signExponent);
#elif __LDBL_MANT_DIG__ == 113
  std::uint64_t halves[2];
  std::memcpy(halves, &v, sizeof halves);
  const std::uint64_t low = halves[__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 0 : 1];
  const std::uint64_t high = halves[__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1 : 0];
  const bool negative = (high >> 63) != 0;
  const int biased = static_cast<int>((high >> 48) & 0x7FFF);
  const std::uint64_t fractionHigh = high & ((std::uint64_t{1} << 48) - 1);
  if (biased == 0x7FFF) {
    *this = (fractionHigh | low) == 0 ? soft::Infinity(negative) : soft::kDefaultNaN;
  } else if (biased == 0) {
    *this = soft::Zero(negative);  // binary128 denormals lie far below the 80-bit range
  } else {
    // 1.fraction (112 bits) rounded to 64 significant bits.
    const std::uint64_t m = soft::kLeadingBit | (fractionHigh << 15) | (low >> 49);
    *this = soft::RoundAndPack(negative, biased, m, low << 15);
  }
#else
  *this = SoftExtended(static_cast<double>(v));
#endif
}

constexpr SoftExtended::operator std::int64_t() const {
  using namespace soft;
  const int e = BiasedExponent(*this) - kBias;
  if (e < 0) return 0;
  const std::uint64_t magnitude = e >= 63 ? significand : significand >> (63 - e);
  return static_cast<std::int64_t>(IsNegative(*this) ? 0 - magnitude : magnitude);
}

namespace soft {
// The value rounded to nearest even into a binary format with the given fraction width,
// bias and largest biased exponent, as its bits.
inline std::uint64_t ToBinary(SoftExtended a, int fractionBits, int bias, int maxBiased) {
  const std::uint64_t sign = std::uint64_t{IsNegative(a)} << (fractionBits + (fractionBits == 23 ? 8 : 11));
  const std::uint64_t infinity = static_cast<std::uint64_t>(maxBiased) << fractionBits;
  if (IsNaN(a)) return sign | infinity | (std::uint64_t{1} << (fractionBits - 1)) | ((a.significand << 1) >> (64 - fractionBits));
  if (IsInfinity(a)) return sign | infinity;
  if (IsZero(a)) return sign;
  const Unpacked x = UnpackNormalized(a);
  int biased = x.exponent - kBias + bias;
  const int dropped = 63 - fractionBits;  // bits below the target's unit
  Wide v{x.m, 0};
  if (biased <= 0) {
    v = ShiftRightSticky(v, 1 - biased);
    biased = 0;
  }
  std::uint64_t kept = v.high >> dropped;
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  const std::uint64_t below = v.high & ((std::uint64_t{1} << dropped) - 1);
  const bool sticky = v.low != 0;
  if (below > half || (below == half && (sticky || (kept & 1) != 0))) ++kept;
  // kept holds the leading bit at fractionBits for a normal: a carry out of it or into it
  // moves the exponent, which the sum below does by itself.
  if (biased == 0) return sign | kept;  // a denormal, or the smallest normal after rounding
  const std::uint64_t bits = (static_cast<std::uint64_t>(biased - 1) << fractionBits) + kept;
  if ((bits >> fractionBits) >= static_cast<std::uint64_t>(maxBiased)) return sign | infinity;
  return sign | bits;
}
}  // namespace soft

inline SoftExtended::operator float() const {
  return __builtin_bit_cast(float, static_cast<std::uint32_t>(soft::ToBinary(*this, 23, 127, 255)));
}

inline SoftExtended::operator double() const {
  return __builtin_bit_cast(double, soft::ToBinary(*this, 52, 1023, 2047));
}

inline SoftExtended::operator long double() const {
#if __LDBL_MANT_DIG__ == 64
  long double v = 0;
  unsigned char bytes[10];
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + 8, &signExponent, sizeof signExponent);
  std::memcpy(&v, bytes, sizeof bytes);
  return v;
#elif __LDBL_MANT_DIG__ == 113
  using namespace soft;
  const bool negative = IsNegative(*this);
  std::uint64_t high = std::uint64_t{negative} << 63;
  std::uint64_t low = 0;
  if (IsNaN(*this)) {
    high |= (std::uint64_t{0x7FFF} << 48) | (std::uint64_t{1} << 47);
  } else if (IsInfinity(*this)) {
    high |= std::uint64_t{0x7FFF} << 48;
  } else if (!IsZero(*this)) {
    // The 113-bit significand; an 80-bit denormal is a binary128 denormal, held exactly.
    const Unpacked x = UnpackNormalized(*this);
    Wide m{x.m >> 15, x.m << 49};
    int biased = x.exponent;
    if (biased <= 0) {
      m = ShiftRightSticky(m, 1 - biased);
      biased = 0;
    }
    high |= (static_cast<std::uint64_t>(biased) << 48) | (m.high & ((std::uint64_t{1} << 48) - 1));
    low = m.low;
  }
  std::uint64_t halves[2];
  halves[__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 0 : 1] = low;
  halves[__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1 : 0] = high;
  long double v = 0;
  std::memcpy(&v, halves, sizeof v);
  return v;
#else
  return static_cast<double>(*this);
#endif
}

}  // namespace chroma
