// What passes between the program and its video module, chromaspindle-video.so: the one part
// built against FFmpeg's libraries, loaded only when a video file is recorded, so that every
// other run starts without them. Plain C types and C linkage, so that the module and the
// program need not be built together; the version refuses a module that does not match.
// The bytes of the video go back into the program's recording file through the sink.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chroma {

enum class VideoKind { Mp4, Webm, Mkv };

// The time base of the frames given to the encoder.
constexpr int kVideoUnitsPerSecond = 42000;

extern "C" {

// Raised with every change to what follows.
constexpr int kVideoModuleVersion = 1;

// A failure's message, written by the module; empty when a write of the sink failed, whose
// reason the program keeps.
constexpr std::size_t kVideoErrorBytes = 512;

struct ChromaVideoSink {
  void* file;
  // Writes all `size` bytes; false when that failed.
  bool (*write)(void* file, const std::uint8_t* data, std::size_t size);
  // Moves the write position (lseek's `whence`); the new position, or -1.
  std::int64_t (*seek)(void* file, std::int64_t offset, int whence);
  // The size of what was written so far.
  std::uint64_t (*size)(void* file);
  // What was written so far is a whole frame (or the header).
  void (*mark_whole)(void* file);
};

struct ChromaVideoPicture {
  int width;
  int height;
  const std::uint8_t* indexes;  // row-major, width x height colour indexes
  const std::uint8_t* colors;   // 256 colours of 3 bytes: red, green, blue
};

struct ChromaVideo;  // one video being written

struct ChromaVideoModule {
  int version;  // kVideoModuleVersion of the module; nothing below is used when it differs
  // `kind` is a VideoKind as an int.
  bool (*available)(int kind);
  // A video of width x height (both even) into `sink`, which must stay valid until `close`;
  // null with `error` (kVideoErrorBytes) set when it cannot be started.
  ChromaVideo* (*open)(int kind, int width, int height, int nominal_fps, const ChromaVideoSink* sink, char* error);
  // One frame starting at `start` and lasting `units` (of kVideoUnitsPerSecond).
  bool (*add)(ChromaVideo* video, const ChromaVideoPicture* picture, std::int64_t start, std::int64_t units,
              char* error);
  // Flushes the encoder and writes the end of the container.
  bool (*finish)(ChromaVideo* video, char* error);
  void (*close)(ChromaVideo* video);
};

// The one symbol the module exports.
const ChromaVideoModule* chroma_video_module();

}  // extern "C"

// The module's file name.
constexpr const char* kVideoModuleName = "chromaspindle-video.so";

}  // namespace chroma
