// Table sine and cosine: a step of one thousandth of a radian, the magnitude of the
// argument, and a wrap at 6.283. The pattern formulas take all their table values from here.
#pragma once

#include <array>
#include <cstdint>

#include "patterns/real48.h"

namespace chroma {

constexpr int kTrigTableSize = 6284;
constexpr std::uint32_t kTrigPeriod = 6283;  // the last entry is built but never read

// Entry i: sine (cosine) of i/1000 rounded to single precision, computed in extended
// precision and rounded to single precision. Filled once by BuildTrigTables.
extern std::array<float, kTrigTableSize> SineTable;
extern std::array<float, kTrigTableSize> CosineTable;

void BuildTrigTables();

// n mod 6283 for n < 2^31 by a multiplication: (n * 699991487) >> 42 is n div 6283 exactly in
// that range, since 699991487 * 6283 - 2^42 = 1717 and 2^31 * 1717 < 2^42.
[[gnu::always_inline]] inline std::uint32_t Mod6283(std::uint32_t n) {
  const auto quotient = static_cast<std::uint32_t>((std::uint64_t{n} * 699991487u) >> 42);
  return n - quotient * kTrigPeriod;
}

// Index of the entry for x: Trunc(|x| * 1000) mod 6283, formed exactly in integers.
// Where |x| * 1000 reaches 2^31 the truncation has no 32-bit result; such arguments read
// entry 0 (FastSin gives 0, FastCos gives 1).
[[gnu::always_inline]] inline std::uint32_t TrigIndex(Real48 x) {
  if (x.Exponent == 0) return 0;
  // |x| * 1000 = significand * 1000 * 2^(Exponent - 168), significand = 2^39 + Fraction.
  const std::uint64_t scaled =
      ((std::uint64_t{1} << 39) | (x.Fraction & kReal48FractionMask)) * 1000;  // < 2^50
  if (x.Exponent >= 168) return 0;  // at least 2^49: out of range
  const int shift = 168 - x.Exponent;
  if (shift >= 64) return 0;
  const std::uint64_t n = scaled >> shift;
  if (n >= (std::uint64_t{1} << 31)) return 0;
  return Mod6283(static_cast<std::uint32_t>(n));
}

// A table entry as a Real48; every entry is zero or a normal single of magnitude <= 1.
[[gnu::always_inline]] inline Real48 TableEntryToReal48(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  if (exponent == 0) return Real48{};
  return Real48{static_cast<std::uint8_t>(exponent + 2), (bits >> 31) != 0,
                std::uint64_t{bits & 0x7FFFFF} << 16};
}

[[gnu::always_inline]] inline Real48 FastSin(Real48 x) { return TableEntryToReal48(SineTable[TrigIndex(x)]); }
[[gnu::always_inline]] inline Real48 FastCos(Real48 x) { return TableEntryToReal48(CosineTable[TrigIndex(x)]); }

}  // namespace chroma
