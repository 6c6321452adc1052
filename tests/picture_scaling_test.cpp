// The one row and column map and the one letterbox that every surface shows the picture
// through (window, given X window, web canvas, terminal cells, recordings).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "video/letterbox.h"
#include "video/picture_scaling.h"

namespace chroma {
namespace {

// floor(r * source / out) by its definition: the y with y * out <= r * source < (y + 1) * out.
bool IsFloorOfQuotient(int y, int r, int out, int source) {
  const long long scaled = static_cast<long long>(r) * source;
  return static_cast<long long>(y) * out <= scaled && scaled < static_cast<long long>(y + 1) * out;
}

TEST(SourceIndex, IsTheFloorOfRTimesSourceOverOutForAllSmallSizes) {
  for (int out = 1; out <= 96; ++out) {
    for (int source = 1; source <= 96; ++source) {
      for (int r = 0; r <= out; ++r) {
        const int y = SourceIndex(r, out, source);
        ASSERT_TRUE(IsFloorOfQuotient(y, r, out, source)) << r << " of " << out << " rows, source " << source << ": " << y;
      }
      ASSERT_EQ(SourceIndex(out, out, source), source);  // the end of the last row's span
    }
  }
}

// The picture's own sizes: 320x200 and the 640x400 text picture into any size up to 4K.
TEST(SourceIndex, IsTheFloorOfRTimesSourceOverOutForThePicturesSizes) {
  for (const int source : {200, 320, 400, 640}) {
    for (int out = 1; out <= 2160; ++out) {
      for (int r = 0; r <= out; ++r) {
        const int y = SourceIndex(r, out, source);
        ASSERT_TRUE(IsFloorOfQuotient(y, r, out, source)) << r << " of " << out << ", source " << source << ": " << y;
      }
    }
  }
}

// How many output rows show each of the 200 rows, 240 N rows high: at scale 1 rows 0, 5,
// 10, ... twice and the others once; at scale 5 every row 6 times.
TEST(SourceIndex, At4To3RepeatsRowsZeroFiveTenAndSoOn) {
  struct Case {
    int scale, repeated, others;
  };
  for (const Case c : {Case{1, 2, 1}, Case{5, 6, 6}}) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    std::vector<int> shown(200, 0);
    for (int r = 0; r < 240 * c.scale; ++r) ++shown[static_cast<std::size_t>(SourceIndex(r, 240 * c.scale, 200))];
    for (int y = 0; y < 200; ++y) {
      EXPECT_EQ(shown[static_cast<std::size_t>(y)], y % 5 == 0 ? c.repeated : c.others) << "row " << y;
    }
  }
}

TEST(PictureScaler, EveryOutputPixelShowsTheMappedSourcePixelAndNothingElseIsWritten) {
  constexpr int kWidth = 16;
  constexpr int kHeight = 12;
  std::vector<std::uint8_t> source(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) source[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  PictureScaler scaler;  // one for all sizes: the column map follows each new size
  constexpr std::uint16_t kUntouched = 0xFFFF;
  for (int out_height = 1; out_height <= 40; ++out_height) {
    for (int out_width = 1; out_width <= 40; ++out_width) {
      const std::size_t stride = static_cast<std::size_t>(out_width) + 3;  // padding at each row's end
      std::vector<std::uint16_t> out(stride * static_cast<std::size_t>(out_height), kUntouched);
      scaler.Draw(source.data(), kWidth, kHeight, out.data(), out_width, out_height, stride,
                  [](std::uint8_t index) { return static_cast<std::uint16_t>(index + 1000); });
      for (int r = 0; r < out_height; ++r) {
        for (std::size_t c = 0; c < stride; ++c) {
          const std::uint16_t got = out[static_cast<std::size_t>(r) * stride + c];
          if (c >= static_cast<std::size_t>(out_width)) {
            ASSERT_EQ(got, kUntouched) << out_width << "x" << out_height << ": padding at " << c << "," << r;
            continue;
          }
          const int x = SourceIndex(static_cast<int>(c), out_width, kWidth);
          const int y = SourceIndex(r, out_height, kHeight);
          ASSERT_EQ(got, 1000 + y * kWidth + x) << out_width << "x" << out_height << " at " << c << "," << r;
        }
      }
    }
  }
}

// The picture's rectangle: inside the surface, filling it across or down, in proportion
// within the rounding down of the other side, and centred with the odd pixel right or below.
TEST(Letterbox, IsTheLargestRectangleInProportionCentredOnEverySmallSurface) {
  for (const bool square : {false, true}) {
    const PictureAspect aspect = AspectOf(square);
    for (int height = 1; height <= 240; ++height) {
      for (int width = 1; width <= 320; ++width) {
        const PictureRect rect = Letterbox(width, height, aspect);
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (square ? " square" : " 4:3"));
        ASSERT_TRUE(rect.width == width || rect.height == height);
        ASSERT_LE(rect.width, width);
        ASSERT_LE(rect.height, height);
        ASSERT_GE(rect.width, 0);
        ASSERT_GE(rect.height, 0);
        if (rect.width == width) {
          ASSERT_EQ(rect.height, width * aspect.height / aspect.width);
        } else {
          ASSERT_EQ(rect.width, height * aspect.width / aspect.height);
        }
        const int left = rect.x;
        const int right = width - rect.x - rect.width;
        const int top = rect.y;
        const int bottom = height - rect.y - rect.height;
        ASSERT_TRUE(right == left || right == left + 1) << left << " " << right;
        ASSERT_TRUE(bottom == top || bottom == top + 1) << top << " " << bottom;
      }
    }
  }
}

TEST(Letterbox, FillsSurfacesOfThePicturesShapeAndNothingOfAnEmptyOne) {
  struct Case {
    int width, height;
    bool square;
    PictureRect want;
  };
  const Case cases[] = {
      {320, 240, false, {0, 0, 320, 240}},    {640, 480, false, {0, 0, 640, 480}},
      {1920, 1080, false, {240, 0, 1440, 1080}}, {900, 450, false, {150, 0, 600, 450}},
      {300, 400, false, {0, 87, 300, 225}},   {320, 200, true, {0, 0, 320, 200}},
      {1920, 1080, true, {96, 0, 1728, 1080}}, {0, 480, false, {}},
      {640, 0, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Letterbox(c.width, c.height, AspectOf(c.square)), c.want) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace chroma
