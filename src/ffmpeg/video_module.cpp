// The video module (chromaspindle-video.so): the video files through FFmpeg's libraries.
//   FILE.mp4   H.264 (libx264), 4:2:0, BT.709 limited range, fragmented so that what a
//              failed run kept still plays;
//   FILE.webm  VP9 (libvpx), 4:2:0, BT.709 limited range;
//   FILE.mkv   FFV1, lossless RGB: every pixel its exact colour, for keeping and editing.
// Each frame carries its time on the display's clock (time base 1/42000 s, which holds 60 and
// 70 frames a second exactly); the picture comes enlarged by whole pixels before the colour
// is subsampled, so every pixel keeps at least one colour sample of its own. The program
// loads this module only for a video target; it exports chroma_video_module() alone.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>

#include "record/video_module_interface.h"
#include "record/ycbcr.h"

namespace chroma {

namespace {

struct Kind {
  const char* muxer;
  const char* encoder;
};

Kind KindOf(VideoKind kind) {
  switch (kind) {
    case VideoKind::Mp4: return {"mp4", "libx264"};
    case VideoKind::Webm: return {"webm", "libvpx-vp9"};
    case VideoKind::Mkv: return {"matroska", "ffv1"};
  }
  return {"mp4", "libx264"};
}

// A kind from the other side, or false when it is none.
bool KindFrom(int value, VideoKind& kind) {
  if (value < static_cast<int>(VideoKind::Mp4) || value > static_cast<int>(VideoKind::Mkv)) return false;
  kind = static_cast<VideoKind>(value);
  return true;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Copies `text` into the caller's message buffer of kVideoErrorBytes.
void SetError(char* error, const std::string& text) {
  const std::size_t length = std::min(text.size(), kVideoErrorBytes - 1);
  std::memcpy(error, text.data(), length);
  error[length] = '\0';
}

constexpr int kIoBufferBytes = 1 << 16;

}  // namespace

// One video being written: the encoder, the container and the sink they write into.
struct ChromaVideo {
  VideoKind kind = VideoKind::Mp4;
  ChromaVideoSink sink{};
  bool write_failed = false;  // a write of the sink failed; the program has its reason
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVIOContext* io = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::map<std::int64_t, std::int64_t> durations;  // start -> length of the frames in the encoder

  ChromaVideo() = default;
  ChromaVideo(const ChromaVideo&) = delete;
  ChromaVideo& operator=(const ChromaVideo&) = delete;
  ~ChromaVideo() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format != nullptr) avformat_free_context(format);
    if (io != nullptr) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  // Sets `error` from what failed: nothing when a write failed, as the program has its reason.
  bool Failed(const char* what, int code, char* error) const {
    SetError(error, write_failed ? std::string() : std::string(what) + ": " + AvError(code));
    return false;
  }

  // Takes every packet the encoder has ready into the container.
  bool Drain(char* error) {
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
      if (got < 0) return Failed("cannot encode the video", got, error);
      const auto length = durations.find(packet->pts);
      if (length != durations.end()) {
        packet->duration = length->second;
        durations.erase(length);
      }
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int written = av_interleaved_write_frame(format, packet);
      if (written < 0) return Failed("cannot write the video", written, error);
    }
    avio_flush(format->pb);
    if (write_failed) return Failed("", 0, error);
    sink.mark_whole(sink.file);
    return true;
  }
};

namespace {

int WriteOut(void* opaque, std::uint8_t* data, int size) {
  auto* video = static_cast<ChromaVideo*>(opaque);
  if (!video->sink.write(video->sink.file, data, static_cast<std::size_t>(size))) {
    video->write_failed = true;
    return AVERROR(EIO);
  }
  return size;
}

std::int64_t SeekOut(void* opaque, std::int64_t offset, int whence) {
  auto* video = static_cast<ChromaVideo*>(opaque);
  if ((whence & AVSEEK_SIZE) != 0) return static_cast<std::int64_t>(video->sink.size(video->sink.file));
  return video->sink.seek(video->sink.file, offset, whence & ~AVSEEK_FORCE);
}

bool Available(int value) {
  VideoKind kind;
  return KindFrom(value, kind) && avcodec_find_encoder_by_name(KindOf(kind).encoder) != nullptr;
}

// Sets the encoder's picture format, colour tags and options for `kind`.
void Configure(VideoKind kind, AVCodecContext& c, AVDictionary*& options) {
  if (kind == VideoKind::Mkv) {
    // Lossless: the colours as they are, in RGB.
    c.pix_fmt = AV_PIX_FMT_0RGB32;
    c.color_range = AVCOL_RANGE_JPEG;
    c.colorspace = AVCOL_SPC_RGB;
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_IEC61966_2_1;
    c.gop_size = 1;
    av_dict_set(&options, "level", "3", 0);
    av_dict_set(&options, "slices", "4", 0);
    return;
  }
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.color_range = AVCOL_RANGE_MPEG;
  c.colorspace = AVCOL_SPC_BT709;
  c.color_primaries = AVCOL_PRI_BT709;
  c.color_trc = AVCOL_TRC_BT709;
  if (kind == VideoKind::Mp4) {
    av_dict_set(&options, "preset", "veryfast", 0);
    // No reordered frames: in a fragmented MP4 they would shift the times of the frames.
    c.max_b_frames = 0;
    // The colours move everywhere all the time: at the usual 23 a minute is 100 MB.
    av_dict_set(&options, "crf", "28", 0);
  } else {
    c.bit_rate = 0;
    c.thread_count = 2;
    av_dict_set(&options, "tile-columns", "1", 0);
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set(&options, "cpu-used", "8", 0);  // the fastest the realtime mode has
    av_dict_set(&options, "row-mt", "1", 0);
    av_dict_set(&options, "crf", "44", 0);
  }
}

// Starts the encoder and the container and writes the header; false with `error` set.
bool Start(ChromaVideo& s, const AVCodec* encoder, const char* muxer, int width, int height, int nominal_fps,
           char* error) {
  int result = avformat_alloc_output_context2(&s.format, nullptr, muxer, nullptr);
  if (result < 0 || s.format == nullptr) return s.Failed("cannot start the video container", result, error);
  s.stream = avformat_new_stream(s.format, nullptr);
  s.codec = avcodec_alloc_context3(encoder);
  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (s.stream == nullptr || s.codec == nullptr || s.frame == nullptr || s.packet == nullptr) {
    SetError(error, "out of memory starting the video");
    return false;
  }

  AVCodecContext& c = *s.codec;
  c.width = width;
  c.height = height;
  c.time_base = {1, kVideoUnitsPerSecond};
  c.framerate = {nominal_fps, 1};
  c.sample_aspect_ratio = {1, 1};
  c.gop_size = 2 * nominal_fps;
  AVDictionary* options = nullptr;
  Configure(s.kind, c, options);
  if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  result = avcodec_open2(s.codec, encoder, &options);
  av_dict_free(&options);
  if (result < 0) return s.Failed("cannot start the video encoder", result, error);
  result = avcodec_parameters_from_context(s.stream->codecpar, s.codec);
  if (result < 0) return s.Failed("cannot start the video stream", result, error);
  s.stream->time_base = c.time_base;
  s.stream->avg_frame_rate = c.framerate;

  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  s.io = buffer != nullptr ? avio_alloc_context(buffer, kIoBufferBytes, 1, &s, nullptr, WriteOut, SeekOut) : nullptr;
  if (s.io == nullptr) {
    av_free(buffer);
    SetError(error, "out of memory starting the video");
    return false;
  }
  s.format->pb = s.io;
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* muxing = nullptr;
  // MP4: fragments from keyframe to keyframe, so that what a failed run leaves still plays.
  if (s.kind == VideoKind::Mp4) av_dict_set(&muxing, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
  // Matroska: clusters of at most a second or 256 KB, written as they close.
  if (s.kind != VideoKind::Mp4) {
    av_dict_set(&muxing, "cluster_time_limit", "1000", 0);
    av_dict_set(&muxing, "cluster_size_limit", "262144", 0);
  }
  result = avformat_write_header(s.format, &muxing);
  av_dict_free(&muxing);
  if (result < 0) return s.Failed("cannot write the video header", result, error);
  avio_flush(s.io);
  if (s.write_failed) return s.Failed("", 0, error);
  s.sink.mark_whole(s.sink.file);

  s.frame->format = c.pix_fmt;
  s.frame->width = width;
  s.frame->height = height;
  result = av_frame_get_buffer(s.frame, 0);
  if (result < 0) return s.Failed("cannot start the video frames", result, error);
  return true;
}

ChromaVideo* Open(int value, int width, int height, int nominal_fps, const ChromaVideoSink* sink, char* error) {
  av_log_set_level(AV_LOG_ERROR);  // the libraries' notes stay out of the console
  VideoKind kind;
  if (!KindFrom(value, kind)) {
    SetError(error, "no such kind of video");
    return nullptr;
  }
  const Kind names = KindOf(kind);
  const AVCodec* encoder = avcodec_find_encoder_by_name(names.encoder);
  if (encoder == nullptr) {
    SetError(error, std::string("the FFmpeg libraries here have no ") + names.encoder + " encoder");
    return nullptr;
  }
  auto* video = new ChromaVideo;
  video->kind = kind;
  video->sink = *sink;
  if (!Start(*video, encoder, names.muxer, width, height, nominal_fps, error)) {
    delete video;
    return nullptr;
  }
  return video;
}

// One 32-bit word a pixel, 0x00RRGGBB in the machine's own byte order.
void FillRgb(const ChromaVideoPicture& picture, AVFrame& f) {
  std::array<std::uint32_t, 256> rgb{};
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* color = picture.colors + 3 * i;
    rgb[i] = static_cast<std::uint32_t>(color[0]) << 16 | static_cast<std::uint32_t>(color[1]) << 8 | color[2];
  }
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* row = picture.indexes + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
    std::uint8_t* out = f.data[0] + static_cast<std::ptrdiff_t>(y) * f.linesize[0];
    for (int x = 0; x < picture.width; ++x) std::memcpy(out + 4 * x, &rgb[row[x]], 4);
  }
}

// Y for every pixel; each colour sample is the mean of its 2x2 pixels of the enlarged picture.
void FillYcbcr(const ChromaVideoPicture& picture, AVFrame& f) {
  std::array<std::uint8_t, 256> luma{};
  std::array<std::uint16_t, 256> cb{}, cr{};
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* color = picture.colors + 3 * i;
    const Ycbcr value = ToYcbcr(Rgb{color[0], color[1], color[2]}, YcbcrMatrix::Bt709);
    luma[i] = value.y;
    cb[i] = value.cb;
    cr[i] = value.cr;
  }
  const int width = picture.width, height = picture.height;
  const std::uint8_t* indexes = picture.indexes;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = indexes + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::uint8_t* out = f.data[0] + static_cast<std::ptrdiff_t>(y) * f.linesize[0];
    for (int x = 0; x < width; ++x) out[x] = luma[row[x]];
  }
  for (int y = 0; y < height / 2; ++y) {
    const std::uint8_t* top = indexes + static_cast<std::size_t>(2 * y) * static_cast<std::size_t>(width);
    const std::uint8_t* bottom = top + width;
    std::uint8_t* u = f.data[1] + static_cast<std::ptrdiff_t>(y) * f.linesize[1];
    std::uint8_t* v = f.data[2] + static_cast<std::ptrdiff_t>(y) * f.linesize[2];
    for (int x = 0; x < width / 2; ++x) {
      const std::uint8_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
      u[x] = static_cast<std::uint8_t>((cb[a] + cb[b] + cb[c] + cb[d] + 2) / 4);
      v[x] = static_cast<std::uint8_t>((cr[a] + cr[b] + cr[c] + cr[d] + 2) / 4);
    }
  }
}

bool Add(ChromaVideo* video, const ChromaVideoPicture* picture, std::int64_t start, std::int64_t units, char* error) {
  ChromaVideo& s = *video;
  AVFrame& f = *s.frame;
  int result = av_frame_make_writable(&f);
  if (result < 0) return s.Failed("cannot encode the video", result, error);
  if (picture->width != f.width || picture->height != f.height) {
    SetError(error, "a picture of another size than the video");
    return false;
  }
  if (s.kind == VideoKind::Mkv) {
    FillRgb(*picture, f);
  } else {
    FillYcbcr(*picture, f);
  }
  f.pts = start;
  s.durations[start] = units;
  result = avcodec_send_frame(s.codec, &f);
  if (result < 0) return s.Failed("cannot encode the video", result, error);
  return s.Drain(error);
}

bool Finish(ChromaVideo* video, char* error) {
  ChromaVideo& s = *video;
  const int result = avcodec_send_frame(s.codec, nullptr);
  if (result < 0 && result != AVERROR_EOF) return s.Failed("cannot encode the video", result, error);
  if (!s.Drain(error)) return false;
  const int written = av_write_trailer(s.format);
  avio_flush(s.io);
  if (written < 0 || s.write_failed) return s.Failed("cannot write the end of the video", written, error);
  return true;
}

void Close(ChromaVideo* video) { delete video; }

constexpr ChromaVideoModule kModule{kVideoModuleVersion, Available, Open, Add, Finish, Close};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ChromaVideoModule* chroma_video_module() { return &kModule; }

}  // namespace chroma
