// The number model of the pattern formulas and the sub-expressions they share.
//
// Inside a formula x and y are the pixel position as exact reals, X and Y the same position
// as 16-bit integer terms. I(e) is an integer term [e]: e is built from X, Y and integer
// constants with +, - and *, wraps in 16-bit two's complement and is then read as a real.
// Every other operation is one extended-precision operation, applied left to right as C++
// groups it, so a formula reads exactly like its definition.
//
// A texture is rendered a column at a time: each pattern has its own loop down the column
// with its formula inlined. The formulas are written once over the form of their operands:
// Real and Word for one pixel, or Lanes<Real, N> and Lanes<Word, N> for N pixels of the
// column evaluated side by side. On lanes every operation is the same operation applied to
// each pixel in turn, so each pixel gets exactly its own value; the pixels' chains are
// independent and the processor overlaps their latencies.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "patterns/exact_functions.h"
#include "patterns/extended.h"
#include "patterns/real48.h"
#include "patterns/trig_tables.h"
#include "state/program_state.h"

namespace chroma::patterns {

using Real = Extended;

// A 16-bit integer term; +, - and * wrap modulo 2^16.
struct Word {
  std::uint16_t bits;
  constexpr Word() : bits(0) {}
  constexpr Word(int v) : bits(static_cast<std::uint16_t>(static_cast<unsigned>(v))) {}
};

constexpr Word operator+(Word a, Word b) { return Word(static_cast<int>(a.bits + b.bits)); }
constexpr Word operator-(Word a, Word b) { return Word(static_cast<int>(a.bits - b.bits)); }
constexpr Word operator*(Word a, Word b) {
  return Word(static_cast<int>(static_cast<std::uint16_t>(std::uint32_t{a.bits} * b.bits)));
}

// [e]: the wrapped integer term as a real.
[[gnu::always_inline]] inline Real I(Word e) { return static_cast<std::int16_t>(e.bits); }

// The table index of e from its 64-bit significand M and its exponent E, in one step.
// ToReal48 gives |e| = K * 2^(E - 39) with K = (M div 2^24) + bit 23 of M, 2^39 <= K <= 2^40;
// K = 2^40 is the carry into the exponent and names the same value, so it needs no step of
// its own. Trunc(|e| * 1000) is then (K * 1000) >> (39 - E). Whatever rounds to zero in
// Real48 (below 2^-128, zero, denormals) has a shift of 64 or more and reads entry 0; so does
// everything too large for the 32-bit truncation, infinities and NaNs included, as in
// TrigIndex.
[[gnu::always_inline]] inline std::uint32_t IndexFromSignificand(std::uint64_t significand,
                                                                 std::uint32_t exponent) {
  const std::uint32_t shift = 39u - exponent;  // wraps when E > 39
  if ((significand >> 63) == 0 || shift >= 64) return 0;
  const std::uint64_t kept = (significand >> 24) + ((significand >> 23) & 1);
  const std::uint64_t n = (kept * 1000) >> shift;
  if (n >= (std::uint64_t{1} << 31)) return 0;
  return Mod6283(static_cast<std::uint32_t>(n));
}

[[gnu::always_inline]] inline std::uint32_t LookupIndexOfExtended(long double e) {
  std::uint64_t significand;
  std::uint16_t signExponent;
  SplitExtended(e, significand, signExponent);
  return IndexFromSignificand(significand, (signExponent & 0x7FFFu) - 16383u);
}

// The nearest double d of e, which the unit stores far faster than the 80-bit format, with
// its bits. Real48 rounding needs bits 23..63 of M; d keeps bits 11..63, rounded at bit 11.
// That rounding changes bits 23..63 only when its carry runs through bits 11..22, and then
// leaves them all zero: the result says whether d can stand in for e. Where it can, d also
// has the exponent of e. A double's exponent covers every e with a Real48 between 2^-128 and
// 2^127; beyond it e becomes infinity, below it zero.
[[gnu::always_inline]] inline bool NearestDoubleKeepsReal48(long double e, std::uint64_t& bits) {
  const double d = static_cast<double>(e);
  std::memcpy(&bits, &d, sizeof bits);
  return (bits & 0xFFF) != 0 || static_cast<long double>(d) == e;
}

// TrigIndex(ToReal48(e)): from the nearest double where it stands in for e, else from the
// 80-bit format.
[[gnu::always_inline]] inline std::uint32_t LookupIndex(long double e) {
  std::uint64_t bits;
  if (!NearestDoubleKeepsReal48(e, bits)) return LookupIndexOfExtended(e);
  const std::uint32_t biased = (bits >> 52) & 0x7FF;
  if (biased == 0) return 0;  // zero or a denormal: far below 2^-128
  const std::uint64_t significand = (bits << 11) | (std::uint64_t{1} << 63);
  return IndexFromSignificand(significand, biased - 1023u);
}

// On SoftExtended the fields are at hand.
[[gnu::always_inline]] inline std::uint32_t LookupIndex(SoftExtended e) {
  return IndexFromSignificand(e.significand, (e.signExponent & 0x7FFFu) - 16383u);
}

// S(e), C(e): FastSin and FastCos of e rounded to Real48, as reals. Their result is a table
// entry converted exactly, so the entry is read as a real directly.
[[gnu::always_inline]] inline Real S(Real e) { return SineTable[LookupIndex(e)]; }
[[gnu::always_inline]] inline Real C(Real e) { return CosineTable[LookupIndex(e)]; }

// R(e): e rounded to Real48 and used further as a real. A value with no more than the 40
// significant bits of a Real48 (most sums of table entries) is its own rounding. Otherwise,
// on the bits of the double, adding half a unit of the 40-bit significand and clearing what
// lies below it rounds ties away from zero, and a carry moves into the exponent as it should.
[[gnu::always_inline]] inline long double R(long double e) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  constexpr std::uint64_t kSmallest = std::uint64_t{1023 - 128} << 52;  // 2^-128
  constexpr std::uint64_t kBeyond = std::uint64_t{1023 + 127} << 52;    // 2^127
  std::uint64_t bits;
  if (NearestDoubleKeepsReal48(e, bits)) {
    const std::uint64_t magnitude = bits & ~kSign;
    if (magnitude < kSmallest) return 0;
    // With bits 0..11 clear, d stands in for e only by being e.
    if ((bits & 0x1FFF) == 0 && magnitude < kBeyond) return e;
    const std::uint64_t rounded = (magnitude + (std::uint64_t{1} << 12)) & ~std::uint64_t{0x1FFF};
    if (rounded < kBeyond) return __builtin_bit_cast(double, rounded | (bits & kSign));
  }
  return ToExtended(ToReal48(e));
}

[[gnu::always_inline]] inline SoftExtended R(SoftExtended e) { return SoftExtended{ToDouble(ToReal48(e))}; }

// sq(e): e times itself, e evaluated once.
[[gnu::always_inline]] inline Real sq(Real e) { return e * e; }

// sin(e), cos(e), sqrt(e): the exact functions.
using chroma::Cos;
using chroma::Sin;
[[gnu::always_inline]] inline long double Sqrt(long double e) { return std::sqrt(e); }
[[gnu::always_inline]] inline SoftExtended Sqrt(SoftExtended e) { return SquareRoot(e); }

// T(e): truncation toward zero to 32 bits; a value outside the 32-bit range (or a NaN)
// gives -2^31.
// Within the range, adding and taking away 1.5 * 2^63 rounds e to the nearest integer r,
// without switching the rounding mode of the unit; r is exact as a double, and one step
// back toward zero where r passed e gives the truncation.
[[gnu::always_inline]] inline std::int32_t T(long double e) {
  if (!(e > -2147483649.0L && e < 2147483648.0L)) return std::numeric_limits<std::int32_t>::min();
  constexpr long double kShift = 0x1.8p63L;
  const long double nearest = (e + kShift) - kShift;
  auto n = static_cast<std::uint32_t>(static_cast<std::int64_t>(static_cast<double>(nearest)));
  if (e >= 0) {
    n -= static_cast<std::uint32_t>(nearest > e);
  } else {
    n += static_cast<std::uint32_t>(nearest < e);
  }
  return static_cast<std::int32_t>(n);
}

// On SoftExtended the truncation is taken from the fields.
[[gnu::always_inline]] inline std::int32_t T(SoftExtended e) {
  constexpr std::int32_t kOutOfRange = std::numeric_limits<std::int32_t>::min();
  if (soft::IsNaN(e)) return kOutOfRange;
  const int exponent = soft::BiasedExponent(e) - soft::kBias;
  if (exponent < 0) return 0;  // zero, denormals and everything below 1
  if (exponent > 31) return kOutOfRange;
  const std::uint64_t magnitude = e.significand >> (63 - exponent);  // |e| truncated, < 2^32
  const bool negative = soft::IsNegative(e);
  if (magnitude > (negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1)) return kOutOfRange;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude));
}

// n × T(e) as a 32-bit integer product, wrapping.
[[gnu::always_inline]] inline std::int32_t Times(int n, std::int32_t t) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(t));
}

// T(e) div n: 32-bit quotient toward zero, for a small positive n.
[[gnu::always_inline]] inline std::int32_t Div(std::int32_t t, int n) { return t / n; }

// ---- N pixels side by side. ----

template <class E, int N>
struct Lanes {
  E lane[N];
  Lanes() = default;
  // A constant of the formula, the same in every lane.
  template <class K>
    requires std::is_constructible_v<E, K>
  constexpr Lanes(K e) {
    for (int k = 0; k < N; ++k) lane[k] = E(e);
  }
};

template <class E, int N, class F>
[[gnu::always_inline]] inline auto EachLane(const Lanes<E, N>& a, F f) {
  Lanes<decltype(f(a.lane[0])), N> r;
  for (int k = 0; k < N; ++k) r.lane[k] = f(a.lane[k]);
  return r;
}

template <class E, int N, class F>
[[gnu::always_inline]] inline auto EachLane(const Lanes<E, N>& a, const Lanes<E, N>& b, F f) {
  Lanes<decltype(f(a.lane[0], b.lane[0])), N> r;
  for (int k = 0; k < N; ++k) r.lane[k] = f(a.lane[k], b.lane[k]);
  return r;
}

#define CHROMA_LANE_OPERATOR(op)                                                          \
  template <class E, int N>                                                               \
  [[gnu::always_inline]] inline Lanes<E, N> operator op(const Lanes<E, N>& a,             \
                                                        const Lanes<E, N>& b) {           \
    return EachLane(a, b, [](E u, E v) { return u op v; });                               \
  }                                                                                       \
  template <class E, int N, class K>                                                      \
  [[gnu::always_inline]] inline Lanes<E, N> operator op(const Lanes<E, N>& a, K b) {      \
    return a op Lanes<E, N>(b);                                                           \
  }                                                                                       \
  template <class E, int N, class K>                                                      \
  [[gnu::always_inline]] inline Lanes<E, N> operator op(K a, const Lanes<E, N>& b) {      \
    return Lanes<E, N>(a) op b;                                                           \
  }
CHROMA_LANE_OPERATOR(+)
CHROMA_LANE_OPERATOR(-)
CHROMA_LANE_OPERATOR(*)
CHROMA_LANE_OPERATOR(/)
#undef CHROMA_LANE_OPERATOR

template <int N> using RealLanes = Lanes<Real, N>;
template <int N> using WordLanes = Lanes<Word, N>;
template <int N> using IntLanes = Lanes<std::int32_t, N>;

template <int N> [[gnu::always_inline]] inline RealLanes<N> I(const WordLanes<N>& e) {
  return EachLane(e, [](Word w) { return I(w); });
}
template <int N> [[gnu::always_inline]] inline RealLanes<N> S(const RealLanes<N>& e) {
  return EachLane(e, [](Real v) { return S(v); });
}
template <int N> [[gnu::always_inline]] inline RealLanes<N> C(const RealLanes<N>& e) {
  return EachLane(e, [](Real v) { return C(v); });
}
template <int N> [[gnu::always_inline]] inline RealLanes<N> R(const RealLanes<N>& e) {
  return EachLane(e, [](Real v) { return R(v); });
}
template <int N> [[gnu::always_inline]] inline RealLanes<N> sq(const RealLanes<N>& e) {
  return e * e;
}
template <int N> [[gnu::always_inline]] inline RealLanes<N> Sin(const RealLanes<N>& e) {
  return EachLane(e, [](Real v) { return Sin(v); });
}
template <int N> [[gnu::always_inline]] inline RealLanes<N> Cos(const RealLanes<N>& e) {
  return EachLane(e, [](Real v) { return Cos(v); });
}
template <int N> [[gnu::always_inline]] inline RealLanes<N> Sqrt(const RealLanes<N>& e) {
  return EachLane(e, [](Real v) { return Sqrt(v); });
}
template <int N> [[gnu::always_inline]] inline IntLanes<N> T(const RealLanes<N>& e) {
  return EachLane(e, [](Real v) { return T(v); });
}
template <int N> [[gnu::always_inline]] inline IntLanes<N> Times(int n, const IntLanes<N>& t) {
  return EachLane(t, [n](std::int32_t v) { return Times(n, v); });
}
template <int N> [[gnu::always_inline]] inline IntLanes<N> Div(const IntLanes<N>& t, int n) {
  return EachLane(t, [n](std::int32_t v) { return Div(v, n); });
}

// ---- Shared terms. Each takes exactly the forms of x and y its expression uses. ----

// Q = S(x / 100) × S(y / 65)
template <class Real> [[gnu::always_inline]] inline Real Q(Real x, Real y) { return S(x / 100) * S(y / 65); }

// B1 = S([x+200] / (S([50 × y]) − 30) + C([2 × x + 100 + y] / 20))
template <class Word> [[gnu::always_inline]] inline auto B1(Word X, Word Y) {
  return S(I(X + 200) / (S(I(50 * Y)) - 30) + C(I(2 * X + 100 + Y) / 20));
}

// B2 = S([x+200] / ((S([50 × y]) − 30) × 2) + C([2 × x + 100 + y] / 40))
template <class Word> [[gnu::always_inline]] inline auto B2(Word X, Word Y) {
  return S(I(X + 200) / ((S(I(50 * Y)) - 30) * 2) + C(I(2 * X + 100 + Y) / 40));
}

// B3 = S((x / 4 + 150) / (S(y / 4 × 50) − 30) + C((x / 4 + 200 + y / 8) / 10))
template <class Real> [[gnu::always_inline]] inline Real B3(Real x, Real y) {
  return S((x / 4 + 150) / (S(y / 4 * 50) - 30) + C((x / 4 + 200 + y / 8) / 10));
}

// W = S(x / [y+50] + C([x+y] / 10))
template <class Real, class Word> [[gnu::always_inline]] inline Real W(Real x, Word X, Word Y) { return S(x / I(Y + 50) + C(I(X + Y) / 10)); }

// L = S([x+70] / [y+70] + C(x / 50) − S(y / 30))
template <class Real, class Word> [[gnu::always_inline]] inline Real L(Real x, Real y, Word X, Word Y) {
  return S(I(X + 70) / I(Y + 70) + C(x / 50) - S(y / 30));
}

// V = S(x / 51) / S([y+1] / 32)
template <class Real, class Word> [[gnu::always_inline]] inline Real V(Real x, Word Y) { return S(x / 51) / S(I(Y + 1) / 32); }

// H = S([y−100] / 100 / S([x+12] / 110)) × 40 + S([x−160] / 100 / C([y+56] / 100)) × 40
template <class Word> [[gnu::always_inline]] inline auto H(Word X, Word Y) {
  return S(I(Y - 100) / 100 / S(I(X + 12) / 110)) * 40 +
         S(I(X - 160) / 100 / C(I(Y + 56) / 100)) * 40;
}

// D1 = [319−x] / 40 × [199−y] / 40
template <class Word> [[gnu::always_inline]] inline auto D1(Word X, Word Y) { return I(319 - X) / 40 * I(199 - Y) / 40; }

// D2 = x / 40 × y / 40
template <class Real> [[gnu::always_inline]] inline Real D2(Real x, Real y) { return x / 40 * y / 40; }

// Z = sq((x / 12 + 200) × sqrt(y / 400))
template <class Real> [[gnu::always_inline]] inline Real Z(Real x, Real y) { return sq((x / 12 + 200) * Sqrt(y / 400)); }

// G = x / 5 × S(y / 2) + y / 5 × S(x / 2)
template <class Real> [[gnu::always_inline]] inline Real G(Real x, Real y) { return x / 5 * S(y / 2) + y / 5 * S(x / 2); }

// The integer result that goes with a form of x and y.
template <class Real> struct IntegerOf { using type = std::int32_t; };
template <int N> struct IntegerOf<RealLanes<N>> { using type = IntLanes<N>; };
template <class Real> using IntegerResult = typename IntegerOf<Real>::type;

// Colours x, y0 .. y0 + count - 1 of one pattern into out[0 .. count - 1]; value(x, y, X, Y)
// is the pattern's formula, inlined into the loop, which takes N pixels at a time and the
// rest one by one. y wraps as a 16-bit integer.
template <int N, class Formula>
[[gnu::always_inline]] inline void RenderColumnWith(Formula value, std::int16_t x, std::int16_t y0,
                                                    int count, std::uint8_t* out) {
  const auto yAt = [y0](int k) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(y0 + k)); };
  int k = 0;
  if constexpr (N > 1) {
    const RealLanes<N> rx = static_cast<Real>(x);
    const WordLanes<N> wx = Word{x};
    for (; k + N <= count; k += N) {
      RealLanes<N> ry;
      WordLanes<N> wy;
      for (int j = 0; j < N; ++j) {
        ry.lane[j] = yAt(k + j);
        wy.lane[j] = yAt(k + j);
      }
      const IntLanes<N> result = value(rx, ry, wx, wy);
      for (int j = 0; j < N; ++j) out[k + j] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(result.lane[j]));
    }
  }
  const Real rx = x;
  const Word wx = x;
  for (; k < count; ++k) {
    out[k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value(rx, Real(yAt(k)), wx, Word(yAt(k)))));
  }
}

// How many pixels each pattern's loop takes side by side. Formulas with long chains of
// lookups and quotients gain from overlapping two or four pixels; short ones run fastest one
// by one, where the x87 register stack holds all they need. Chosen by measurement
// (bench/patterns_bench.cpp); any choice gives the same colours. SoftExtended gains nothing
// from lanes (measured in the page) and takes every pixel on its own.
constexpr std::array<int, kPatternCount> kColumnLanesOf = {
    2, 4, 4, 2, 2, 2, 1, 4, 2, 4,  // 0..9
    4, 1, 4, 4, 4, 1, 1, 1, 1, 1,  // 10..19
    2, 2, 2, 1, 1, 1, 1, 1, 2, 1,  // 20..29
    1, 2, 1, 1, 2, 1, 2, 1, 4, 1,  // 30..39
    4, 1, 4, 2, 1, 1, 2, 1, 2, 4,  // 40..49
    4, 2, 2, 1, 2, 4, 1, 4, 4, 4,  // 50..59
    4, 4, 4, 1, 1, 2, 1, 1, 2,  // 60..68
};

// One column renderer per pattern, for patterns 0..34 and 35..68.
using ColumnRenderer = void (*)(std::int16_t x, std::int16_t y0, int count, std::uint8_t* out);

// The renderers of patterns First, First + 1, ... of a catalogue whose formulas are
// Formulas::Value(pattern, x, y, X, Y).
template <class Formulas, int Pattern>
void RenderColumnOf(std::int16_t x, std::int16_t y0, int count, std::uint8_t* out) {
  RenderColumnWith<(std::is_same_v<Real, SoftExtended> ? 1 : kColumnLanesOf[Pattern])>(
      [](auto x, auto y, auto X, auto Y) __attribute__((always_inline)) { return Formulas::Value(Pattern, x, y, X, Y); },
      x, y0, count, out);
}

template <class Formulas, int First, std::size_t... Offset>
constexpr std::array<ColumnRenderer, sizeof...(Offset)> ColumnRenderersOf(std::index_sequence<Offset...>) {
  return {&RenderColumnOf<Formulas, First + static_cast<int>(Offset)>...};
}

extern const std::array<ColumnRenderer, 35>& ColumnRenderers0To34;
extern const std::array<ColumnRenderer, 34>& ColumnRenderers35To68;

}  // namespace chroma::patterns
