// The number model of the pattern formulas and the sub-expressions they share.
//
// Inside a formula x and y are the pixel position as exact reals, X and Y the same position
// as 16-bit integer terms. I(e) is an integer term [e]: e is built from X, Y and integer
// constants with +, - and *, wraps in 16-bit two's complement and is then read as a real.
// Every other operation is one extended-precision operation, applied left to right as C++
// groups it, so a formula reads exactly like its definition.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "video/exact_functions.h"
#include "patterns/real48.h"
#include "video/trig_tables.h"

namespace chroma::patterns {

using Real = long double;

// A 16-bit integer term; +, - and * wrap modulo 2^16.
struct Word {
  std::uint16_t bits;
  constexpr Word(int v) : bits(static_cast<std::uint16_t>(static_cast<unsigned>(v))) {}
};

constexpr Word operator+(Word a, Word b) { return Word(static_cast<int>(a.bits + b.bits)); }
constexpr Word operator-(Word a, Word b) { return Word(static_cast<int>(a.bits - b.bits)); }
constexpr Word operator*(Word a, Word b) {
  return Word(static_cast<int>(static_cast<std::uint16_t>(std::uint32_t{a.bits} * b.bits)));
}

// [e]: the wrapped integer term as a real.
inline Real I(Word e) { return static_cast<std::int16_t>(e.bits); }

// S(e), C(e): FastSin and FastCos of e rounded to Real48, as reals. Their result is a table
// entry converted exactly, so the entry is read as a real directly.
[[gnu::always_inline]] inline Real S(Real e) { return SineTable[TrigIndex(ToReal48(e))]; }
[[gnu::always_inline]] inline Real C(Real e) { return CosineTable[TrigIndex(ToReal48(e))]; }

// R(e): e rounded to Real48 and used further as a real.
[[gnu::always_inline]] inline Real R(Real e) { return ToExtended(ToReal48(e)); }

// sq(e): e times itself, e evaluated once.
inline Real sq(Real e) { return e * e; }

// T(e): truncation toward zero to 32 bits; a value outside the 32-bit range (or a NaN)
// gives -2^31.
// Within the range, adding 1.5 * 2^63 rounds e to the nearest integer r and leaves r in the
// low bits of the significand; one step back toward zero where r passed e gives the
// truncation, without switching the rounding mode of the unit.
[[gnu::always_inline]] inline std::int32_t T(Real e) {
  if (!(e > -2147483649.0L && e < 2147483648.0L)) return std::numeric_limits<std::int32_t>::min();
  constexpr Real kShift = 0x1.8p63L;
  const Real shifted = e + kShift;
  const Real nearest = shifted - kShift;
  std::uint64_t significand;
  std::uint16_t signExponent;
  SplitExtended(shifted, significand, signExponent);
  std::uint32_t n = static_cast<std::uint32_t>(significand);
  if (e >= 0) {
    n -= static_cast<std::uint32_t>(nearest > e);
  } else {
    n += static_cast<std::uint32_t>(nearest < e);
  }
  return static_cast<std::int32_t>(n);
}

// n × T(e) as a 32-bit integer product, wrapping.
inline std::int32_t Times(int n, std::int32_t t) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(t));
}

// T(e) div n: 32-bit quotient toward zero, for a small positive n.
inline std::int32_t Div(std::int32_t t, int n) { return t / n; }

// ---- Shared terms. Each takes exactly the forms of x and y its expression uses. ----

// Q = S(x / 100) × S(y / 65)
inline Real Q(Real x, Real y) { return S(x / 100) * S(y / 65); }

// B1 = S([x+200] / (S([50 × y]) − 30) + C([2 × x + 100 + y] / 20))
inline Real B1(Word X, Word Y) {
  return S(I(X + 200) / (S(I(50 * Y)) - 30) + C(I(2 * X + 100 + Y) / 20));
}

// B2 = S([x+200] / ((S([50 × y]) − 30) × 2) + C([2 × x + 100 + y] / 40))
inline Real B2(Word X, Word Y) {
  return S(I(X + 200) / ((S(I(50 * Y)) - 30) * 2) + C(I(2 * X + 100 + Y) / 40));
}

// B3 = S((x / 4 + 150) / (S(y / 4 × 50) − 30) + C((x / 4 + 200 + y / 8) / 10))
inline Real B3(Real x, Real y) {
  return S((x / 4 + 150) / (S(y / 4 * 50) - 30) + C((x / 4 + 200 + y / 8) / 10));
}

// W = S(x / [y+50] + C([x+y] / 10))
inline Real W(Real x, Word X, Word Y) { return S(x / I(Y + 50) + C(I(X + Y) / 10)); }

// L = S([x+70] / [y+70] + C(x / 50) − S(y / 30))
inline Real L(Real x, Real y, Word X, Word Y) {
  return S(I(X + 70) / I(Y + 70) + C(x / 50) - S(y / 30));
}

// V = S(x / 51) / S([y+1] / 32)
inline Real V(Real x, Word Y) { return S(x / 51) / S(I(Y + 1) / 32); }

// H = S([y−100] / 100 / S([x+12] / 110)) × 40 + S([x−160] / 100 / C([y+56] / 100)) × 40
inline Real H(Word X, Word Y) {
  return S(I(Y - 100) / 100 / S(I(X + 12) / 110)) * 40 +
         S(I(X - 160) / 100 / C(I(Y + 56) / 100)) * 40;
}

// D1 = [319−x] / 40 × [199−y] / 40
inline Real D1(Word X, Word Y) { return I(319 - X) / 40 * I(199 - Y) / 40; }

// D2 = x / 40 × y / 40
inline Real D2(Real x, Real y) { return x / 40 * y / 40; }

// Z = sq((x / 12 + 200) × sqrt(y / 400))
inline Real Z(Real x, Real y) { return sq((x / 12 + 200) * std::sqrt(y / 400)); }

// G = x / 5 × S(y / 2) + y / 5 × S(x / 2)
inline Real G(Real x, Real y) { return x / 5 * S(y / 2) + y / 5 * S(x / 2); }

// The formulas of patterns 0..34 and 35..68; the result is the final 32-bit integer.
std::int32_t CatalogueValue0To34(std::uint8_t pattern, Real x, Real y, Word X, Word Y);
std::int32_t CatalogueValue35To68(std::uint8_t pattern, Real x, Real y, Word X, Word Y);

}  // namespace chroma::patterns
