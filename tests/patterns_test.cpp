// Pattern colours: the reference colours of all 69 patterns and the cases that pin the
// number model (16-bit wrap, truncation, Real48 rounding of table arguments, quotients).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "patterns/pattern_color.h"
#include "patterns/pattern_terms.h"
#include "patterns/real48.h"
#include "patterns/trig_tables.h"
#include "state/settings.h"

namespace chroma {
namespace {

using patterns::I;
using patterns::T;
// The processor's extended type: its fast paths are checked here, and the software type's
// terms against them.
using Real = long double;
using patterns::Word;

class PatternsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTables(); }
};

struct ReferenceRow {
  int pattern;
  std::array<int, 4> colors;  // at (0, 0), (160, 100), (319, 199), (27, 150)
};

constexpr ReferenceRow kReference[] = {
    { 0, { 32, 214,  12, 253}},
    { 1, { 25,   2,  40, 239}},
    { 2, { 43,   6, 192, 188}},
    { 3, {  3,  41, 156, 224}},
    { 4, {244, 173,  39,  36}},
    { 5, {  0, 175, 224, 128}},
    { 6, {  0, 147,   0,  49}},
    { 7, {214, 252, 246, 131}},
    { 8, {  0, 255, 129,  99}},
    { 9, { 35, 201,  93,  42}},
    {10, {231, 131, 220, 197}},
    {11, {255, 102, 142, 125}},
    {12, {216,  97,   2,  20}},
    {13, {  0,  37,   5,  54}},
    {14, {255,   2, 222,  30}},
    {15, {206, 185,  91, 223}},
    {16, {  4, 195, 147, 200}},
    {17, {  0, 120, 206, 150}},
    {18, { 19, 132, 163, 127}},
    {19, {  0, 176, 144,  96}},
    {20, {  0, 246, 199,  42}},
    {21, {239, 248, 168,  83}},
    {22, { 75,   1,   0, 105}},
    {23, {  0, 181, 187,  77}},
    {24, {  0, 240, 251, 150}},
    {25, {  0,  56, 202,  75}},
    {26, { 43, 236, 188, 128}},
    {27, {  0,  12, 180,  98}},
    {28, {  0,  22, 154, 202}},
    {29, {  2,  50, 113, 237}},
    {30, {116,   3, 162,   3}},
    {31, { 27,  69, 204,  78}},
    {32, {  0, 181,  29,  95}},
    {33, {255, 246, 227, 134}},
    {34, {255, 166,  35,  76}},
    {35, { 50, 100, 255, 207}},
    {36, {216, 209,  98, 105}},
    {37, {155, 126, 147, 155}},
    {38, {236, 176,  84,  11}},
    {39, {  0, 132,   9,  48}},
    {40, {223,  11,  31, 198}},
    {41, { 61, 221, 254,  67}},
    {42, { 53,  82, 237,  54}},
    {43, {  0, 137, 246,  37}},
    {44, {255,  33, 195,  15}},
    {45, { 45, 120,  18, 153}},
    {46, {167,  74, 178,   3}},
    {47, {249,   4, 244, 207}},
    {48, { 25, 176,   7, 110}},
    {49, { 43, 233, 192, 247}},
    {50, {100, 189, 147, 244}},
    {51, {191,  50, 186, 104}},
    {52, {210,  20, 246, 227}},
    {53, {214, 240, 161, 172}},
    {54, {  0, 143, 226,  53}},
    {55, {  0,  40,   3,  61}},
    {56, {  0, 245,   5,  64}},
    {57, {  0,  12, 241,   5}},
    {58, {  2,   0, 245,  46}},
    {59, { 71,   0,  71,  32}},
    {60, { 47,   0,  74,  51}},
    {61, { 47, 255, 204, 151}},
    {62, { 51,  41, 231,  19}},
    {63, { 69,   0, 141, 191}},
    {64, {  0, 228, 228,  22}},
    {65, { 50,  35,  84, 252}},
    {66, {  0, 121, 191,  90}},
    {67, {  0, 167, 172,  96}},
    {68, {135, 248, 167,  60}},
};

TEST_F(PatternsTest, ReferenceColorsOfAllPatterns) {
  constexpr std::array<std::array<int, 2>, 4> kPoints{{{0, 0}, {160, 100}, {319, 199}, {27, 150}}};
  ASSERT_EQ(std::size(kReference), std::size_t{kPatternCount});
  for (const ReferenceRow& row : kReference) {
    for (std::size_t k = 0; k < kPoints.size(); ++k) {
      const auto [x, y] = kPoints[k];
      EXPECT_EQ(PatternColorOf(static_cast<std::uint8_t>(row.pattern), x, y), row.colors[k])
          << "pattern " << row.pattern << " at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(PatternsTest, PatternColorOfTheFirstAndLastPatternAndBeyond) {
  EXPECT_EQ(PatternColorOf(0, 0, 0), 32);
  EXPECT_EQ(PatternColorOf(68, 0, 0), 135);
  for (int pattern : {69, 70, 200, 255}) {
    EXPECT_EQ(PatternColorOf(static_cast<std::uint8_t>(pattern), 160, 100), 0) << pattern;
    EXPECT_EQ(PatternColorOf(static_cast<std::uint8_t>(pattern), 319, 199), 0) << pattern;
  }
}

TEST_F(PatternsTest, IntegerTermsWrapIn16Bits) {
  const Word x = 0, y = 0;
  EXPECT_EQ(I((x + 500) * (y + 2000)), 16960.0L);  // 1000000 - 15 * 2^16
  const Word x200 = 200;
  EXPECT_EQ(I(x200 * x200), -25536.0L);
  EXPECT_EQ(I(Word(32767) + 1), -32768.0L);
  EXPECT_EQ(I(Word(-32768) - 1), 32767.0L);
  const Word big = 32767;  // 3 * (x*x + y*y) far beyond 32 bits as a plain product
  EXPECT_EQ(I(3 * (big * big + big * big)), 6.0L);
}

TEST_F(PatternsTest, TruncationTowardZeroAndOutOfRange) {
  EXPECT_EQ(T(-0.7L), 0);
  EXPECT_EQ(T(-1.5L), -1);
  EXPECT_EQ(T(300.9L), 300);
  EXPECT_EQ(T(2147483647.9L), 2147483647);
  EXPECT_EQ(T(2147483647.5L), 2147483647);
  EXPECT_EQ(T(-2147483648.5L), std::numeric_limits<std::int32_t>::min());
  // Just below a whole number, closer to it than a double can tell.
  EXPECT_EQ(T(std::nextafter(3.0L, 0.0L)), 2);
  EXPECT_EQ(T(std::nextafter(-3.0L, 0.0L)), -2);
  EXPECT_EQ(T(std::nextafter(1000000.0L, 0.0L)), 999999);
  EXPECT_EQ(T(std::nextafter(-0.5L, 0.0L)), 0);
  EXPECT_EQ(T(-2147483648.9L), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(T(2147483648.0L), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(T(-2147483649.0L), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(T(1e30L), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(T(std::numeric_limits<Real>::quiet_NaN()), std::numeric_limits<std::int32_t>::min());
  // The software type truncates the same, from its fields.
  for (const Real v : {-0.7L, -1.5L, 300.9L, 2147483647.9L, 2147483647.5L, -2147483648.5L, -2147483648.9L,
                       2147483648.0L, -2147483649.0L, 1e30L, -1e-4000L, 0.0L, -0.0L, 65535.99L, -65536.0L,
                       std::nextafter(3.0L, 0.0L), std::nextafter(-3.0L, 0.0L), std::nextafter(-0.5L, 0.0L),
                       std::numeric_limits<Real>::infinity(), -std::numeric_limits<Real>::infinity(),
                       std::numeric_limits<Real>::quiet_NaN()}) {
    EXPECT_EQ(T(SoftExtended{v}), T(v)) << static_cast<double>(v);
  }
}

// The index a table lookup S(e) or C(e) uses for the real e.
std::uint32_t LookupIndex(Real e) { return TrigIndex(ToReal48(e)); }

TEST_F(PatternsTest, TableArgumentsAreRoundedToReal48) {
  EXPECT_EQ(LookupIndex(27.0L / 100), 269u);
  int belowCount = 0;
  std::array<int, 4> first{};
  for (int x = 0; x < 320; ++x) {
    const std::uint32_t index = LookupIndex(Real(x) / 100);
    ASSERT_TRUE(index == std::uint32_t(10 * x) || index + 1 == std::uint32_t(10 * x)) << x;
    if (index + 1 == std::uint32_t(10 * x)) {
      if (belowCount < 4) first[belowCount] = x;
      ++belowCount;
    }
  }
  EXPECT_EQ(belowCount, 142);
  EXPECT_EQ(first, (std::array<int, 4>{27, 29, 31, 33}));
  // Pattern 11 at (200, 0): [x * x] / 2000 = -12.768 rounds just below 12.768 in magnitude.
  EXPECT_EQ(LookupIndex(static_cast<Real>(I(Word(200) * Word(200)) / 2000)), 201u);
}

TEST_F(PatternsTest, IntegerArgumentsUseTheirMultipleOf1000) {
  EXPECT_EQ(LookupIndex(static_cast<Real>(I(50 * Word(2)))), 5755u);  // S([50 * y]) at y = 2
  EXPECT_EQ(LookupIndex(-260.0L), 2397u);                            // pattern 68 at (0, 0)
  EXPECT_NEAR(static_cast<double>(patterns::S(-260.0L)), 0.677672, 1e-6);
  for (int n = -2000; n <= 2000; ++n) {
    ASSERT_EQ(LookupIndex(n), std::uint32_t(std::abs(n) * 1000 % 6283)) << n;
  }
}

TEST_F(PatternsTest, FormulaLookupsAndRoundingMatchTheReal48Functions) {
  // The formulas go from the extended real to the table index, and to its Real48 rounding, in
  // one step each; the results must be those of FastSin, FastCos and ToReal48.
  constexpr std::uint64_t kTop = std::uint64_t{1} << 40;
  std::vector<Real> values = {
      0.0L, -0.0L, 27.0L / 100, std::nextafter(1.0L, 0.0L), 1.0L - 1e-9L, 2147483.5L, 2147483.75L,
      2147483.648L + 0.001L, 2147483.647L, std::ldexp(1.0L, -128), std::nextafter(std::ldexp(1.0L, -128), 0.0L),
      std::ldexp(1.0L, -200), std::numeric_limits<Real>::denorm_min(), std::ldexp(1.0L, 127), 1e30L,
      std::numeric_limits<Real>::infinity(), std::numeric_limits<Real>::quiet_NaN()};
  for (int shift = -140; shift <= 30; ++shift) {
    values.push_back(std::ldexp(Real(2 * kTop - 1), shift - 41));  // rounds up into the exponent
    for (std::uint64_t j : {std::uint64_t{0}, std::uint64_t{12345}, kTop / 3, kTop - 1}) {
      values.push_back(std::ldexp(Real(kTop + 2 * j + 1), shift - 41));  // a tie
    }
  }
  std::uint64_t state = 12345;
  const auto next = [&state] { return state = state * 6364136223846793005u + 1442695040888963407u; };
  for (int k = 0; k < 20000; ++k) {
    next();
    values.push_back(std::ldexp(Real(state >> 11), int(state % 48) - 80));
  }
  // 64-bit significands whose rounding to a double carries through bits 11..22, or ends just
  // short of them, with bit 23 both clear and set (the tie bit of the Real48 rounding).
  for (int k = 0; k < 4000; ++k) {
    const std::uint64_t top = (next() | (std::uint64_t{1} << 63)) & ~((std::uint64_t{1} << 24) - 1);
    const std::uint64_t bit23 = (k & 1) ? std::uint64_t{1} << 23 : 0;
    const std::uint64_t low = next() & 0x3FF;
    for (std::uint64_t middle : {std::uint64_t{0x7FF800} | (std::uint64_t{1} << 10) | low,
                                 std::uint64_t{0x7FF800} | low, std::uint64_t{0x7FF000} | 0x7FF,
                                 (std::uint64_t{1} << 10) | low, low}) {
      values.push_back(std::ldexp(Real(top | bit23 | middle), int(next() % 200) - 160));
    }
  }
  values.push_back(std::ldexp(Real(~std::uint64_t{0}), -63 - 129));  // rounds up to 2^-128
  values.push_back(std::ldexp(Real(~std::uint64_t{0}), -63 + 126));  // rounds up to 2^127
  for (const Real v : values) {
    for (const Real signed_v : {v, -v}) {
      ASSERT_EQ(patterns::LookupIndex(signed_v), TrigIndex(ToReal48(signed_v))) << static_cast<double>(signed_v);
      const Real rounded = patterns::R(signed_v);
      const Real expected = ToExtended(ToReal48(signed_v));
      ASSERT_TRUE(rounded == expected && std::signbit(rounded) == std::signbit(expected))
          << static_cast<double>(signed_v);
      // The software type's terms give the same index and the same rounded value.
      const SoftExtended soft{signed_v};
      ASSERT_EQ(patterns::LookupIndex(soft), TrigIndex(ToReal48(signed_v))) << static_cast<double>(signed_v);
      const SoftExtended softRounded = patterns::R(soft);
      ASSERT_EQ(static_cast<long double>(softRounded), expected) << static_cast<double>(signed_v);
      ASSERT_EQ(std::signbit(static_cast<long double>(softRounded)), std::signbit(expected));
    }
  }
}

TEST_F(PatternsTest, ColumnsHaveTheColorsOfSinglePixels) {
  std::array<std::uint8_t, 203> column{};
  for (int pattern = 0; pattern <= kPatternCount; ++pattern) {
    const auto p = static_cast<std::uint8_t>(pattern);
    for (int x = 0; x < 320; x += (x == 315 ? 4 : 7)) {
      RenderPatternColumn(p, static_cast<std::int16_t>(x), 0, 200, column.data());
      for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(column[y], PatternColorOf(p, x, y)) << pattern << ": " << x << "," << y;
      }
    }
    // Odd lengths and positions off the grid.
    for (const int x : {-1, 400}) {
      RenderPatternColumn(p, static_cast<std::int16_t>(x), -3, 203, column.data());
      for (int k = 0; k < 203; ++k) {
        ASSERT_EQ(column[k], PatternColorOf(p, x, static_cast<std::int16_t>(k - 3))) << pattern << ": " << k;
      }
    }
  }
}

TEST_F(PatternsTest, QuotientsAfterTruncationGoTowardZero) {
  EXPECT_EQ(PatternColorOf(35, 39, 0), 253);  // T = -7, -7 div 2 = -3 (floor would be 252)
  EXPECT_EQ(PatternColorOf(35, 36, 0), 0);    // T = -1, quotient 0
  EXPECT_EQ(PatternColorOf(45, 313, 0), 255); // T = -15, -15 div 9 = -1
  EXPECT_EQ(PatternColorOf(31, 15, 103), 255);  // T = -9 (-9.3957), -9 div 5 = -1
}

TEST_F(PatternsTest, WholeTextureProperties) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(PatternColorOf(19, x, y) % 4, 0) << x << "," << y;
      ASSERT_LE(PatternColorOf(39, x, y), 214) << x << "," << y;
      if (x == 0) {
        ASSERT_EQ(PatternColorOf(39, x, y), 0) << y;
      }
      if (x == 0 || y == 0) {
        ASSERT_EQ(PatternColorOf(64, x, y), 0) << x << "," << y;
      }
    }
  }
}

TEST_F(PatternsTest, PositionsOffTheGridGiveDefinedColors) {
  // Off the grid divisors reach zero and square roots meet negative values; an infinite
  // or undefined value at the truncation gives -2^31, colour 0.
  EXPECT_EQ(PatternColorOf(0, -200, 0), 0);   // divides by [y+200] / 0 = infinity: value 0
  EXPECT_EQ(PatternColorOf(5, 10, -1), 0);    // S(10 / 51) / S(0): infinity
  EXPECT_EQ(PatternColorOf(5, 0, -1), 0);     // 0 / 0
  // sqrt of a negative number: the undefined Z rounds to a zero Real48, so S(Z) is entry 0
  // and the colour comes from the second term alone, T(C(2) * S(-0.08) * 400) = -13.
  EXPECT_EQ(PatternColorOf(54, 100, -4), 243);
}

}  // namespace
}  // namespace chroma
