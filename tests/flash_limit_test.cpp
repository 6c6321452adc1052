// --calm end to end: 10 s of headless show (700 frames at 70 a second) from 10:00:00 with a
// fixed seed, recorded frame by frame and measured by the flash analyser.
//   - Without --calm every frame (indexes and colours) is the one the program showed before
//     the limit existed: the hashes below were taken from its recordings. The strobing
//     settings go beyond the limits there.
//   - With --calm every field stays within three general and three red flashes in every
//     second, the colours and the pixels keep changing in every second, and a run that was
//     within the limits shows the same frames as without --calm.
//   - Both ways, --stats reports the worst second the recording has.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "flash/flash_analyser.h"
#include "support/files.h"
#include "support/png_reading.h"
#include "support/run_program.h"
#include "video/frame.h"

namespace chroma {
namespace {

constexpr int kFrames = 700;
constexpr int kFramesPerSecond = 70;

struct Case {
  int seed;
  std::vector<std::string> settings;
  std::uint64_t hash;  // of the frames shown without --calm
  bool within;         // without --calm
};

std::string Name(const Case& c) {
  std::string name = "seed " + std::to_string(c.seed);
  for (const std::string& setting : c.settings) name += " " + setting;
  return name;
}

// Test names and messages say the case in words.
void PrintTo(const Case& c, std::ostream* os) { *os << Name(c); }

struct ShownRun {
  bool ok = false;
  std::uint64_t hash = 0;  // FNV-1a over every frame's indexes, then its 256 colours
  FlashCounts worst;
  FlashCounts reported;        // by --stats
  int seconds_without_colour_change = 0;  // of the ten seconds
  int seconds_without_pixel_change = 0;
  std::uint64_t palette_steps = 0;  // by --stats
};

void Hash(std::uint64_t& hash, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ULL;
  }
}

// "2.5 general, 1 red": transitions, twice the flashes.
bool ParseStats(const std::string& err, FlashCounts& counts, std::uint64_t& steps) {
  const std::size_t at = err.find("flashes in one second at most: ");
  if (at == std::string::npos) return false;
  double general = 0, red = 0;
  unsigned long long palette_steps = 0;
  if (std::sscanf(err.c_str() + at, "flashes in one second at most: %lf general, %lf red (the limit is 3); palette steps: %llu",
                  &general, &red, &palette_steps) != 3) {
    return false;
  }
  counts = {static_cast<int>(general * 2), static_cast<int>(red * 2)};
  steps = palette_steps;
  return true;
}

ShownRun ShowAndMeasure(const Case& c, bool calm) {
  const testing::TempDir dir;
  std::vector<std::string> arguments = {"--display=none", "--seed=" + std::to_string(c.seed), "--start-time=10:00:00",
                                        "--frames=" + std::to_string(kFrames), "--aspect=square", "--stats",
                                        "Quotes:Off", "--record=" + dir.Path() + "/"};
  if (calm) arguments.push_back("--calm");
  arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
  const testing::ProgramResult result = testing::RunProgram(arguments);
  ShownRun run;
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(ParseStats(result.err, run.reported, run.palette_steps)) << result.err;
  FlashAnalyser analyser;
  auto frame = std::make_unique<Frame>();
  auto previous = std::make_unique<Frame>();
  run.hash = 0xcbf29ce484222325ULL;
  bool colours_changed = false, pixels_changed = false;
  for (int n = 1; n <= kFrames; ++n) {
    std::swap(frame, previous);
    if (!testing::ReadRecordedFrame(dir.Path(), n, *frame)) {
      ADD_FAILURE() << "frame " << n << " missing or not 320x200 with 256 colours";
      return run;
    }
    Hash(run.hash, frame->pixels.data(), frame->pixels.size());
    for (const Rgb& color : frame->colors) {
      const std::uint8_t rgb[3] = {color.r, color.g, color.b};
      Hash(run.hash, rgb, 3);
    }
    // The seconds of the headless clock, as the program times its frames.
    analyser.Feed(*frame, static_cast<double>(n) / kFramesPerSecond);
    if (n > 1) {
      colours_changed = colours_changed || frame->colors != previous->colors;
      pixels_changed = pixels_changed || frame->pixels != previous->pixels;
    }
    if (n % kFramesPerSecond == 0) {
      run.seconds_without_colour_change += colours_changed ? 0 : 1;
      run.seconds_without_pixel_change += pixels_changed ? 0 : 1;
      colours_changed = pixels_changed = false;
    }
  }
  run.worst = analyser.Worst();
  run.ok = true;
  return run;
}

class FlashLimit : public ::testing::TestWithParam<Case> {};

TEST_P(FlashLimit, CalmStaysWithinTheLimitsAndChangesNothingElse) {
  const Case& c = GetParam();
  const ShownRun plain = ShowAndMeasure(c, false);
  const ShownRun calm = ShowAndMeasure(c, true);
  ASSERT_TRUE(plain.ok && calm.ok);
  std::printf("%-40s without --calm: %4.1f general %4.1f red flashes, %llu palette steps; with: %4.1f general %4.1f red, "
              "%llu palette steps\n",
              Name(c).c_str(), plain.worst.GeneralFlashes(), plain.worst.RedFlashes(),
              static_cast<unsigned long long>(plain.palette_steps), calm.worst.GeneralFlashes(), calm.worst.RedFlashes(),
              static_cast<unsigned long long>(calm.palette_steps));

  EXPECT_EQ(plain.hash, c.hash) << "the frames without --calm changed: 0x" << std::hex << plain.hash;
  EXPECT_EQ(plain.worst.WithinLimits(), c.within);
  EXPECT_EQ(plain.reported, plain.worst);

  EXPECT_TRUE(calm.worst.WithinLimits()) << calm.worst.GeneralFlashes() << " general, " << calm.worst.RedFlashes()
                                         << " red flashes in one second";
  EXPECT_EQ(calm.reported, calm.worst);
  EXPECT_EQ(calm.seconds_without_colour_change, 0);
  EXPECT_EQ(calm.seconds_without_pixel_change, 0);
  if (c.within) {
    EXPECT_EQ(calm.hash, plain.hash) << "a run within the limits changed with --calm";
    EXPECT_EQ(calm.palette_steps, plain.palette_steps);
  } else {
    EXPECT_LT(calm.palette_steps, plain.palette_steps);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FlashLimit,
    ::testing::Values(Case{1, {}, 0xd08cbe6607f81890, true}, Case{2, {}, 0x7930b8f606e56f3c, false},
                      Case{3, {}, 0x770fd82870268b6e, true}, Case{1, {"LPS:1"}, 0x222be6cd95691c86, false},
                      Case{1, {"Timer:0"}, 0x67ee371aa29fbd9a, false},
                      Case{1, {"Palette:Bars"}, 0xe7bd95842f8ad5d8, true},
                      Case{1, {"Static:255"}, 0xabb77d563a4d9968, true},
                      Case{1, {"LPS:1", "Palette:Bars"}, 0x2ab7f3c9f32ec0f0, false},
                      Case{1, {"Timer:0", "LPS:1", "Palette:Bars", "Static:255"}, 0x0e03fe49ea51d6a3, true}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = "seed" + std::to_string(info.param.seed);
      for (const std::string& setting : info.param.settings) {
        for (const char ch : setting) {
          if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
        }
      }
      return name;
    });

// A key is never lost to the limit, and Space is never held back by it: with Timer:0 under
// --calm the patterns wait for room, yet Space typed after 200 key tests (about one a frame)
// ends the run no later than it does without the limit.
TEST(FlashLimitKeys, AKeyWaitsForRoomAndIsReadThen) {
  unsigned long long plain_frames = 0;
  for (const bool calm : {false, true}) {
    SCOPED_TRACE(calm ? "--calm" : "without --calm");
    std::vector<std::string> arguments = {"--display=none", "--seed=1",   "--start-time=10:00:00", "--frames=700",
                                          "--stats",        "Quotes:Off", "--keys={wait 200} ",    "Timer:0"};
    if (calm) arguments.push_back("--calm");
    const testing::ProgramResult result = testing::RunProgram(arguments);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    unsigned long long frames = 0;
    const std::size_t at = result.err.find("frames shown: ");
    ASSERT_NE(at, std::string::npos) << result.err;
    ASSERT_EQ(std::sscanf(result.err.c_str() + at, "frames shown: %llu", &frames), 1) << result.err;
    if (calm) {
      EXPECT_GT(frames, 200u);
      EXPECT_LE(frames, plain_frames);
    } else {
      plain_frames = frames;
      EXPECT_GT(frames, 200u);
      EXPECT_LT(frames, 700u);
    }
  }
}

}  // namespace
}  // namespace chroma
