// The drawing layer: buffers, runs, pixels, the colour table and the text screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"
#include "support/capture_platform.h"
#include "video/color_table.h"
#include "video/display_mode.h"
#include "video/frame.h"
#include "video/screen_buffer.h"
#include "video/text_screen.h"

namespace chroma {
namespace {

// Tests the drawing layer through its global state: the work and source screens, VgaScreen, the
// colour table and the text cells. The fixture installs a CapturePlatform before it allocates the
// two buffers, and releases it after freeing them, so a test can ask the platform how many frames
// were shown. Only the work screen is cleared beforehand; a test that reads VgaScreen or the
// colour table has to set it first, directly or through a mode change.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto platform = std::make_unique<testing::CapturePlatform>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty.
    platform_ = platform.get();
    InstallPlatform(std::move(platform));
    AllocWorkScreen();
    AllocSourceScreen();
    ClearScreen(*WorkScreen, 0);
  }
  void TearDown() override {
    FreeWorkScreen();
    FreeSourceScreen();
    ReleasePlatform();
  }
  // Not owned here: ownership went to InstallPlatform in SetUp.
  testing::CapturePlatform* platform_ = nullptr;
};

TEST_F(VideoTest, RowOffsetAndLastPixel) {
  for (int y = 0; y < kScreenHeight; ++y) ASSERT_EQ(RowOffset[y], y * 320);
  // The last pixel is at 199 * 320 + 319 = 63999, the end of the 64000-byte buffer.
  PutPixel(319, 199, 77, *WorkScreen);
  EXPECT_EQ(WorkScreen->pixels[63999], 77);
  EXPECT_EQ(GetPixel(319, 199, *WorkScreen), 77);
  PutPixel(5, 3, 9, *WorkScreen);
  EXPECT_EQ(WorkScreen->pixels[3 * 320 + 5], 9);
}

// A run is half open: x1 is drawn and x2 is not. So 10..10 draws nothing, 10..11 draws one pixel,
// and 318..320 on row 199 ends on the last byte of the buffer.
TEST_F(VideoTest, DrawHLineWritesExactlyItsRun) {
  struct Case {
    std::uint16_t x1, x2, y;
  };
  for (const Case c : {Case{10, 10, 5}, Case{10, 11, 5}, Case{3, 8, 7}, Case{0, 320, 100}, Case{318, 320, 199}}) {
    // Without this the run of the case before would still be there and count as stray pixels.
    ClearScreen(*WorkScreen, 0);
    DrawHLine(c.x1, c.x2, c.y, 200, *WorkScreen);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // The whole screen is compared, so a run that goes one pixel too far at x2 = 320 is caught
        // at the start of the next row.
        const bool inside = y == c.y && x >= c.x1 && x < c.x2;
        ASSERT_EQ(GetPixel(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), *WorkScreen),
                  inside ? 200 : 0)
            << "run " << c.x1 << ".." << c.x2 << " at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(VideoTest, ClearAndCopy) {
  ClearScreen(VgaScreen, 4);
  ClearScreen(*SourceScreen, 9);
  EXPECT_TRUE(std::all_of(VgaScreen.pixels.begin(), VgaScreen.pixels.end(), [](auto p) { return p == 4; }));
  // The values wrap at 256 and row starts differ from one row to the next (0, then 320 * 7 mod 256
  // = 192), so a copy that is short or shifted by a row does not match.
  for (int i = 0; i < kScreenBytes; ++i) SourceScreen->pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
  // A copy by value, kept to show that CopyScreen leaves its source unchanged.
  const ScreenBuffer before = *SourceScreen;
  CopyScreen(*SourceScreen, *WorkScreen);
  EXPECT_EQ(WorkScreen->pixels, SourceScreen->pixels);
  EXPECT_EQ(SourceScreen->pixels, before.pixels);
  EXPECT_TRUE(std::all_of(VgaScreen.pixels.begin(), VgaScreen.pixels.end(), [](auto p) { return p == 4; }));
  // Neither clearing VgaScreen nor copying between the two memory buffers counts as a shown frame;
  // the copy into VgaScreen below does.
  EXPECT_EQ(platform_->Headless().FramesShown(), 0u);
  CopyScreen(*WorkScreen, VgaScreen);  // a frame shown
  EXPECT_EQ(VgaScreen.pixels, before.pixels);
  EXPECT_EQ(platform_->Headless().FramesShown(), 1u);
}

TEST_F(VideoTest, ColorTableReadsBackExactly) {
  // Gives the neighbours of entry 17 a known colour, so a write that spills into 16 or 18 is seen.
  for (int i = 0; i < 256; ++i) SetDacEntry(static_cast<std::uint8_t>(i), 1, 2, 3);
  SetDacEntry(17, 63, 0, 42);
  std::uint8_t r, g, b;
  GetDacEntry(17, r, g, b);
  EXPECT_EQ((DacColor{r, g, b}), (DacColor{63, 0, 42}));
  GetDacEntry(16, r, g, b);
  EXPECT_EQ((DacColor{r, g, b}), (DacColor{1, 2, 3}));
  GetDacEntry(18, r, g, b);
  EXPECT_EQ((DacColor{r, g, b}), (DacColor{1, 2, 3}));
}

TEST(ColorExpansion, EverySixBitValue) {
  for (int v = 0; v < 64; ++v) {
    // Rounds to the nearest integer: 31 gives 125.48 and so 125, 32 gives 129.52 and so 130. Exact
    // halves cannot occur, since v * 255 / 63 reduces to v * 85 / 21 and 21 is odd.
    const double exact = v * 255.0 / 63.0;
    EXPECT_EQ(ExpandIntensity(static_cast<std::uint8_t>(v)), static_cast<int>(exact + 0.5)) << v;
  }
  EXPECT_EQ(ExpandIntensity(0), 0);
  EXPECT_EQ(ExpandIntensity(63), 255);
}

TEST_F(VideoTest, TextModeColors) {
  // A colour that SetTextMode must replace; entry 56 is read back below as dark grey.
  SetDacEntry(56, 10, 20, 30);
  SetTextMode();
  std::uint8_t r, g, b;
  GetDacEntry(0, r, g, b);
  EXPECT_EQ((DacColor{r, g, b}), (DacColor{0, 0, 0}));  // background black
  GetDacEntry(20, r, g, b);                              // colour 6, brown
  EXPECT_EQ((DacColor{r, g, b}), (DacColor{42, 21, 0}));
  GetDacEntry(7, r, g, b);
  EXPECT_EQ((DacColor{r, g, b}), (DacColor{42, 42, 42}));
  GetDacEntry(56, r, g, b);  // colour 8, dark grey
  EXPECT_EQ((DacColor{r, g, b}), (DacColor{21, 21, 21}));
  GetDacEntry(63, r, g, b);  // colour 15, white
  EXPECT_EQ((DacColor{r, g, b}), (DacColor{63, 63, 63}));
  for (std::uint8_t c = 8; c < 16; ++c) EXPECT_EQ(TextColorEntry(c), 48 + c);
  EXPECT_EQ(CurrentDisplayMode(), DisplayMode::Text);
  SetGraphicsMode();
  EXPECT_EQ(CurrentDisplayMode(), DisplayMode::Graphics);
}

TEST_F(VideoTest, TextScreenWritesCellsInColor) {
  SetTextMode();
  // The colour applies to later writes only: the first five cells keep 12 after the change to 9.
  SetTextColor(12);
  WriteText("ab");
  WriteNumber(305);
  EndLine();
  SetTextColor(9);
  WriteChar(cp437::kTopLeft);
  // A reference to the live cells, so the checks after ClearTextScreen see the cleared screen
  // without fetching it again.
  const TextCells& cells = CurrentTextCells();
  const char* expected = "ab305";
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cells[static_cast<std::size_t>(i)].character, expected[i]);
    EXPECT_EQ(cells[static_cast<std::size_t>(i)].color, 12);
  }
  EXPECT_EQ(cells[5].character, ' ');
  // Cell 80 is column 0 of the second row, where EndLine moved the writing position.
  EXPECT_EQ(cells[80].character, 0xC9);
  EXPECT_EQ(cells[80].color, 9);
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'\u2554');
  ClearTextScreen();
  EXPECT_EQ(cells[0].character, ' ');
  EXPECT_EQ(cells[0].color, 9);  // blanks in the current colour
}

TEST_F(VideoTest, FrameValueCarriesEverything) {
  SetGraphicsMode();
  SetDacEntry(3, 63, 31, 1);
  ClearScreen(VgaScreen, 3);
  Frame frame;
  CaptureFrame(frame);
  EXPECT_EQ(frame.mode, DisplayMode::Graphics);
  // The pixel stays a colour-table index, while the table's six-bit intensities are expanded to
  // eight bits: 63, 31 and 1 become 255, 125 and 4.
  EXPECT_EQ(frame.pixels[123], 3);
  EXPECT_EQ(frame.colors[3], (Rgb{255, 125, 4}));
}

}  // namespace
}  // namespace chroma
