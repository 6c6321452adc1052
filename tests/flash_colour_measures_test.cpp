// What the flash thresholds measure in a colour: relative luminance of linearised sRGB and
// the saturated-red quantity, against values worked out by hand from their definitions.
#include <gtest/gtest.h>

#include "flash/colour_measures.h"

namespace chroma {
namespace {

TEST(FlashColourMeasures, LinearIntensityOnBothSidesOfTheSrgbKnee) {
  struct Case {
    std::uint8_t value;
    double linear;
  };
  // Codes 10 and 11 lie on either side of the knee: 10/255 = 0.0392 is divided by 12.92, while
  // 11/255 = 0.0431 goes through ((v + 0.055) / 1.055)^2.4.
  for (const Case c : {Case{0, 0.0}, Case{10, 0.0030352698}, Case{11, 0.0033465358}, Case{128, 0.2158605001},
                       Case{255, 1.0}}) {
    EXPECT_NEAR(LinearIntensity(c.value), c.linear, 1e-9) << int{c.value};
  }
  // Strictly rising over all codes, so the two branches meet without a step back or a tie.
  for (int v = 1; v < 256; ++v) {
    EXPECT_LT(LinearIntensity(static_cast<std::uint8_t>(v - 1)), LinearIntensity(static_cast<std::uint8_t>(v))) << v;
  }
}

TEST(FlashColourMeasures, LuminanceAndRed) {
  struct Case {
    Rgb color;
    double luminance, red;
    bool saturated;
  };
  // Red is 320 * (R - G - B) on linear values, held at 0 when negative, as for green, blue and
  // grey. Saturation goes by red's linear share of the sum: about 0.61 for {202, 121, 121}, 0.86
  // for {255, 81, 81}.
  for (const Case c : {
           Case{{0, 0, 0}, 0.0, 0.0, false},
           Case{{255, 255, 255}, 1.0, 0.0, false},
           Case{{255, 0, 0}, 0.2126, 320.0, true},
           Case{{0, 255, 0}, 0.7152, 0.0, false},
           Case{{0, 0, 255}, 0.0722, 0.0, false},
           Case{{128, 128, 128}, 0.2158605001, 0.0, false},
           Case{{202, 121, 121}, 0.2761177706, 66.6289521401, false},
           Case{{255, 81, 81}, 0.2773894036, 267.3390674369, true},
       }) {
    EXPECT_NEAR(RelativeLuminance(c.color), c.luminance, 1e-9) << int{c.color.r} << "," << int{c.color.g} << "," << int{c.color.b};
    EXPECT_NEAR(RedMeasure(c.color), c.red, 1e-7) << int{c.color.r} << "," << int{c.color.g} << "," << int{c.color.b};
    EXPECT_EQ(IsSaturatedRed(c.color), c.saturated) << int{c.color.r} << "," << int{c.color.g} << "," << int{c.color.b};
  }
}

TEST(FlashColourMeasures, TablesHoldTheCodesOfEachEntry) {
  std::array<Rgb, 256> colors{};
  for (int i = 0; i < 256; ++i) colors[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2), 0};
  MeasureTables tables;
  BuildMeasureTables(colors, tables);
  for (int i = 0; i < 256; ++i) {
    const Rgb c = colors[static_cast<std::size_t>(i)];
    // Half a step of tolerance demands rounding to nearest; truncation could miss by almost a
    // whole step.
    EXPECT_NEAR(tables.luminance[static_cast<std::size_t>(i)] / 32767.0, RelativeLuminance(c), 0.5 / 32767) << i;
    // One entry packs the scaled value and the saturation flag, so the mask must come off before
    // scaling 32767 back to 320.
    const int red = tables.red[static_cast<std::size_t>(i)];
    EXPECT_NEAR((red & kRedValueMask) / 32767.0 * 320, RedMeasure(c), 0.5 / 32767 * 320) << i;
    EXPECT_EQ((red & kSaturatedRedBit) != 0, IsSaturatedRed(c)) << i;
  }
}

}  // namespace
}  // namespace chroma
