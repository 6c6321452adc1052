// The exact sine and cosine against quadruple-precision references.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "patterns/exact_functions.h"

namespace chroma {
namespace {

// |got - exact| in units of the last place of the extended result.
double UlpError(long double got, __float128 exact) {
  const long double nearest = static_cast<long double>(exact);
  if (nearest == 0) return got == 0 ? 0.0 : 1e9;
  int exponent;
  std::frexp(nearest, &exponent);
  const __float128 ulp = ldexpq(1, exponent - 64);
  return static_cast<double>(fabsq(static_cast<__float128>(got) - exact) / ulp);
}

std::vector<long double> Arguments() {
  std::vector<long double> values = {0.0L, 1e-4000L, 1e-20L, 0.5L, 1.0L, 100.0L, 1048575.5L};
  // Both sides of where the series changes its length or stops taking the argument directly,
  // and of pi/4.
  for (const long double edge : {1.0L, 0.78539816339744830961L, 0.125L}) {
    long double up = edge;
    long double down = edge;
    for (int k = 0; k < 12; ++k) {
      values.push_back(up = std::nextafter(up, 2.0L));
      values.push_back(down = std::nextafter(down, 0.0L));
    }
  }
  // Close to multiples of pi/2, where the reduced argument is small.
  const __float128 halfPi = acosq(0);
  for (int k = 1; k < 2000; k += 7) {
    const long double near = static_cast<long double>(k * halfPi);
    values.push_back(near);
    values.push_back(std::nextafter(near, 0.0L));
    values.push_back(near + 1e-12L);
  }
  std::uint64_t state = 2024;
  for (int k = 0; k < 30000; ++k) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const long double unit = static_cast<long double>(state >> 11) / 9007199254740992.0L;
    const long double scale[] = {1.0L, 3.2L, 250.0L, 1048576.0L};
    values.push_back(unit * scale[k % 4]);
  }
  return values;
}

TEST(ExactFunctionsTest, WithinOneAndAQuarterUnitsOfTheLastPlace) {
  double worstSin = 0;
  double worstCos = 0;
  for (const long double v : Arguments()) {
    for (const long double signedV : {v, -v}) {
      const double sinError = UlpError(Sin(signedV), sinq(static_cast<__float128>(signedV)));
      const double cosError = UlpError(Cos(signedV), cosq(static_cast<__float128>(signedV)));
      ASSERT_LE(sinError, 1.25) << static_cast<double>(signedV);
      ASSERT_LE(cosError, 1.25) << static_cast<double>(signedV);
      worstSin = std::max(worstSin, sinError);
      worstCos = std::max(worstCos, cosError);
    }
  }
  RecordProperty("worst_sin_ulps", std::to_string(worstSin));
  RecordProperty("worst_cos_ulps", std::to_string(worstCos));
}

TEST(ExactFunctionsTest, SymmetricAndSpecialValues) {
  for (const long double v : Arguments()) {
    ASSERT_EQ(Sin(-v), -Sin(v)) << static_cast<double>(v);
    ASSERT_EQ(Cos(-v), Cos(v)) << static_cast<double>(v);
  }
  EXPECT_TRUE(std::signbit(Sin(-0.0L)));
  EXPECT_EQ(Cos(0.0L), 1.0L);
  EXPECT_EQ(Sin(1e-4000L), 1e-4000L);
  // Beyond the reduction the library functions take over.
  EXPECT_EQ(Sin(1e30L), std::sin(1e30L));
  EXPECT_EQ(Cos(-3e6L), std::cos(-3e6L));
  EXPECT_TRUE(std::isnan(Sin(std::numeric_limits<long double>::infinity())));
  EXPECT_TRUE(std::isnan(Cos(std::numeric_limits<long double>::quiet_NaN())));
}

}  // namespace
}  // namespace chroma
