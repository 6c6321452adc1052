// The 6-byte real of the pattern engine: sign, 8-bit exponent, 40-bit significand.
// Every table lookup takes and returns one, and the catalogue rounds some intermediates to it.
#pragma once

#include <cstdint>
#include <cstring>

#include "patterns/soft_extended.h"

namespace chroma {

// Zero when Exponent is 0; otherwise (-1)^Negative * (1 + Fraction / 2^39) * 2^(Exponent - 129).
// Fraction holds the 39 stored bits below the hidden leading one.
struct Real48 {
  std::uint8_t Exponent = 0;
  bool Negative = false;
  std::uint64_t Fraction = 0;
};

constexpr std::uint64_t kReal48FractionMask = (std::uint64_t{1} << 39) - 1;

// Rounds an extended real to the nearest Real48, ties away from zero (only the highest
// dropped bit of the 64-bit significand decides). Magnitudes below 2^-128 give zero.
// A magnitude that would round to 2^127 or more, infinity included, gives the largest
// Real48 of the same sign; a NaN gives zero.
[[gnu::always_inline]] inline Real48 ToReal48(long double v);
[[gnu::always_inline]] inline Real48 ToReal48(SoftExtended v);

// The magnitudes the fast path does not handle: infinity, NaN, 2^127 and more.
Real48 ToReal48OutOfRange(bool negative, bool isNaN);

// Exact: every Real48 is a double.
[[gnu::always_inline]] inline double ToDouble(Real48 r) {
  if (r.Exponent == 0) return 0.0;
  const std::uint64_t bits = (std::uint64_t{r.Negative} << 63) |
                             (std::uint64_t(r.Exponent - 129 + 1023) << 52) |
                             ((r.Fraction & kReal48FractionMask) << 13);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

inline long double ToExtended(Real48 r) { return ToDouble(r); }

// The extended format holds M, the 64-bit significand with an explicit leading bit, in its
// first 8 bytes, and the sign with the 15-bit biased exponent in the next 2.
// The value is stored as exactly its 10 bytes and read back as 8 and 2; left to itself the
// compiler reads the padding with the exponent, and that read waits for the store to retire.
[[gnu::always_inline]] inline void SplitExtended(long double v, std::uint64_t& significand,
                                                 std::uint16_t& signExponent) {
  static_assert(sizeof(long double) >= 10, "the pattern engine needs the 80-bit extended format");
  unsigned char bytes[10];
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  asm("fstpt %0" : "=m"(bytes) : "t"(v) : "st");
#else
  std::memcpy(bytes, &v, sizeof bytes);
#endif
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&signExponent, bytes + 8, sizeof signExponent);
}

// The rounding from the fields of the extended format.
[[gnu::always_inline]] inline Real48 ToReal48(std::uint64_t significand, std::uint16_t signExponent) {
  const bool negative = (signExponent >> 15) != 0;
  const int biased = signExponent & 0x7FFF;
  // Zero, denormals (far below 2^-128) and unnormals carry no leading bit.
  if (biased == 0 || (significand >> 63) == 0) return Real48{};
  int exponent = biased - 16383;  // E: 2^E <= |v| < 2^(E+1)
  if (exponent <= -129) return Real48{};
  if (biased == 0x7FFF) return ToReal48OutOfRange(negative, (significand << 1) != 0);

  std::uint64_t kept = (significand >> 24) + ((significand >> 23) & 1);  // top 40 bits, rounded
  if (kept == (std::uint64_t{1} << 40)) {
    kept = std::uint64_t{1} << 39;
    ++exponent;
  }
  if (exponent >= 127) return ToReal48OutOfRange(negative, false);
  return Real48{static_cast<std::uint8_t>(exponent + 129), negative, kept & kReal48FractionMask};
}

[[gnu::always_inline]] inline Real48 ToReal48(long double v) {
  std::uint64_t significand;
  std::uint16_t signExponent;
  SplitExtended(v, significand, signExponent);
  return ToReal48(significand, signExponent);
}

[[gnu::always_inline]] inline Real48 ToReal48(SoftExtended v) { return ToReal48(v.significand, v.signExponent); }

}  // namespace chroma
