// Recording: one 320x200 frame encoded as GIF (our LZW, and giflib's for comparison), as a
// YUV4MPEG2 frame, and as an indexed PNG. The frames are pattern textures mirrored like a
// kaleidoscope frame, plus noise as the worst case for the compressor.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <random>
#include <vector>

#include "patterns/pattern_color.h"
#include "patterns/trig_tables.h"
#include "record/gif_encoder.h"
#include "record/png_writer.h"
#include "record/recording_picture.h"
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
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    out.clear();
    AppendGifFrame(picture, 3, lzw, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_GifFrame)->Arg(0)->Arg(7)->Arg(23)->Arg(41)->Arg(60)->Arg(-1)->Unit(benchmark::kMillisecond);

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
