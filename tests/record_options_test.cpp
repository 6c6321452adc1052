// What a recording looks like through the real program: its shape (4:3 by default, square
// with --aspect=square), its size (--record-scale apart from --scale), its length
// (--duration), its rate (--record-fps) and the one-picture PNG.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "record/recorder.h"
#include "record/y4m_encoder.h"
#include "support/files.h"
#include "support/gif_reading.h"
#include "support/png_reading.h"
#include "support/run_program.h"

namespace chroma {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Args(std::vector<std::string> arguments) {
  // A fixed time of day: no new pattern comes because a minute happens to begin.
  arguments.insert(arguments.begin(), {"--display=none", "--seed=11", "--start-time=10:00:00", "Mirror:2", "Quotes:Off"});
  return arguments;
}

std::size_t CountEntries(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Frame by frame, the 4:3 recording is the square one with 6 rows for every 5: output row r
// shows row r * 5 / 6 (within whole-pixel blocks at larger scales).
TEST(RecordingShape, FourThreeIsTheSquareRecordingWithRowsRepeated) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  struct Case {
    std::vector<std::string> scale;  // options that set the size
    unsigned zoom;                   // whole pixels across
  };
  for (const Case& c : {Case{{}, 1}, Case{{"--scale=3"}, 3}, Case{{"--scale=1", "--record-scale=2"}, 2}}) {
    std::vector<std::string> square = Args({"--frames=3", "--aspect=square", "--record=" + dir + "/square/"});
    std::vector<std::string> tall = Args({"--frames=3", "--record=" + dir + "/tall/"});
    square.insert(square.end(), c.scale.begin(), c.scale.end());
    tall.insert(tall.end(), c.scale.begin(), c.scale.end());
    ASSERT_EQ(testing::RunProgram(square).exit_status, 0);
    ASSERT_EQ(testing::RunProgram(tall).exit_status, 0);
    for (const char* name : {"frame-000001.png", "frame-000003.png"}) {
      const testing::PngImage a = testing::ReadPng(dir + "/square/" + name);
      const testing::PngImage b = testing::ReadPng(dir + "/tall/" + name);
      ASSERT_TRUE(a.ok && b.ok) << name;
      EXPECT_EQ(a.width, 320 * c.zoom);
      EXPECT_EQ(a.height, 200 * c.zoom);
      EXPECT_EQ(b.width, 320 * c.zoom);
      EXPECT_EQ(b.height, 240 * c.zoom);
      EXPECT_EQ(a.palette, b.palette);
      // Both say their pixels are square: the picture already has the shape it is shown at.
      EXPECT_EQ(a.x_per_unit, a.y_per_unit);
      EXPECT_EQ(b.x_per_unit, b.y_per_unit);
      for (unsigned y = 0; y < b.height; ++y) {
        const unsigned source = y * 5 / 6 / c.zoom * c.zoom;  // the first square row of that pixel
        ASSERT_EQ(0, std::memcmp(&b.indexes[y * b.width], &a.indexes[source * a.width], a.width)) << "row " << y;
      }
    }
    fs::remove_all(dir + "/square");
    fs::remove_all(dir + "/tall");
  }
}

// At scale 5 every pixel of the display is exactly a 5x6 block.
TEST(RecordingShape, ScaleFiveGivesFiveBySixPixels) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  const auto square = testing::RunProgram(Args({"--frames=1", "--aspect=square", "--record=" + dir + "/s.png"}));
  const auto big = testing::RunProgram(Args({"--frames=1", "--record-scale=5", "--record=" + dir + "/b.png"}));
  ASSERT_EQ(square.exit_status, 0) << square.err;
  ASSERT_EQ(big.exit_status, 0) << big.err;
  const testing::PngImage s = testing::ReadPng(dir + "/s.png");
  const testing::PngImage b = testing::ReadPng(dir + "/b.png");
  ASSERT_TRUE(s.ok && b.ok);
  ASSERT_EQ(b.width, 1600u);
  ASSERT_EQ(b.height, 1200u);
  for (unsigned y = 0; y < 1200; ++y) {
    for (unsigned x = 0; x < 1600; ++x) {
      ASSERT_EQ(b.indexes[y * 1600 + x], s.indexes[y / 6 * 320 + x / 5]) << x << "," << y;
    }
  }
}

// The one picture is the last frame shown, exactly as the frame recording has it, and
// replaces an earlier file only once it is complete.
TEST(RecordingPicture, OnePngIsTheLastFrameShown) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  const std::string picture = dir + "/wall.png";
  { std::ofstream(picture) << "earlier picture"; }
  const auto one = testing::RunProgram(Args({"--frames=25", "--record-scale=2", "--record=" + picture}));
  const auto all = testing::RunProgram(Args({"--frames=25", "--record-scale=2", "--record=" + dir + "/all/"}));
  ASSERT_EQ(one.exit_status, 0) << one.err;
  ASSERT_EQ(all.exit_status, 0) << all.err;
  EXPECT_EQ(CountEntries(dir), 2u);  // the picture and the frames: no temporary left
  const testing::PngImage image = testing::ReadPng(picture);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  EXPECT_EQ(image.color_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(image.palette.size(), 256u);
  const testing::PngImage last = testing::ReadPng(dir + "/all/frame-000025.png");
  const testing::PngImage before = testing::ReadPng(dir + "/all/frame-000024.png");
  ASSERT_TRUE(last.ok && before.ok);
  EXPECT_EQ(image.indexes, last.indexes);
  EXPECT_EQ(image.palette, last.palette);
  EXPECT_NE(image.palette, before.palette);  // the colours move every frame: it is the last one
}

// The extension says the format in any case: the file is that format, under its own name.
TEST(RecordingTarget, ExtensionsAreRecognisedInAnyCase) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  struct Case {
    const char* name;
    std::size_t at;     // where the format's mark is
    const char* start;  // the mark
  };
  for (const Case& c : {Case{"show.GIF", 0, "GIF89a"}, Case{"show.Gif", 0, "GIF89a"}, Case{"show.MP4", 4, "ftyp"},
                        Case{"show.WebM", 0, "\x1a\x45\xdf\xa3"}, Case{"master.MKV", 0, "\x1a\x45\xdf\xa3"},
                        Case{"wall.PNG", 1, "PNG"}, Case{"show.Y4M", 0, "YUV4MPEG2 "}}) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    const auto result = testing::RunProgram(Args({"--frames=3", "--record=" + path}));
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string data = testing::ReadFile(path);
    ASSERT_GT(data.size(), c.at + std::strlen(c.start));
    EXPECT_EQ(data.substr(c.at, std::strlen(c.start)), c.start);
  }
  const testing::GifFile gif = testing::ReadGif(dir + "/show.GIF");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(CountEntries(dir), 7u);  // each under its own name, no temporary left
}

TEST(RecordingLength, DurationEndsTheRunOnTheVirtualClock) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  struct Case {
    const char* duration;
    std::size_t frames;  // shown at 70 a second
  };
  for (const Case& c : {Case{"1", 70}, Case{"0.5", 35}, Case{"2.25", 158}}) {
    const std::string frames = dir + "/" + c.duration + "/";
    const auto result = testing::RunProgram(Args({std::string("--duration=") + c.duration, "--record=" + frames}));
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(CountEntries(frames), c.frames) << c.duration;
  }
  // The GIF of a 2-second run lasts 2 seconds.
  const auto result = testing::RunProgram(Args({"--duration=2", "--record=" + dir + "/two.gif"}));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const testing::GifFile gif = testing::ReadGif(dir + "/two.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  long total = 0;
  for (const testing::GifFrame& frame : gif.frames) total += frame.delay;
  EXPECT_EQ(total, 200);
}

TEST(RecordingLength, BadDurationsAreRefused) {
  for (const char* bad : {"--duration=0", "--duration=-1", "--duration=1.", "--duration=abc", "--duration=1e3",
                          "--duration=99999999999", "--duration"}) {
    const auto result = testing::RunProgram({"--display=none", bad});
    EXPECT_EQ(result.exit_status, 2) << bad;
    EXPECT_NE(result.err.find(bad), std::string::npos) << result.err;
  }
}

TEST(RecordingRate, RecordFpsKeepsTheLastFrameOfEachInterval) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  // GIF: 25 a second by default, every delay 4/100 s; --record-fps=10 makes them 10/100 s.
  struct Case {
    std::vector<std::string> fps;
    int delay;
  };
  for (const Case& c : {Case{{}, 4}, Case{{"--record-fps=10"}, 10}, Case{{"--record-fps=50"}, 2}}) {
    std::vector<std::string> arguments = Args({"--duration=2", "--aspect=square", "--record=" + dir + "/r.gif"});
    arguments.insert(arguments.end(), c.fps.begin(), c.fps.end());
    const auto result = testing::RunProgram(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const testing::GifFile gif = testing::ReadGif(dir + "/r.gif");
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), static_cast<std::size_t>(200 / c.delay));
    for (const testing::GifFrame& frame : gif.frames) EXPECT_EQ(frame.delay, c.delay);
  }
  // The frame kept for each interval is the last one shown in it: y4m at 10 a second
  // against the PNG frames of the same run.
  const auto video = testing::RunProgram(Args({"--duration=1", "--record-fps=10", "--aspect=square", "--record=-"}));
  const auto frames = testing::RunProgram(Args({"--duration=1", "--aspect=square", "--record=" + dir + "/f/"}));
  ASSERT_EQ(video.exit_status, 0) << video.err;
  ASSERT_EQ(frames.exit_status, 0) << frames.err;
  const std::string header = video.out.substr(0, video.out.find('\n'));
  EXPECT_EQ(header, "YUV4MPEG2 W320 H200 F10:1 Ip A1:1 C444 XCOLORRANGE=LIMITED");
  const std::size_t frame_bytes = 6 + 3 * 64000;
  ASSERT_EQ(video.out.size(), header.size() + 1 + 10 * frame_bytes);
  for (int k = 0; k < 10; ++k) {
    // Frames 7k+1 .. 7k+7 are shown in interval k; the last of them stands for it.
    char name[32];
    std::snprintf(name, sizeof name, "/f/frame-%06d.png", 7 * k + 7);
    const testing::PngImage image = testing::ReadPng(dir + name);
    ASSERT_TRUE(image.ok) << name;
    const std::size_t at = header.size() + 1 + static_cast<std::size_t>(k) * frame_bytes + 6;
    for (std::size_t p : {std::size_t{0}, std::size_t{12345}, std::size_t{40000}}) {
      const Rgb rgb = image.palette[image.indexes[p]];
      const Ycbcr expected = ToYcbcr(rgb);
      EXPECT_EQ(static_cast<std::uint8_t>(video.out[at + p]), expected.y) << k;
    }
  }
}

}  // namespace
}  // namespace chroma
