// Rounding of extended reals into the 6-byte real.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "patterns/real48.h"

namespace chroma {
namespace {

// The extended real with 64-bit significand m (leading bit set) and value m * 2^(e - 63).
long double Extended(std::uint64_t m, int e, bool negative = false) {
  // Scaling by a power of two only moves the exponent, so m keeps all its bits where long double
  // has a 64-bit significand: m = 2^63 with e = 0 gives exactly 1.0.
  const long double v = std::ldexp(static_cast<long double>(m), e - 63);
  return negative ? -v : v;
}

long double RoundTrip(long double v) { return ToExtended(ToReal48(v)); }

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
// The highest of the 24 dropped bits, worth half a unit of the last kept place: a low part equal
// to it is a tie.
constexpr std::uint64_t kBit23 = std::uint64_t{1} << 23;

TEST(Real48Test, RoundsToFortyBitsTiesAwayFromZero) {
  const std::uint64_t m = kTop | (std::uint64_t{0x12345} << 24);  // exactly 40 bits
  struct Case {
    std::uint64_t low;  // the 24 dropped bits
    bool up;
  } cases[] = {{0, false}, {1, false}, {kBit23 - 1, false}, {kBit23, true},
               {kBit23 + 1, true}, {(kBit23 << 1) - 1, true}};
  for (bool negative : {false, true}) {
    // The outermost values are the ends of the range: the stored exponent is e + 129, so -128
    // gives 1 and 126 gives 255.
    for (int e : {-128, -3, 0, 5, 126}) {
      for (const Case& c : cases) {
        // One unit of the 40-bit significand is bit 24. Adding it to this m cannot carry past bit
        // 63, so the expected exponent stays e.
        const std::uint64_t expected = m + (c.up ? (std::uint64_t{1} << 24) : 0);
        EXPECT_EQ(RoundTrip(Extended(m | c.low, e, negative)), Extended(expected, e, negative))
            << "negative " << negative << " e " << e << " low " << c.low;
      }
    }
  }
}

TEST(Real48Test, FieldsOfAValue) {
  const Real48 half = ToReal48(-0.5L);
  // 0.5 is 1.0 * 2^-1, stored as 129 - 1. The leading 1 is not stored, so the fraction is 0.
  EXPECT_EQ(half.Exponent, 128);
  EXPECT_TRUE(half.Negative);
  EXPECT_EQ(half.Fraction, 0u);
  const Real48 one_and_a_half = ToReal48(1.5L);
  EXPECT_EQ(one_and_a_half.Exponent, 129);
  // The fraction has 39 bits below the implied 1, so its top bit, 38, stands for one half.
  EXPECT_EQ(one_and_a_half.Fraction, std::uint64_t{1} << 38);
}

TEST(Real48Test, CarryIntoTheExponent) {
  // Forty ones followed by a tie: rounding up carries through every kept bit, leaving significand
  // 1.0 and exponent 5 instead of 4, hence 32.
  const std::uint64_t allOnes = ~std::uint64_t{0} ^ (kBit23 - 1);  // bit 23 and above set
  for (bool negative : {false, true}) {
    EXPECT_EQ(RoundTrip(Extended(allOnes, 4, negative)), negative ? -32.0L : 32.0L);
    const Real48 r = ToReal48(Extended(allOnes, 4, negative));
    EXPECT_EQ(r.Exponent, 129 + 5);
    EXPECT_EQ(r.Fraction, 0u);
  }
}

TEST(Real48Test, SmallMagnitudesBecomeZero) {
  EXPECT_EQ(ToReal48(0.0L).Exponent, 0);
  EXPECT_EQ(ToReal48(-0.0L).Exponent, 0);
  EXPECT_EQ(RoundTrip(std::ldexp(1.0L, -128)), std::ldexp(1.0L, -128));
  EXPECT_EQ(ToReal48(std::ldexp(1.0L, -128)).Exponent, 1);
  // The next value down has exponent -129, whose field would be 0, and that field means zero.
  EXPECT_EQ(ToReal48(std::nextafter(std::ldexp(1.0L, -128), 0.0L)).Exponent, 0);
  EXPECT_EQ(ToReal48(-std::ldexp(1.0L, -200)).Exponent, 0);
  EXPECT_EQ(ToReal48(std::numeric_limits<long double>::denorm_min()).Exponent, 0);
  // Just below 2^-128 but rounding up to it is still zero: the test is on the exponent.
  EXPECT_EQ(ToReal48(Extended(~std::uint64_t{0}, -129)).Exponent, 0);
}

TEST(Real48Test, HugeMagnitudesSaturate) {
  const long double largest = Extended(~std::uint64_t{0} << 24, 126);  // (2 - 2^-39) * 2^126
  EXPECT_EQ(RoundTrip(largest), largest);
  // 2^127 would need the exponent field 256, one more than a byte holds, so the largest magnitude
  // stands in.
  EXPECT_EQ(RoundTrip(std::ldexp(1.0L, 127)), largest);
  EXPECT_EQ(RoundTrip(Extended(~std::uint64_t{0}, 126)), largest);  // rounds up to 2^127
  EXPECT_EQ(RoundTrip(-std::ldexp(1.0L, 1000)), -largest);
  EXPECT_EQ(RoundTrip(std::numeric_limits<long double>::infinity()), largest);
  EXPECT_EQ(RoundTrip(-std::numeric_limits<long double>::infinity()), -largest);
  // NaN has no magnitude to saturate, so it becomes zero, unlike the infinities.
  EXPECT_EQ(ToReal48(std::numeric_limits<long double>::quiet_NaN()).Exponent, 0);
}

TEST(Real48Test, SingleAndDoubleValuesPassUnchanged) {
  for (double v : {1.0, -1.0, 0.27, -12.768, 0.6776720285415649, 6283.0, 1e-30, -1e30}) {
    // A float has 24 significant bits, fewer than the 40 kept, so nothing is rounded while the
    // exponent is in range.
    const long double f = static_cast<float>(v);
    EXPECT_EQ(RoundTrip(f), f) << v;
  }
  EXPECT_NE(RoundTrip(0.27L), 0.27L);
  EXPECT_LT(RoundTrip(0.27L), 0.27L);
}

}  // namespace
}  // namespace chroma
