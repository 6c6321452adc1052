// Recording: one 320x200 frame encoded as GIF (our LZW, and giflib's for comparison; whole
// frames, and frames as changes from the one before while the colours cycle), as a
// YUV4MPEG2 frame, and as an indexed PNG. The frames are pattern textures mirrored like a
// kaleidoscope frame, plus noise as the worst case for the compressor. BM_GifSizeToGifsicle
// records real runs of the program and compares their size with `gifsicle -O3` of the same
// run recorded with exact indexes (counter "ratio").
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "patterns/pattern_color.h"
#include "patterns/trig_tables.h"
#include "record/gif_encoder.h"
#include "record/gif_frame_changes.h"
#include "record/png_writer.h"
#include "record/recording_picture.h"
#include "record/video_encoder.h"
#include "record/y4m_encoder.h"

namespace chroma {
namespace {

// Pattern 0..68 folded into the four quadrants; -1 is noise.
RecordingPicture MakePicture(int pattern) {
  BuildTrigTables();
  RecordingPicture picture;
  picture.width = 320;
  picture.height = 200;
  picture.indexes.resize(64000);
  std::mt19937 random(7);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int fx = x < 160 ? x : 319 - x, fy = y < 100 ? y : 199 - y;
      picture.indexes[static_cast<std::size_t>(y * 320 + x)] =
          pattern < 0 ? static_cast<std::uint8_t>(random() & 255)
                      : PatternColorOf(static_cast<std::uint8_t>(pattern), static_cast<std::int16_t>(fx),
                                       static_cast<std::int16_t>(fy));
    }
  }
  for (std::size_t i = 0; i < 256; ++i) {
    picture.colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3)};
  }
  return picture;
}

void BM_GifFrame(benchmark::State& state) {
  const RecordingPicture picture = MakePicture(static_cast<int>(state.range(0)));
  GifLzw lzw;
  GifFrame frame;
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    out.clear();
    MakeWholeGifFrame(picture, lzw, frame);
    frame.delay = 3;
    AppendGifFrame(frame, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_GifFrame)->Arg(0)->Arg(7)->Arg(23)->Arg(41)->Arg(60)->Arg(-1)->Unit(benchmark::kMillisecond);

// Frames as changes from the one before, the colour table turning by one entry a frame (as
// the palettes cycle) and, for "still", half the entries keeping their colour.
void BM_GifChangedFrame(benchmark::State& state) {
  RecordingPicture picture = MakePicture(static_cast<int>(state.range(0)));
  const bool half_still = state.range(1) != 0;
  GifLzw lzw;
  GifFrameChanges changes;
  GifFrame frame;
  std::vector<std::uint8_t> out;
  std::size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    if (half_still) {
      std::rotate(picture.colors.begin(), picture.colors.begin() + 1, picture.colors.begin() + 128);
    } else {
      std::rotate(picture.colors.begin(), picture.colors.begin() + 1, picture.colors.end());
    }
    out.clear();
    changes.Next(picture, lzw, frame);
    frame.delay = 4;
    AppendGifFrame(frame, out);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
    ++frames;
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_GifChangedFrame)
    ->Args({0, 0})->Args({23, 0})->Args({41, 1})->Args({60, 1})->Args({-1, 0})
    ->Unit(benchmark::kMillisecond);

long FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Four seconds of six runs (patterns, layouts, palettes); the counters are the sizes summed.
void BM_GifSizeToGifsicle(benchmark::State& state) {
  if (std::system("command -v gifsicle >/dev/null 2>&1") != 0) {
    state.SkipWithError("gifsicle is not installed (scripts/deps.sh test)");
    return;
  }
  static const char* const kRuns[] = {
      "Pattern:17 Mirror:1 Palette:Tricolor", "Pattern:31 Mirror:2 Palette:Bars",
      "Pattern:45 Mirror:5 Res:Medium Palette:Simple", "Pattern:3 Mirror:9 Palette:Tricolor",
      "Pattern:60 Mirror:7 Res:Low Palette:Bars", "Pattern:23 Mirror:3 Palette:Simple"};
  const std::string dir = "/tmp/chroma-gif-bench";
  const std::string binary = CHROMA_BINARY;
  double ours = 0, gifsicle = 0;
  for (auto _ : state) {
    ours = gifsicle = 0;
    for (const char* run : kRuns) {
      const std::string base = "mkdir -p " + dir + " && " + binary + " --display=none --seed=5 Quotes:Off --start-time=10:00:00 --duration=4 " + run;
      const std::string commands = base + " --record=" + dir + "/ours.gif >/dev/null && " + base +
                                   " --record-indexes=exact --record=" + dir + "/exact.gif >/dev/null && gifsicle -O3 " +
                                   dir + "/exact.gif -o " + dir + "/gifsicle.gif 2>/dev/null";
      if (std::system(commands.c_str()) != 0) {
        state.SkipWithError("a recording or gifsicle failed");
        return;
      }
      ours += static_cast<double>(FileSize(dir + "/ours.gif"));
      gifsicle += static_cast<double>(FileSize(dir + "/gifsicle.gif"));
    }
  }
  std::system(("rm -rf " + dir).c_str());
  state.counters["ours"] = ours;
  state.counters["gifsicle_O3"] = gifsicle;
  state.counters["ratio"] = ours / gifsicle;
}
BENCHMARK(BM_GifSizeToGifsicle)->Iterations(1)->Unit(benchmark::kSecond);

int Discard(GifFileType*, const GifByteType*, int length) { return length; }

void BM_GiflibFrame(benchmark::State& state) {
  const RecordingPicture picture = MakePicture(static_cast<int>(state.range(0)));
  int error = 0;
  GifFileType* gif = EGifOpen(nullptr, Discard, &error);
  EGifPutScreenDesc(gif, 320, 200, 8, 0, nullptr);
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  for (auto _ : state) {
    EGifPutImageDesc(gif, 0, 0, 320, 200, false, map);
    for (int y = 0; y < 200; ++y) {
      EGifPutLine(gif, const_cast<GifPixelType*>(picture.indexes.data()) + y * 320, 320);
    }
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
}
BENCHMARK(BM_GiflibFrame)->Arg(0)->Arg(23)->Arg(-1)->Unit(benchmark::kMillisecond);

void BM_Y4mFrame(benchmark::State& state) {
  const RecordingPicture picture = MakePicture(23);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    MakeY4mFrame(picture, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Y4mFrame)->Unit(benchmark::kMillisecond);

// One frame of video at the default size (960x720 for MP4 and WebM, 320x240 for the
// lossless MKV), the colours turning as they do in the show. Pin to two cores for the
// figure that matters: `taskset -c 2,3`.
void BM_VideoFrame(benchmark::State& state) {
  const auto kind = static_cast<VideoKind>(state.range(0));
  const int scale = kind == VideoKind::Mkv ? 1 : 3;
  const RecordingPicture texture = MakePicture(23);
  RecordingPicture picture;
  picture.width = 320 * scale;
  picture.height = 240 * scale;
  picture.colors = texture.colors;
  picture.indexes.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      picture.indexes[static_cast<std::size_t>(y * picture.width + x)] =
          texture.indexes[static_cast<std::size_t>(y * 5 / 6 / scale * 320 + x / scale)];
    }
  }
  static const char* const kNames[] = {"/tmp/chroma-bench.mp4", "/tmp/chroma-bench.webm", "/tmp/chroma-bench.mkv"};
  RecordingFile file;
  std::string error;
  if (!file.Open(kNames[state.range(0)], error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto video = VideoEncoder::Open(kind, picture.width, picture.height, 60, file, error);
  if (!video) {
    state.SkipWithError(error.c_str());
    file.Discard();
    return;
  }
  std::int64_t start = 0;
  for (auto _ : state) {
    std::rotate(picture.colors.begin(), picture.colors.begin() + 1, picture.colors.end());
    if (!video->Add(picture, start, kVideoUnitsPerSecond / 60, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    start += kVideoUnitsPerSecond / 60;
  }
  video->Finish(error);
  state.counters["bytes_per_frame"] =
      static_cast<double>(file.Size()) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  file.Discard();
}
BENCHMARK(BM_VideoFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_PngFrame(benchmark::State& state) {
  const RecordingPicture picture = MakePicture(23);
  std::vector<std::uint8_t> out;
  std::string error;
  for (auto _ : state) {
    WritePalettePng(picture, out, error);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PngFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace chroma
