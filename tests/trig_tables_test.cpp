// The sine and cosine tables and their lookup.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "patterns/real48.h"
#include "patterns/trig_tables.h"

namespace chroma {
namespace {

class TrigTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }
};

long double Sin(long double v) { return ToExtended(FastSin(ToReal48(v))); }
long double Cos(long double v) { return ToExtended(FastCos(ToReal48(v))); }

TEST_F(TrigTablesTest, EveryEntryIsTheRoundedFunctionOfTheRoundedAngle) {
  for (int i = 0; i < kTrigTableSize; ++i) {
    // The angle: the single nearest to i/1000, ties to even. a * 1000 is exact.
    const float a = static_cast<float>(i) / 1000.0f;
    const long double error = std::fabs(static_cast<long double>(a) * 1000 - i);
    for (float neighbour : {std::nextafter(a, -1.0f), std::nextafter(a, 10.0f)}) {
      const long double other = std::fabs(static_cast<long double>(neighbour) * 1000 - i);
      ASSERT_TRUE(error < other || (error == other && (std::bit_cast<std::uint32_t>(a) & 1) == 0)) << i;
    }
    ASSERT_EQ(SineTable[i], static_cast<float>(sinl(a))) << i;
    ASSERT_EQ(CosineTable[i], static_cast<float>(cosl(a))) << i;
    // The entries agree with the double-precision functions to single precision.
    ASSERT_NEAR(SineTable[i], std::sin(static_cast<double>(a)), 6e-8) << i;
    ASSERT_NEAR(CosineTable[i], std::cos(static_cast<double>(a)), 6e-8) << i;
  }
  EXPECT_EQ(SineTable[0], 0.0f);
  EXPECT_EQ(CosineTable[0], 1.0f);
  EXPECT_EQ(SineTable[6283], static_cast<float>(sinl(6.283f)));
}

TEST_F(TrigTablesTest, LookupEdgeCases) {
  EXPECT_EQ(Sin(0), 0.0L);
  EXPECT_EQ(Cos(0), 1.0L);
  EXPECT_EQ(Sin(-0.5L), SineTable[500]);
  EXPECT_GT(Sin(-0.5L), 0.0L);
  EXPECT_NEAR(Sin(0.5L), 0.4794255L, 1e-7L);
  EXPECT_EQ(Sin(0.0009L), 0.0L);
  EXPECT_EQ(Sin(-0.0009L), 0.0L);
  EXPECT_EQ(Sin(6.2825L), SineTable[6282]);
  EXPECT_NEAR(Sin(6.2825L), -0.0011852L, 1e-7L);
  EXPECT_EQ(Sin(6.2835L), 0.0L);
  EXPECT_EQ(Cos(6.2835L), 1.0L);
  EXPECT_EQ(Sin(7.0L), SineTable[717]);
  EXPECT_NEAR(Sin(7.0L), 0.6571263L, 1e-7L);
  EXPECT_EQ(Sin(100.0L), SineTable[5755]);
  EXPECT_NEAR(Sin(100.0L), -0.5039667L, 1e-7L);
}

TEST_F(TrigTablesTest, IndexIsTruncatedMagnitudeTimes1000Mod6283) {
  // Exactly representable arguments k/1024 straddle the thousandths; the exact product
  // decides the index.
  for (std::int64_t k = 0; k < 3'000'000; k += 7) {
    const long double v = static_cast<long double>(k) / 1024;
    const std::uint32_t expected = static_cast<std::uint32_t>((k * 1000 / 1024) % 6283);
    ASSERT_EQ(TrigIndex(ToReal48(v)), expected) << k;
    ASSERT_EQ(TrigIndex(ToReal48(-v)), expected) << k;
    ASSERT_EQ(Sin(-v), Sin(v));
    ASSERT_EQ(Cos(-v), Cos(v));
  }
  // Just below and at a whole thousandth.
  EXPECT_EQ(TrigIndex(ToReal48(std::nextafter(1.0L, 0.0L))), 1000u);  // rounds up to 1.0
  EXPECT_EQ(TrigIndex(ToReal48(1.0L - 1e-9L)), 999u);
  EXPECT_EQ(TrigIndex(ToReal48(1.0L)), 1000u);
  // The edge of the 32-bit range: |x| * 1000 below 2^31 is looked up, from 2^31 on entry 0.
  EXPECT_EQ(TrigIndex(ToReal48(2147483.5L)), 2147483500u % 6283);
  EXPECT_EQ(TrigIndex(ToReal48(-2147483.5L)), 2147483500u % 6283);
  EXPECT_EQ(TrigIndex(ToReal48(2147483.75L)), 0u);
  EXPECT_EQ(TrigIndex(ToReal48(2147483.648L + 0.001L)), 0u);
  EXPECT_EQ(TrigIndex(ToReal48(1e30L)), 0u);
  EXPECT_EQ(Cos(-1e30L), 1.0L);
}

}  // namespace
}  // namespace chroma
