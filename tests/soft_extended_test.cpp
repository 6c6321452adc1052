// The software extended real against the processor's 80-bit unit: the cases where rounding
// is decided (ties, carries into the exponent, denormals, infinities, NaNs) and many random
// operands for each operation. Runs where long double is the 80-bit format.
#include "patterns/soft_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace chroma {
namespace {

#if __LDBL_MANT_DIG__ == 64
constexpr bool kHaveUnit = true;
#else
constexpr bool kHaveUnit = false;
#endif

std::string Bits(SoftExtended v) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016llx", v.signExponent, static_cast<unsigned long long>(v.significand));
  return text;
}

// m * 2^(e - 63), sign given: the value with significand m (leading bit at 63 for a normal).
long double Make(std::uint64_t m, int e, bool negative = false) {
  const long double v = std::ldexp(static_cast<long double>(m), e - 63);
  return negative ? -v : v;
}

enum class Op { Add, Subtract, Multiply, Divide };

long double Unit(Op op, long double a, long double b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Subtract: return a - b;
    case Op::Multiply: return a * b;
    case Op::Divide: return a / b;
  }
  return 0;
}

SoftExtended Soft(Op op, SoftExtended a, SoftExtended b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Subtract: return a - b;
    case Op::Multiply: return a * b;
    case Op::Divide: return a / b;
  }
  return {};
}

constexpr Op kOps[] = {Op::Add, Op::Subtract, Op::Multiply, Op::Divide};
const char* const kOpNames[] = {"+", "-", "*", "/"};

// Every operation of a on b as the unit gives it, to the bit. Of a NaN only that it is one:
// which of two NaN operands the unit passes on depends on the order the compiler gave them.
std::string Result(SoftExtended v) { return soft::IsNaN(v) ? "NaN" : Bits(v); }

void ExpectAllOperationsMatch(long double a, long double b) {
  for (int k = 0; k < 4; ++k) {
    const SoftExtended expected{Unit(kOps[k], a, b)};
    const SoftExtended got = Soft(kOps[k], SoftExtended{a}, SoftExtended{b});
    ASSERT_EQ(Result(got), Result(expected)) << Bits(SoftExtended{a}) << " " << kOpNames[k] << " " << Bits(SoftExtended{b});
  }
  const SoftExtended sa{a}, sb{b};
  ASSERT_EQ(sa < sb, a < b) << Bits(sa) << " < " << Bits(sb);
  ASSERT_EQ(sa > sb, a > b) << Bits(sa) << " > " << Bits(sb);
  ASSERT_EQ(sa <= sb, a <= b) << Bits(sa) << " <= " << Bits(sb);
  ASSERT_EQ(sa >= sb, a >= b) << Bits(sa) << " >= " << Bits(sb);
  ASSERT_EQ(sa == sb, a == b) << Bits(sa) << " == " << Bits(sb);
  ASSERT_EQ(Result(SquareRoot(sa)), Result(SoftExtended{std::sqrt(a)})) << "sqrt " << Bits(sa);
}

class SoftExtendedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHaveUnit) GTEST_SKIP() << "long double is not the 80-bit format here";
  }
};

TEST_F(SoftExtendedTest, DecidingCasesMatchTheUnit) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double minNormal = std::numeric_limits<long double>::min();
  const long double denormMin = std::numeric_limits<long double>::denorm_min();
  const long double maxValue = std::numeric_limits<long double>::max();
  const std::uint64_t allOnes = ~std::uint64_t{0};
  const std::uint64_t lead = std::uint64_t{1} << 63;
  const std::vector<long double> values = {
      0.0L, -0.0L, 1.0L, -1.0L, 0.5L, 3.0L, 10.0L, 100.0L, 1000.0L, 0.1L, 1.5L, 255.0L,
      Make(lead | 1, 0),           // 1 + 2^-63: the last bit set
      Make(lead | 3, 0),           // odd, for ties to even
      Make(allOnes, 0),            // 2 - 2^-63: one unit below a carry into the exponent
      Make(allOnes, 5, true),
      std::ldexp(1.0L, -64),       // half a unit of 1: the tie
      std::ldexp(1.0L, -65),
      std::ldexp(3.0L, -65),       // three quarters of a unit of 1
      std::ldexp(1.0L, 64), std::ldexp(1.0L, -200), 0x1.8p63L,
      minNormal, -minNormal, minNormal / 2, minNormal * 3 / 4, denormMin, -denormMin, denormMin * 3,
      Make(allOnes, -16383),       // the largest denormal
      maxValue, -maxValue, maxValue / 2, std::ldexp(1.0L, 16000), std::ldexp(1.0L, -16000),
      inf, -inf, nan, -nan,
      2147483648.0L, -2147483649.0L,
  };
  for (const long double a : values) {
    for (const long double b : values) ExpectAllOperationsMatch(a, b);
  }
}

TEST_F(SoftExtendedTest, RoundingExamplesHaveTheirKnownResults) {
  // 1 + half a unit is a tie and stays at the even 1; with the last bit set it goes up.
  EXPECT_EQ(Bits(SoftExtended{1.0L} + SoftExtended{std::ldexp(1.0L, -64)}), Bits(SoftExtended{1.0L}));
  EXPECT_EQ(Bits(SoftExtended{Make((std::uint64_t{1} << 63) | 1, 0)} + SoftExtended{std::ldexp(1.0L, -64)}),
            Bits(SoftExtended{Make((std::uint64_t{1} << 63) | 2, 0)}));
  // (2 - 2^-63) + 2^-64 carries into the exponent: exactly 2.
  const SoftExtended carried = SoftExtended{Make(~std::uint64_t{0}, 0)} + SoftExtended{std::ldexp(1.0L, -64)};
  EXPECT_EQ(carried.significand, std::uint64_t{1} << 63);
  EXPECT_EQ(carried.signExponent, 16384);
  // Half the smallest denormal is a tie with zero and rounds to it; three halves round to two.
  const SoftExtended denormMin{std::numeric_limits<long double>::denorm_min()};
  EXPECT_EQ(Bits(denormMin * SoftExtended{0.5L}), Bits(SoftExtended{0.0L}));
  EXPECT_EQ((denormMin * SoftExtended{1.5L}).significand, 2u);
  // x - x is +0; 1 / -0 is -infinity; 0 / 0 is the default NaN.
  EXPECT_EQ(Bits(SoftExtended{3.0L} - SoftExtended{3.0L}), Bits(SoftExtended{0.0L}));
  EXPECT_EQ(Bits(SoftExtended{1.0L} / SoftExtended{-0.0L}), Bits(SoftExtended{-std::numeric_limits<long double>::infinity()}));
  EXPECT_EQ(Bits(SoftExtended{0.0L} / SoftExtended{0.0L}), "ffff:c000000000000000");
}

// Random operands: random significands at exponents near each other (where addition and
// subtraction cancel and round) and far apart, both signs.
class RandomOperands {
 public:
  explicit RandomOperands(std::uint64_t seed) : engine_(seed) {}
  long double Next(int exponentSpread) {
    const std::uint64_t m = engine_() | (std::uint64_t{1} << 63);
    const int e = static_cast<int>(engine_() % (2 * exponentSpread + 1)) - exponentSpread;
    // Short significands now and then, so exact results and ties come up.
    const int keep = static_cast<int>(engine_() % 4 == 0 ? engine_() % 64 : 0);
    const std::uint64_t mask = keep == 0 ? ~std::uint64_t{0} : ~((std::uint64_t{1} << keep) - 1);
    return Make(m & mask, e, (engine_() & 1) != 0);
  }

 private:
  std::mt19937_64 engine_;
};

TEST_F(SoftExtendedTest, RandomOperandsMatchTheUnit) {
  RandomOperands random(20261223);
  for (const int spread : {2, 70, 16500}) {
    for (int i = 0; i < 100000; ++i) {
      const long double a = random.Next(spread);
      const long double b = random.Next(spread);
      ExpectAllOperationsMatch(a, b);
      ExpectAllOperationsMatch(std::fabs(a), b);  // the square root of a positive value too
    }
  }
}

TEST_F(SoftExtendedTest, ConversionsMatchTheUnit) {
  RandomOperands random(7);
  for (int i = 0; i < 100000; ++i) {
    const long double v = random.Next(i % 2 == 0 ? 40 : 1100);
    const SoftExtended s{v};
    ASSERT_EQ(static_cast<long double>(s), v);
    const double d = static_cast<double>(v);
    const float f = static_cast<float>(v);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(s)), std::bit_cast<std::uint64_t>(d)) << Bits(s);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(s)), std::bit_cast<std::uint32_t>(f)) << Bits(s);
    ASSERT_EQ(Bits(SoftExtended{d}), Bits(SoftExtended{static_cast<long double>(d)}));
    ASSERT_EQ(Bits(SoftExtended{f}), Bits(SoftExtended{static_cast<long double>(f)}));
    if (std::fabs(v) < 0x1p62L) {
      ASSERT_EQ(static_cast<std::int64_t>(s), static_cast<std::int64_t>(v)) << Bits(s);
    }
  }
  for (const int n : {0, 1, -1, 32767, -32768, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(Bits(SoftExtended{n}), Bits(SoftExtended{static_cast<long double>(n)})) << n;
  }
  // Denormal and overflowing results of the narrowing conversions.
  for (const long double v : {std::ldexp(1.0L, -140), std::ldexp(3.0L, -151), std::ldexp(1.0L, -150),
                              std::ldexp(1.0L, 128), std::ldexp(1.0L, -1074), std::ldexp(1.0L, -1080),
                              std::ldexp(1.0L, 1024), Make(~std::uint64_t{0}, 127)}) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(SoftExtended{v})),
              std::bit_cast<std::uint32_t>(static_cast<float>(v))) << Bits(SoftExtended{v});
    EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(SoftExtended{v})),
              std::bit_cast<std::uint64_t>(static_cast<double>(v))) << Bits(SoftExtended{v});
  }
}

TEST(SoftExtendedConstants, ConstantsAreBuiltExactlyAtCompileTime) {
  constexpr SoftExtended third{0xaaaaaaaaaaaaaaabp-65L};
  static_assert(third.significand == 0xaaaaaaaaaaaaaaabu && third.signExponent == 16381);
  constexpr SoftExtended negative{-1.5L};
  static_assert(negative.significand == 0xc000000000000000u && negative.signExponent == 0xbfff);
  constexpr SoftExtended small{0x1p-40L};
  static_assert(small.signExponent == 16383 - 40);
  EXPECT_EQ(Bits(SoftExtended{static_cast<long double>(SoftExtended{-1.5L})}), Bits(negative));
}

}  // namespace
}  // namespace chroma
