// Video files (--record=FILE.mp4|webm|mkv) checked with FFmpeg's own tools from Debian:
// ffprobe for codec, size, colour tags, frame count and duration, ffmpeg to decode frames.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "record/recorder.h"
#include "support/png_reading.h"
#include "support/run_program.h"
#include "support/required_tool.h"

namespace chroma {
namespace {

namespace fs = std::filesystem;

// Standard output of a shell command.
std::string Capture(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool HaveFfmpegTools() { return std::system("command -v ffprobe >/dev/null 2>&1 && command -v ffmpeg >/dev/null 2>&1") == 0; }

// key=value lines of ffprobe's stream and format entries.
std::map<std::string, std::string> Probe(const std::string& path) {
  const std::string out = Capture(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,width,height,pix_fmt,color_range,color_space,color_transfer,color_primaries,"
      "nb_read_frames,sample_aspect_ratio:format=duration -of default=noprint_wrappers=1 '" + path + "'");
  std::map<std::string, std::string> values;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// The times at which the frames of a video start, in seconds.
std::vector<double> FrameTimes(const std::string& path) {
  const std::string out = Capture("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time "
                                  "-of csv=p=0 '" + path + "'");
  std::vector<double> times;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) times.push_back(std::stod(line));
  }
  return times;
}

// The frames decoded to 8-bit RGB.
std::string DecodeRgb(const std::string& path) {
  return Capture("ffmpeg -v error -i '" + path + "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
}

struct Kind {
  const char* name;
  const char* codec;
  const char* pix_fmt;
  const char* range;
  const char* space;
  int width, height;  // by default
};

constexpr Kind kKinds[] = {
    {"mp4", "h264", "yuv420p", "tv", "bt709", 960, 720},
    {"webm", "vp9", "yuv420p", "tv", "bt709", 960, 720},
    {"mkv", "ffv1", "bgr0", "pc", "gbr", 320, 240},
};

TEST(VideoRecording, EachFormatHasItsCodecSizeTagsFramesAndDuration) {
  if (!HaveFfmpegTools()) CHROMA_MISSING_TOOL("ffprobe and ffmpeg are not installed (scripts/deps.sh test)");
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  for (const Kind& kind : kKinds) {
    for (bool square : {false, true}) {
      // The default size at 4:3; square pixels at --record-scale=1.
      const std::string path = dir + "/show." + kind.name;
      std::vector<std::string> arguments = {"--display=none", "--seed=3", "--start-time=10:00:00", "Quotes:Off",
                                            "--duration=1", "--record=" + path};
      if (square) {
        arguments.push_back("--aspect=square");
        arguments.push_back("--record-scale=1");
      }
      const auto result = testing::RunProgram(arguments);
      ASSERT_EQ(result.exit_status, 0) << result.err;
      EXPECT_EQ(result.err, "");  // nothing from the libraries on the console
      auto probe = Probe(path);
      EXPECT_EQ(probe["codec_name"], kind.codec) << kind.name;
      EXPECT_EQ(probe["width"], std::to_string(square ? 320 : kind.width)) << kind.name;
      EXPECT_EQ(probe["height"], std::to_string(square ? 200 : kind.height)) << kind.name;
      EXPECT_EQ(probe["pix_fmt"], kind.pix_fmt) << kind.name;
      EXPECT_EQ(probe["color_range"], kind.range) << kind.name;
      EXPECT_EQ(probe["color_space"], kind.space) << kind.name;
      EXPECT_EQ(probe["color_primaries"], "bt709") << kind.name;
      EXPECT_EQ(probe["nb_read_frames"], "70") << kind.name;  // 1 s at 70 frames a second
      EXPECT_NEAR(std::stod(probe["duration"].empty() ? "0" : probe["duration"]), 1.0, 0.002) << kind.name;
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a temporary is left";
      fs::remove(path);
    }
  }
  // --record-scale sets the size; a scale of 1 is 320x240.
  const std::string path = dir + "/small.mp4";
  ASSERT_EQ(testing::RunProgram({"--display=none", "--frames=5", "--record-scale=1", "--record=" + path}).exit_status, 0);
  auto probe = Probe(path);
  EXPECT_EQ(probe["width"], "320");
  EXPECT_EQ(probe["height"], "240");
}

// A graphics frame different from every other seed.
Frame MakeFrame(unsigned seed) {
  Frame frame;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    frame.pixels[i] = static_cast<std::uint8_t>((i % 320 / 8 + i / 320 / 8 * 3 + seed * 11) & 255);
  }
  for (std::size_t c = 0; c < 256; ++c) {
    frame.colors[c] = {static_cast<std::uint8_t>(c * 5 + seed), static_cast<std::uint8_t>(c * 3 + seed * 7),
                       static_cast<std::uint8_t>(255 - c)};
  }
  return frame;
}

// With a window, --scale is the window's: the video keeps its own default size.
TEST(VideoRecording, TheWindowsScaleLeavesTheVideoSize) {
  if (!HaveFfmpegTools()) CHROMA_MISSING_TOOL("ffprobe and ffmpeg are not installed (scripts/deps.sh test)");
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  Options options;
  options.display = DisplayChoice::Window;
  options.scale = 1;
  options.record = dir + "/window.mp4";
  std::string error;
  auto recorder = Recorder::Open(options, error);
  ASSERT_NE(recorder, nullptr) << error;
  ASSERT_TRUE(recorder->AddFrame(MakeFrame(2), 1.0));
  ASSERT_TRUE(recorder->Finish(error)) << error;
  EXPECT_EQ(Probe(dir + "/window.mp4")["width"], "960");
}

// Frames carry the times they were shown at: irregular waits come back as they were.
TEST(VideoRecording, FramesKeepTheirTimes) {
  if (!HaveFfmpegTools()) CHROMA_MISSING_TOOL("ffprobe and ffmpeg are not installed (scripts/deps.sh test)");
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  const std::vector<double> shown = {3.0, 3.0 + 1 / 60.0, 3.0 + 2 / 60.0, 3.25, 3.2505, 3.5, 4.75, 4.8, 4.9};
  // The frame shown 0.5 ms after the one before is merged into it (the later one stands).
  const std::vector<double> starts = {0, 1 / 60.0, 2 / 60.0, 0.25, 0.5, 1.75, 1.8, 1.9};
  for (const Kind& kind : kKinds) {
    const std::string path = dir + "/times." + kind.name;
    {
      Options options;
      options.record = path;
      options.record_scale = 1;
      std::string error;
      auto recorder = Recorder::Open(options, error);
      ASSERT_NE(recorder, nullptr) << error;
      for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_TRUE(recorder->AddFrame(MakeFrame(static_cast<unsigned>(i)), shown[i]));
      }
      ASSERT_TRUE(recorder->Finish(error)) << error;
    }
    const std::vector<double> times = FrameTimes(path);
    ASSERT_EQ(times.size(), starts.size()) << kind.name;
    // (An MP4 from reordered frames may start its clock a frame or two late: its times are
    // taken from the first.)
    for (std::size_t i = 0; i < starts.size(); ++i) {
      EXPECT_NEAR(times[i] - times[0], starts[i], 0.0011) << kind.name << " " << i;
    }
    // The last frame lasts as long as the one before it.
    EXPECT_NEAR(std::stod(Probe(path)["duration"]), 2.0, 0.0011) << kind.name;
  }
}

// The lossless .mkv holds exactly the colours shown, frame by frame.
TEST(VideoRecording, LosslessMkvHoldsExactlyTheColoursShown) {
  if (!HaveFfmpegTools()) CHROMA_MISSING_TOOL("ffprobe and ffmpeg are not installed (scripts/deps.sh test)");
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  const std::vector<std::string> run = {"--display=none", "--seed=8", "--start-time=10:00:00", "Mirror:3", "--frames=6"};
  std::vector<std::string> arguments = run;
  arguments.push_back("--record=" + dir + "/frames/");
  ASSERT_EQ(testing::RunProgram(arguments).exit_status, 0);
  arguments = run;
  arguments.push_back("--record=" + dir + "/show.mkv");
  ASSERT_EQ(testing::RunProgram(arguments).exit_status, 0);
  const std::size_t frame_bytes = 320 * 240 * 3;
  const std::string decoded = DecodeRgb(dir + "/show.mkv");
  ASSERT_EQ(decoded.size(), 6 * frame_bytes);
  for (std::size_t f = 0; f < 6; ++f) {
    const testing::PngImage image = testing::ReadPng(dir + "/frames/frame-00000" + std::to_string(f + 1) + ".png");
    ASSERT_TRUE(image.ok);
    std::string expected;
    for (std::uint8_t index : image.indexes) {
      expected += static_cast<char>(image.palette[index].r);
      expected += static_cast<char>(image.palette[index].g);
      expected += static_cast<char>(image.palette[index].b);
    }
    EXPECT_TRUE(decoded.compare(f * frame_bytes, frame_bytes, expected) == 0) << "frame " << f;
  }
}

// The lossy files, decoded the way their colour tags say, come back close to the colours
// shown: on blocks of one colour, saturated ones among them, every pixel within a few steps.
TEST(VideoRecording, LossyFilesDecodeToTheColoursShown) {
  if (!HaveFfmpegTools()) CHROMA_MISSING_TOOL("ffprobe and ffmpeg are not installed (scripts/deps.sh test)");
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  Frame frame = MakeFrame(1);
  for (std::size_t c = 0; c < 256; c += 8) {
    frame.colors[c] = {255, 0, 0};
    frame.colors[c + 1] = {0, 0, 255};
    frame.colors[c + 2] = {0, 255, 0};
  }
  for (const char* name : {"mp4", "webm"}) {
    const std::string path = dir + "/blocks." + name;
    {
      Options options;
      options.record = path;
      std::string error;
      auto recorder = Recorder::Open(options, error);
      ASSERT_NE(recorder, nullptr) << error;
      ASSERT_TRUE(recorder->AddFrame(frame, 1.0));
      ASSERT_TRUE(recorder->Finish(error)) << error;
    }
    const std::string decoded = DecodeRgb(path);
    ASSERT_EQ(decoded.size(), 960u * 720u * 3u) << name;
    double total = 0, saturated = 0;
    int count = 0, saturated_count = 0;
    for (std::size_t y = 0; y < 720; ++y) {
      for (std::size_t x = 0; x < 960; ++x) {
        // Away from the edges of the 8x8 blocks (24x28.8 pixels here).
        const std::size_t sx = x / 3, sy = y * 5 / 6 / 3;
        if (x % 24 < 4 || x % 24 > 19 || (y * 5 / 6) % 8 < 2 || (y * 5 / 6) % 8 > 5) continue;
        const std::uint8_t index = frame.pixels[sy * 320 + sx];
        const Rgb want = frame.colors[index];
        const auto* got = reinterpret_cast<const std::uint8_t*>(decoded.data() + (y * 960 + x) * 3);
        const int difference = std::abs(got[0] - want.r) + std::abs(got[1] - want.g) + std::abs(got[2] - want.b);
        total += difference;
        ++count;
        if (index % 8 < 3) {
          saturated += difference;
          ++saturated_count;
        }
      }
    }
    ASSERT_GT(saturated_count, 0);
    // Mean steps per channel; a wrong matrix or range puts pure red, green and blue far off.
    EXPECT_LT(total / count / 3, 3.0) << name;
    EXPECT_LT(saturated / saturated_count / 3, 4.0) << name;
  }
}

TEST(VideoRecording, FullDiskFailsAndKeepsTheEarlierRecording) {
  if (!HaveFfmpegTools()) CHROMA_MISSING_TOOL("ffprobe and ffmpeg are not installed (scripts/deps.sh test)");
  const testing::TempDir temp;
  const std::string dir = temp.Path();
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=512k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  for (const Kind& kind : kKinds) {
    const std::string path = dir + "/show." + kind.name;
    { std::ofstream(path) << "earlier recording"; }
    const auto result = testing::RunProgram({"--display=none", "--seed=5", "--duration=60", "--record=" + path});
    EXPECT_EQ(result.exit_status, 1) << kind.name;
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
    std::ifstream in(path);
    std::string earlier;
    std::getline(in, earlier);
    EXPECT_EQ(earlier, "earlier recording") << kind.name;
    const std::string partial = PartialName(path);
    EXPECT_NE(result.err.find(partial), std::string::npos) << result.err;
    // What was kept plays as far as it goes.
    EXPECT_FALSE(FrameTimes(partial).empty()) << kind.name;
    fs::remove(partial);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a temporary is left";
    fs::remove(path);
  }
  umount(dir.c_str());
}

}  // namespace
}  // namespace chroma
