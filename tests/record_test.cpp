// Recording: what was shown comes back exactly from the GIF, PNG and YUV4MPEG2 files, the
// GIF delays keep time, and a recording that cannot be written fails cleanly.
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "record/recorder.h"
#include "record/y4m_encoder.h"
#include "support/banner.h"
#include "support/files.h"
#include "support/gif_reading.h"
#include "support/png_reading.h"
#include "support/run_program.h"
#include "video/text_picture.h"

// Every umask call of this process comes through here and is counted: setting the mask,
// even for a moment, changes the files that other threads create meanwhile.
namespace {
std::atomic<int> gUmaskCalls{0};
}
extern "C" mode_t umask(mode_t mask) {
  gUmaskCalls.fetch_add(1);
  return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace chroma {
namespace {

namespace fs = std::filesystem;

// A graphics frame that differs from every other seed in pixels and colours.
Frame MakeFrame(unsigned seed) {
  Frame frame;
  frame.mode = DisplayMode::Graphics;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::size_t x = i % 320, y = i / 320;
    frame.pixels[i] = static_cast<std::uint8_t>((x * (seed % 7 + 1) + y * y / (seed % 5 + 1) + seed * 13) & 255);
  }
  for (std::size_t c = 0; c < 256; ++c) {
    frame.colors[c] = {static_cast<std::uint8_t>(c + seed), static_cast<std::uint8_t>(c * 3 + seed * 7),
                       static_cast<std::uint8_t>(255 - c - seed)};
  }
  return frame;
}

// Options for a recording of the display's own 320x200 pixels and indexes, every frame kept.
Options RecordOptions(const std::string& target, int scale = 0, bool square = true) {
  Options options;
  options.display = DisplayChoice::None;  // headless: --scale is the recording's
  options.record = target;
  options.scale = scale;
  options.square_pixels = square;
  options.record_fps = 0;
  options.record_exact_indexes = true;
  return options;
}

std::unique_ptr<Recorder> OpenRecorder(const Options& options) {
  std::string error;
  auto recorder = Recorder::Open(options, error);
  EXPECT_NE(recorder, nullptr) << error;
  return recorder;
}

std::unique_ptr<Recorder> OpenRecorder(const std::string& target, int scale = 0, bool square = true) {
  return OpenRecorder(RecordOptions(target, scale, square));
}

struct Shown {
  unsigned seed;
  double seconds;
};

// Frames at the display's pace, a burst faster than a GIF can show, a frame shown again
// unchanged, irregular waits and a pause longer than one GIF delay can hold.
std::vector<Shown> Schedule() {
  std::vector<Shown> shown;
  double t = 12.5;
  unsigned seed = 1;
  for (int i = 0; i < 40; ++i) shown.push_back({seed++, t += 1.0 / 70});
  for (int i = 0; i < 6; ++i) shown.push_back({seed++, t += 0.003});
  shown.push_back({seed - 1, t += 0.05});
  for (double wait : {0.017, 0.25, 0.0149, 0.031, 700.0, 0.02, 0.019}) shown.push_back({seed++, t += wait});
  return shown;
}

double Elapsed(const std::vector<Shown>& shown) {
  const double last = shown.back().seconds, before = shown[shown.size() - 2].seconds;
  return last + (last - before) - shown.front().seconds;
}

TEST(GifRecording, FramesComeBackExactlyAndDelaysKeepTime) {
  const testing::TempDir dir;
  const std::string path = dir / "show.gif";
  const std::vector<Shown> shown = Schedule();
  {
    auto recorder = OpenRecorder(path);
    ASSERT_NE(recorder, nullptr);
    for (const Shown& s : shown) ASSERT_TRUE(recorder->AddFrame(MakeFrame(s.seed), s.seconds));
    std::string error;
    ASSERT_TRUE(recorder->Finish(error)) << error;
  }
  const testing::GifFile gif = testing::ReadGif(path);
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  ASSERT_FALSE(gif.frames.empty());

  // Each GIF frame is one of the frames shown, in order, with its own full colour table.
  long total = 0;
  std::size_t next = 0;  // where the search for the next GIF frame starts: the last one found
  std::vector<unsigned> kept;
  int repeats = 0;
  for (const testing::GifFrame& frame : gif.frames) {
    EXPECT_EQ(frame.colors_in_table, 256);
    EXPECT_GE(frame.delay, 2);
    total += frame.delay;
    ASSERT_EQ(frame.indexes.size(), 64000u);
    bool found = false;
    for (; next < shown.size(); ++next) {
      const Frame expected = MakeFrame(shown[next].seed);
      found = std::equal(expected.pixels.begin(), expected.pixels.end(), frame.indexes.begin()) &&
              expected.colors == frame.colors;
      if (found) break;
    }
    ASSERT_TRUE(found) << "GIF frame " << kept.size() << " is none of the frames shown";
    if (!kept.empty() && kept.back() == shown[next].seed) ++repeats;
    kept.push_back(shown[next].seed);
  }
  // The pause of 700 s is longer than one GIF delay (655.35 s): the only frame written twice.
  EXPECT_EQ(repeats, 1);
  EXPECT_NEAR(total / 100.0, Elapsed(shown), 0.01);
  EXPECT_EQ(kept.back(), shown.back().seed);
  // Every frame that stayed up for 2/100 s or more is in the GIF.
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    if (shown[i + 1].seconds - shown[i].seconds >= 0.025 && shown[i + 1].seed != shown[i].seed) {
      EXPECT_NE(std::find(kept.begin(), kept.end(), shown[i].seed), kept.end()) << "frame " << shown[i].seed;
    }
  }
  // The burst of six frames in 18 ms fills under one interval of 2/100 s after the frame
  // before it: at most two of them stand, its last one among them.
  EXPECT_LE(std::count_if(kept.begin(), kept.end(), [](unsigned seed) { return seed >= 41 && seed <= 46; }), 2);
  EXPECT_NE(std::find(kept.begin(), kept.end(), 46u), kept.end());
}

// Small GIFs: after every frame a viewer shows exactly the colours of the frame shown,
// whatever indexes, transparency and rectangles the file uses to get there.
TEST(GifRecording, SmallFramesShowExactlyTheColoursShown) {
  const testing::TempDir dir;
  const std::string path = dir / "small.gif";
  // Frames that change everywhere, in one corner only, not at all (new indexes of the same
  // colours), and one with many entries of the same colour.
  std::vector<Frame> shown = {MakeFrame(1), MakeFrame(2)};
  for (std::size_t c = 0; c < 256; ++c) shown[0].colors[c] = shown[0].colors[c % 100];
  Frame corner = shown.back();
  for (int y = 150; y < 170; ++y)
    for (int x = 10; x < 60; ++x) corner.pixels[static_cast<std::size_t>(y * 320 + x)] ^= 0x55;
  shown.push_back(corner);
  Frame few = MakeFrame(3);
  for (std::size_t c = 0; c < 256; ++c) few.colors[c] = few.colors[c % 5];
  shown.push_back(few);
  Frame renamed = few;
  for (std::uint8_t& p : renamed.pixels) p = static_cast<std::uint8_t>(p + 5);  // 256 % 5 != 0: some wrap
  for (std::size_t p = 0; p < renamed.pixels.size(); ++p) {
    if (renamed.pixels[p] < 5) renamed.pixels[p] = few.pixels[p];  // these would change colour
  }
  shown.push_back(renamed);
  Frame all_distinct = MakeFrame(4);
  for (std::size_t c = 0; c < 256; ++c) all_distinct.colors[c] = {static_cast<std::uint8_t>(c), 7, 9};
  shown.push_back(all_distinct);
  Frame after = all_distinct;
  after.pixels[1000] ^= 1;
  shown.push_back(after);
  // The colours of the first frame (its pixels use the odd entries), turned by two entries.
  Frame cycled = shown.front();
  for (std::size_t c = 0; c < 256; ++c) cycled.colors[c] = shown.front().colors[(c + 2) % 100];
  shown.push_back(cycled);
  for (int scale : {1, 2}) {
    for (bool square : {true, false}) {
      Options options = RecordOptions(path, scale, square);
      options.record_exact_indexes = false;
      {
        auto recorder = OpenRecorder(options);
        ASSERT_NE(recorder, nullptr);
        for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_TRUE(recorder->AddFrame(shown[i], 1.0 + 0.1 * i));
        std::string error;
        ASSERT_TRUE(recorder->Finish(error)) << error;
      }
      const testing::GifFile gif = testing::ReadGif(path);
      ASSERT_TRUE(gif.ok) << gif.error;
      const testing::GifPictures pictures = testing::CompositeGif(gif);
      ASSERT_TRUE(pictures.ok) << pictures.error;
      ASSERT_EQ(pictures.frames.size(), shown.size());
      RecordingLayout layout{scale, false, square};
      ASSERT_EQ(gif.width, layout.Width());
      ASSERT_EQ(gif.height, layout.Height());
      RecordingPicture expected;
      for (std::size_t f = 0; f < shown.size(); ++f) {
        DrawRecordingPicture(shown[f], layout, expected);
        for (std::size_t p = 0; p < expected.indexes.size(); ++p) {
          ASSERT_EQ(pictures.frames[f][p], expected.colors[expected.indexes[p]]) << "frame " << f << " pixel " << p;
        }
        EXPECT_EQ(gif.frames[f].delay, 10);
      }
      // The frame that changed in one corner covers only that corner (scaled), the frame
      // with 5 colours has a table of 8 entries, the one with new indexes for the same
      // colours is one transparent pixel.
      EXPECT_EQ(gif.frames[2].left, 10 * scale);
      EXPECT_EQ(gif.frames[2].width, 50 * scale);
      EXPECT_EQ(gif.frames[3].colors_in_table, 8);
      EXPECT_LE(gif.frames[4].width * gif.frames[4].height, 1);
      EXPECT_LE(gif.frames[6].width * gif.frames[6].height, scale * scale * 4);
      // Colours not all in the first frame's: a table of the frame's own; the first
      // frame's colours again: the global table.
      EXPECT_TRUE(gif.frames[1].local_table);
      EXPECT_FALSE(gif.frames[7].local_table);
    }
  }
}

// A frame of the first one's picture with a band of rows changed and its colours turned, as
// the show changes: small GIF frames then use rectangles, transparency and the global table.
Frame BandedFrame(unsigned seed) {
  Frame frame = MakeFrame(1);
  std::rotate(frame.colors.begin(), frame.colors.begin() + seed % 3, frame.colors.end());
  const std::size_t top = seed * 37 % 180;
  for (std::size_t i = top * 320; i < (top + 20) * 320; ++i) frame.pixels[i] = static_cast<std::uint8_t>(frame.pixels[i] ^ seed);
  return frame;
}

// Whole frames and small ones alike: every frame of the GIF shows one of the frames shown, in
// order, the last one the last frame shown, and the delays add up to the run, also when the
// run ends right after a frame that came too soon to stand alone and when a pause is longer
// than one delay can say (its frame is then written again with the rest of the time).
TEST(GifRecording, LastFrameAndLongPausesKeepTheirTime) {
  struct Case {
    const char* name;
    std::vector<double> waits;  // before each frame after the first
  };
  const std::vector<Case> cases = {
      {"ends after a merged frame", {0.0143, 0.0143, 0.05, 0.0143, 0.005}},
      {"ends after a merged frame that follows a long one", {0.05, 0.3, 0.004}},
      {"a pause longer than one delay, then a merged frame", {0.05, 700.0, 0.03, 0.006}},
      {"ends after a long pause", {0.02, 0.05, 700.0}},
  };
  const testing::TempDir dir;
  const std::string path = dir / "timed.gif";
  for (const Case& c : cases) {
    std::vector<Shown> shown = {{1, 20.0}};
    for (double wait : c.waits) shown.push_back({shown.back().seed + 1, shown.back().seconds + wait});
    for (bool exact : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (exact ? ", whole frames" : ", small frames"));
      Options options = RecordOptions(path);
      options.record_exact_indexes = exact;
      {
        auto recorder = OpenRecorder(options);
        ASSERT_NE(recorder, nullptr);
        for (const Shown& s : shown) ASSERT_TRUE(recorder->AddFrame(BandedFrame(s.seed), s.seconds));
        std::string error;
        ASSERT_TRUE(recorder->Finish(error)) << error;
      }
      const testing::GifFile gif = testing::ReadGif(path);
      ASSERT_TRUE(gif.ok) << gif.error;
      const testing::GifPictures pictures = testing::CompositeGif(gif);
      ASSERT_TRUE(pictures.ok) << pictures.error;
      ASSERT_FALSE(pictures.frames.empty());

      std::vector<std::vector<Rgb>> expected;
      for (const Shown& s : shown) {
        const Frame frame = BandedFrame(s.seed);
        std::vector<Rgb>& colors = expected.emplace_back();
        for (const std::uint8_t index : frame.pixels) colors.push_back(frame.colors[index]);
      }
      long total = 0;
      std::size_t next = 0;
      for (std::size_t f = 0; f < pictures.frames.size(); ++f) {
        EXPECT_GE(gif.frames[f].delay, 2) << "frame " << f;
        total += gif.frames[f].delay;
        while (next < expected.size() && expected[next] != pictures.frames[f]) ++next;
        ASSERT_LT(next, expected.size()) << "GIF frame " << f << " is none of the frames shown, in order";
      }
      EXPECT_EQ(next, shown.size() - 1) << "the last GIF frame is not the last frame shown";
      EXPECT_NEAR(total / 100.0, Elapsed(shown), 0.01);
    }
  }
}

TEST(GifRecording, ScaleEnlargesByWholePixels) {
  const testing::TempDir dir;
  const std::string path = dir / "big.gif";
  const Frame shown = MakeFrame(5);
  {
    auto recorder = OpenRecorder(path, 3);
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->AddFrame(shown, 1.0));
    std::string error;
    ASSERT_TRUE(recorder->Finish(error)) << error;
  }
  const testing::GifFile gif = testing::ReadGif(path);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(gif.frames.size(), 1u);
  const testing::GifFrame& frame = gif.frames[0];
  ASSERT_EQ(frame.width, 960);
  ASSERT_EQ(frame.height, 600);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 960; ++x) {
      ASSERT_EQ(frame.indexes[static_cast<std::size_t>(y * 960 + x)], shown.pixels[static_cast<std::size_t>(y / 3 * 320 + x / 3)])
          << x << "," << y;
    }
  }
}

TEST(GifRecording, TextScreensAndDoubledGraphicsShareOnePicture) {
  const testing::TempDir dir;
  const std::string path = dir / "text.gif";
  const Frame graphics = MakeFrame(9);
  Frame text = MakeFrame(10);
  text.mode = DisplayMode::Text;
  for (std::size_t i = 0; i < text.text.size(); ++i) {
    text.text[i] = {static_cast<std::uint8_t>(i * 7 % 256), static_cast<std::uint8_t>(i % 16)};
  }
  {
    Options options = RecordOptions(path);
    options.record_text = true;
    std::string error;
    auto recorder = Recorder::Open(options, error);
    ASSERT_NE(recorder, nullptr) << error;
    EXPECT_TRUE(recorder->RecordsText());
    ASSERT_TRUE(recorder->AddFrame(graphics, 1.0));
    ASSERT_TRUE(recorder->AddFrame(text, 1.5));
    ASSERT_TRUE(recorder->Finish(error)) << error;
  }
  const testing::GifFile gif = testing::ReadGif(path);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 400);
  for (std::size_t i = 0; i < 640u * 400u; ++i) {
    ASSERT_EQ(gif.frames[0].indexes[i], graphics.pixels[i / 640 / 2 * 320 + i % 640 / 2]) << i;
  }
  std::vector<std::uint8_t> expected(640 * 400);
  DrawTextPicture(text, expected.data());
  EXPECT_EQ(gif.frames[1].indexes, expected);
  EXPECT_EQ(gif.frames[1].colors, text.colors);
  EXPECT_EQ(gif.frames[0].delay, 50);
}

// --scale is the window's size; only a headless run takes it for the recording, and
// --record-scale always sets the recording's size.
TEST(RecordingScale, ScaleIsTheWindowsExceptHeadless) {
  struct Case {
    DisplayChoice display;
    int scale, record_scale;
    unsigned width;
  };
  for (const Case& c : {Case{DisplayChoice::None, 3, 0, 960}, Case{DisplayChoice::Window, 3, 0, 320},
                        Case{DisplayChoice::Auto, 2, 0, 320}, Case{DisplayChoice::Window, 3, 2, 640}}) {
    const testing::TempDir temp;
    Options options = RecordOptions(temp / "one.png", c.scale);
    options.display = c.display;
    options.record_scale = c.record_scale;
    {
      auto recorder = OpenRecorder(options);
      ASSERT_NE(recorder, nullptr);
      ASSERT_TRUE(recorder->AddFrame(MakeFrame(1), 1.0));
      std::string error;
      ASSERT_TRUE(recorder->Finish(error)) << error;
    }
    const testing::PngImage image = testing::ReadPng(temp / "one.png");
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.width, c.width) << "scale " << c.scale << ", record scale " << c.record_scale;
  }
}

TEST(PngRecording, FramesAndAspectComeBack) {
  struct Case {
    int scale;
    bool square;
    png_uint_32 x_per_unit, y_per_unit;
  };
  for (const Case& c : {Case{1, false, 1, 1}, Case{2, true, 1, 1}}) {
    const testing::TempDir temp;
    const std::string dir = temp.Path() + "/";
    {
      auto recorder = OpenRecorder(dir, c.scale, c.square);
      ASSERT_NE(recorder, nullptr);
      for (unsigned seed = 1; seed <= 3; ++seed) ASSERT_TRUE(recorder->AddFrame(MakeFrame(seed), seed / 70.0));
      std::string error;
      ASSERT_TRUE(recorder->Finish(error)) << error;
    }
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const std::string path = dir + "frame-00000" + std::to_string(seed) + ".png";
      const testing::PngImage image = testing::ReadPng(path);
      ASSERT_TRUE(image.ok) << path;
      EXPECT_EQ(image.width, 320u * static_cast<unsigned>(c.scale));
      // 4:3: 6 rows for every 5.
      EXPECT_EQ(image.height, (c.square ? 200u : 240u) * static_cast<unsigned>(c.scale));
      ASSERT_TRUE(image.has_phys);
      EXPECT_EQ(image.x_per_unit, c.x_per_unit);
      EXPECT_EQ(image.y_per_unit, c.y_per_unit);
      ASSERT_EQ(image.palette.size(), 256u);
      const Frame expected = MakeFrame(seed);
      for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(image.palette[i], expected.colors[i]);
      for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
          ASSERT_EQ(image.indexes[y * image.width + x],
                    expected.pixels[y * 200 / image.height * 320 + x / static_cast<unsigned>(c.scale)]);
        }
      }
    }
    EXPECT_FALSE(fs::exists(dir + "frame-000004.png"));
  }
}

// Files are created with the permissions the umask gives, and the mask is never changed on
// the way (it was read once at start-up).
TEST(RecordingFiles, FollowTheUmaskWithoutSettingIt) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  const mode_t before = static_cast<mode_t>(syscall(SYS_umask, 027));
  gUmaskCalls.store(0);
  {
    auto recorder = OpenRecorder(dir + "/frames/");
    ASSERT_NE(recorder, nullptr);
    for (unsigned seed = 1; seed <= 3; ++seed) ASSERT_TRUE(recorder->AddFrame(MakeFrame(seed), seed / 70.0));
    std::string error;
    ASSERT_TRUE(recorder->Finish(error)) << error;
  }
  {
    auto recorder = OpenRecorder(dir + "/show.gif");
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->AddFrame(MakeFrame(1), 1.0));
    std::string error;
    ASSERT_TRUE(recorder->Finish(error)) << error;
  }
  EXPECT_EQ(gUmaskCalls.load(), 0);
  syscall(SYS_umask, before);
  // The mask of the test process at its start was the one read (0022 or so), not 027.
  const auto perms = [](const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
  };
  EXPECT_EQ(perms(dir + "/show.gif"), 0666u & ~before);
  EXPECT_EQ(perms(dir + "/frames/frame-000003.png"), 0666u & ~before);
}

TEST(Y4mRecording, LimitedRangeBt601) {
  struct Case {
    Rgb rgb;
    int y, cb, cr;
  };
  for (const Case& c : {Case{{0, 0, 0}, 16, 128, 128}, Case{{255, 255, 255}, 235, 128, 128},
                        Case{{255, 0, 0}, 81, 90, 240}, Case{{0, 255, 0}, 145, 54, 34},
                        Case{{0, 0, 255}, 41, 240, 110}}) {
    const Ycbcr value = ToYcbcr(c.rgb);
    EXPECT_EQ(value.y, c.y);
    EXPECT_EQ(value.cb, c.cb);
    EXPECT_EQ(value.cr, c.cr);
  }
}

// The header line and the frames of a YUV4MPEG2 stream of 4:4:4 frames.
struct Y4mStream {
  std::string header;
  std::vector<std::string> frames;  // the planes of each frame
};

Y4mStream ParseY4m(const std::string& data, std::size_t plane) {
  Y4mStream stream;
  const std::size_t end = data.find('\n');
  if (end == std::string::npos) return stream;
  stream.header = data.substr(0, end);
  std::size_t at = end + 1;
  while (at < data.size()) {
    if (data.compare(at, 6, "FRAME\n") != 0 || at + 6 + 3 * plane > data.size()) {
      stream.frames.push_back("(broken)");
      break;
    }
    stream.frames.push_back(data.substr(at + 6, 3 * plane));
    at += 6 + 3 * plane;
  }
  return stream;
}

TEST(Y4mRecording, FramesFollowTheClockAt70PerSecond) {
  const testing::TempDir dir;
  const std::string path = dir / "show.y4m";
  // Frame 2 is shown for three refreshes, frames 3 and 4 within one.
  const std::vector<Shown> shown = {{1, 5.0}, {2, 5.0 + 1 / 70.0}, {3, 5.0 + 4 / 70.0}, {4, 5.0 + 4.4 / 70.0},
                                    {5, 5.0 + 5 / 70.0}, {6, 5.0 + 6 / 70.0}};
  const std::vector<unsigned> expected = {1, 2, 2, 2, 4, 5, 6};
  {
    auto recorder = OpenRecorder(path, 0, true);
    ASSERT_NE(recorder, nullptr);
    for (const Shown& s : shown) ASSERT_TRUE(recorder->AddFrame(MakeFrame(s.seed), s.seconds));
    std::string error;
    ASSERT_TRUE(recorder->Finish(error)) << error;
  }
  const Y4mStream stream = ParseY4m(testing::ReadFile(path), 64000);
  EXPECT_EQ(stream.header, "YUV4MPEG2 W320 H200 F70:1 Ip A1:1 C444 XCOLORRANGE=LIMITED");
  ASSERT_EQ(stream.frames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Frame frame = MakeFrame(expected[i]);
    for (std::size_t p : {std::size_t{0}, std::size_t{12345}, std::size_t{63999}}) {
      const Ycbcr value = ToYcbcr(frame.colors[frame.pixels[p]]);
      EXPECT_EQ(static_cast<std::uint8_t>(stream.frames[i][p]), value.y) << i;
      EXPECT_EQ(static_cast<std::uint8_t>(stream.frames[i][64000 + p]), value.cb) << i;
      EXPECT_EQ(static_cast<std::uint8_t>(stream.frames[i][128000 + p]), value.cr) << i;
    }
  }
}

// Through the real program -------------------------------------------------------------------

TEST(RecordingRun, VideoOnStandardOutputAndConsoleLinesOnStandardError) {
  const auto result =
      testing::RunProgram({"--display=none", "--seed=2", "--start-time=10:00:00", "--frames=70", "--aspect=square",
                           "--record=-"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const Y4mStream stream = ParseY4m(result.out, 64000);
  EXPECT_EQ(stream.header, "YUV4MPEG2 W320 H200 F70:1 Ip A1:1 C444 XCOLORRANGE=LIMITED");
  EXPECT_EQ(stream.frames.size(), 70u);  // one frame shown per refresh, for one second
  EXPECT_EQ(result.err.substr(0, testing::kBanner.size()), testing::kBanner);
}

TEST(RecordingRun, GifDelaysAddUpToTheRun) {
  const testing::TempDir dir;
  const std::string path = dir / "run.gif";
  const auto result =
      testing::RunProgram({"--display=none", "--seed=4", "--start-time=10:00:00", "--frames=140", "--record-indexes=exact",
                           "--record=" + path});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const testing::GifFile gif = testing::ReadGif(path);
  ASSERT_TRUE(gif.ok) << gif.error;
  long total = 0;
  for (const testing::GifFrame& frame : gif.frames) {
    EXPECT_EQ(frame.colors_in_table, 256);
    total += frame.delay;
  }
  EXPECT_NEAR(total, 200, 1);  // 140 refreshes of 1/70 s
  // A second decoder agrees on the frames and the loop.
  const std::string check = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                            "print(getattr(im, 'n_frames', 1), im.info.get('loop'))\" " + path;
  EXPECT_EQ(testing::ShellOutput(check), std::to_string(gif.frames.size()) + " 0\n");
  EXPECT_EQ(fs::directory_iterator(dir.Path()) == fs::directory_iterator(), false);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);  // no temporary left
}

TEST(RecordingRun, SettingsScreenIsRecordedWithRecordText) {
  const testing::TempDir dir;
  const std::string path = dir / "settings.gif";
  const auto result = testing::RunProgram(
      {"--display=none", "--seed=6", "--frames=60", "--keys={wait 5}O{wait 40} ", "--record-text", "--aspect=square",
       "--record-indexes=exact", "--record=" + path});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const testing::GifFile gif = testing::ReadGif(path);
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 400);
  // Graphics frames are whole 2x2 blocks; a text screen has single-pixel glyph strokes.
  int text_frames = 0;
  for (const testing::GifFrame& frame : gif.frames) {
    bool doubled = true;
    for (std::size_t y = 0; y < 400 && doubled; y += 2) {
      for (std::size_t x = 0; x < 640 && doubled; x += 2) {
        const std::uint8_t v = frame.indexes[y * 640 + x];
        doubled = frame.indexes[y * 640 + x + 1] == v && frame.indexes[(y + 1) * 640 + x] == v &&
                  frame.indexes[(y + 1) * 640 + x + 1] == v;
      }
    }
    if (!doubled) ++text_frames;
  }
  EXPECT_GT(text_frames, 0);
  EXPECT_LT(text_frames, static_cast<int>(gif.frames.size()));
}

TEST(RecordingRun, FullDiskFailsAndKeepsTheEarlierRecording) {
  const testing::TempDir dir;
  if (mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  for (const char* name : {"show.gif", "show.y4m"}) {
    const std::string path = dir / name;
    { std::ofstream(path) << "earlier recording"; }
    const auto result =
        testing::RunProgram({"--display=none", "--seed=5", "--frames=600", "--aspect=square", "--record=" + path});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
    EXPECT_EQ(testing::ReadFile(path), "earlier recording");
    const std::string partial = PartialName(path);
    EXPECT_NE(result.err.find(partial), std::string::npos) << result.err;
    if (std::string(name) == "show.gif") {
      const testing::GifFile gif = testing::ReadGif(partial);  // complete up to its trailer
      EXPECT_TRUE(gif.ok) << gif.error;
      EXPECT_FALSE(gif.frames.empty());
    } else {
      const Y4mStream stream = ParseY4m(testing::ReadFile(partial), 64000);
      EXPECT_FALSE(stream.frames.empty());
      EXPECT_NE(stream.frames.back(), "(broken)");
    }
    fs::remove(partial);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);  // no temporary left
    fs::remove(path);
  }
  // PNG frames: every frame file is whole, none half written, no temporary left.
  const std::string frames = dir / "frames/";
  const auto result = testing::RunProgram({"--display=none", "--seed=5", "--frames=600", "--record=" + frames});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(frames)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name[0], '.') << name;
    const std::string png = testing::ReadFile(entry.path().string());
    ASSERT_GT(png.size(), 20u) << name;
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << name;  // complete to its last chunk
    ++files;
  }
  // The failed frame is the one after the last whole one.
  char failed[32];
  std::snprintf(failed, sizeof failed, "frame-%06d.png", files + 1);
  EXPECT_NE(result.err.find(failed), std::string::npos) << result.err;
  umount(dir.Path().c_str());
}

TEST(RecordingRun, ClosedPipeEndsTheRunWithAMessage) {
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  close(out[0]);  // nobody reads the video
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::string binary = CHROMA_BINARY;
  std::vector<std::string> arguments = {binary, "--display=none", "--frames=600", "--record=-"};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  std::string messages;
  char buffer[512];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) messages.append(buffer, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(messages.find("standard output was closed"), std::string::npos) << messages;
}

// A target whose status cannot be read fails like one that cannot be written: one message
// naming it, exit status 1, nothing left behind.
TEST(RecordingRun, TargetWhoseStatusCannotBeReadFailsWithAMessage) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  fs::create_symlink("loop.gif", dir + "/loop.gif");
  fs::create_symlink("loop.y4m", dir + "/loop.y4m");
  fs::create_directory(dir + "/closed");
  const std::string long_name = dir + "/" + std::string(300, 'a') + ".y4m";
  struct Case {
    std::string target;
    std::string reason;
    bool locked;  // inside a directory the user may not search
  };
  for (const Case& c : {Case{dir + "/loop.gif", "Too many levels of symbolic links", false},
                        Case{dir + "/loop.y4m", "Too many levels of symbolic links", false},
                        Case{long_name, "File name too long", false},
                        Case{dir + "/closed/show.gif", "Permission denied", true}}) {
    testing::ProgramSetup setup;
    if (c.locked) {
      // root may search any directory: the program then runs as nobody.
      setup.as_nobody = geteuid() == 0;
      fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
      fs::permissions(dir + "/closed", fs::perms::owner_all);
    }
    const auto result = testing::RunProgram({"--display=none", "--frames=2", "--record=" + c.target}, setup);
    EXPECT_EQ(result.signal, 0) << c.target << ": " << result.err;
    EXPECT_EQ(result.exit_status, 1) << c.target;
    EXPECT_EQ(result.err, "chromaspindle: cannot write '" + c.target + "': " + c.reason + "\n") << c.target;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(fs::exists(dir + "/closed/show.gif"));
}

// Frames of an earlier run in the directory would mix with the new ones: refused, and the
// earlier frames stay as they were.
TEST(RecordingRun, DirectoryWithEarlierFramesIsRefused) {
  const testing::TempDir temp;
  const std::string dir = temp.Path() + "/frames/";
  ASSERT_EQ(testing::RunProgram({"--display=none", "--seed=3", "--frames=4", "--record=" + dir}).exit_status, 0);
  const std::string first = testing::ReadFile(dir + "frame-000001.png");
  const auto result = testing::RunProgram({"--display=none", "--seed=8", "--frames=2", "--record=" + dir});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "chromaspindle: the directory '" + dir +
                            "' already holds recorded frames (frame-*.png); record into an empty directory or "
                            "remove them\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
  EXPECT_EQ(testing::ReadFile(dir + "frame-000001.png"), first);
  // Other files do not stand in the way.
  fs::remove_all(dir);
  fs::create_directories(dir);
  { std::ofstream(dir + "notes.txt") << "kept"; }
  EXPECT_EQ(testing::RunProgram({"--display=none", "--frames=2", "--record=" + dir}).exit_status, 0);
  EXPECT_TRUE(fs::exists(dir + "frame-000002.png"));
  EXPECT_EQ(testing::ReadFile(dir + "notes.txt"), "kept");
}

// With standard output closed, the recording must not get its descriptor: the banner would
// land in the middle of the file.
TEST(RecordingRun, ClosedStandardStreamsKeepTheRecordingClean) {
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  for (const bool close_in : {false, true}) {
    for (const char* name : {"show.gif", "show.y4m"}) {
      const std::string path = dir + "/" + name;
      testing::ProgramSetup setup;
      setup.out = testing::ProgramSetup::Output::Closed;
      setup.close_in = close_in;
      const auto result = testing::RunProgram(
          {"--display=none", "--seed=1", "--frames=3", "--aspect=square", "--record=" + path}, setup);
      EXPECT_EQ(result.exit_status, 0) << result.err;
      const std::string data = testing::ReadFile(path);
      EXPECT_EQ(data.find("Chromaspindle v5"), std::string::npos) << name << (close_in ? " without input" : "");
      if (std::string(name) == "show.gif") {
        const testing::GifFile gif = testing::ReadGif(path);
        EXPECT_TRUE(gif.ok) << gif.error;
      } else {
        const Y4mStream stream = ParseY4m(data, 64000);
        EXPECT_EQ(stream.frames.size(), 3u);
        EXPECT_NE(stream.frames.back(), "(broken)");
      }
    }
  }
}

// A target whose name says no format is a bad option value: status 2, the targets --record
// takes and the usage lines, before anything runs or is written.
TEST(RecordingRun, UnknownTargetIsAUsageErrorBeforeAnythingRuns) {
  const testing::TempDir temp;
  for (const std::string& target : {std::string("show.avi"), std::string("show"), std::string("show.gif.txt"),
                                    std::string("/dev/null"), temp.Path() + "/show.MP3"}) {
    const auto result = testing::RunProgram({"--display=none", "--frames=1", "--record=" + target});
    EXPECT_EQ(result.exit_status, 2) << target;
    EXPECT_EQ(result.err, "chromaspindle: bad value in '--record=" + target +
                              "': a directory ending in '/', a FILE.png, FILE.gif, FILE.mp4, FILE.webm, FILE.mkv, "
                              "FILE.y4m or - for standard output\n"
                              "usage: chromaspindle [OPTION ...] [Key:Value ...]\n"
                              "Try 'chromaspindle --help'.\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_TRUE(fs::is_empty(temp.Path()));
}

}  // namespace
}  // namespace chroma
