#include "record/video_encoder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "record/shared_object_file.h"

namespace chroma {

namespace {

// CHROMA_VIDEO_MODULE_DIR: the module's folder relative to the program's when installed
// (CMake's install layout, e.g. "../lib/chromaspindle").
#ifndef CHROMA_VIDEO_MODULE_DIR
#error "CHROMA_VIDEO_MODULE_DIR must name the installed module's folder relative to the program's"
#endif

struct LoadedModule {
  const ChromaVideoModule* module = nullptr;
  std::string error;
};

// dlerror's reason without the name the loader was given in front (the message names the
// module's file already).
std::string Reason(const std::string& name) {
  const char* text = dlerror();
  std::string reason = text != nullptr ? text : "unknown reason";
  if (reason.compare(0, name.size() + 2, name + ": ") == 0) reason.erase(0, name.size() + 2);
  return reason;
}

// The module open at `fd`, `path`, checked and then loaded from that very descriptor, so
// that what the loader maps is the file that was checked, even if another takes its name
// meanwhile (the same file cut short in place in between still escapes the check).
LoadedModule LoadChecked(int fd, const std::string& path) {
  LoadedModule loaded;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    loaded.error = "cannot load the video module " + path + ": " + std::strerror(errno);
    return loaded;
  }
  if (!S_ISREG(status.st_mode)) {
    loaded.error = "cannot load the video module " + path + ": it is not a regular file";
    return loaded;
  }
  if (std::string fault = SharedObjectFileFault(fd, static_cast<std::uint64_t>(status.st_size)); !fault.empty()) {
    loaded.error = "cannot load the video module " + path + ": " + fault;
    return loaded;
  }
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
  void* handle = dlopen(by_descriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.error = "cannot load the video module " + path + ": " + Reason(by_descriptor);
    return loaded;
  }
  using Entry = const ChromaVideoModule* (*)();
  auto* entry = reinterpret_cast<Entry>(dlsym(handle, "chroma_video_module"));
  const ChromaVideoModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr) {
    loaded.error = "cannot load the video module " + path + ": it has no chroma_video_module";
  } else if (module->version != kVideoModuleVersion) {
    loaded.error = "cannot load the video module " + path + ": it is version " + std::to_string(module->version) +
                   ", this program needs version " + std::to_string(kVideoModuleVersion);
  } else {
    loaded.module = module;  // it stays loaded for the rest of the run
    return loaded;
  }
  dlclose(handle);
  return loaded;
}

// Only files found from the program's own: what is loaded runs as this program, so neither
// the current directory nor the environment may say where it is.
LoadedModule Load() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    return {nullptr, "cannot find the video module: the program's own file is unknown (/proc/self/exe: " +
                         ec.message() + ")"};
  }
  const std::filesystem::path directory = program.parent_path();
  const std::string installed = (directory / CHROMA_VIDEO_MODULE_DIR / kVideoModuleName).lexically_normal().string();
  const std::string built = (directory / kVideoModuleName).string();
  const std::string path = !std::filesystem::exists(installed, ec) && std::filesystem::exists(built, ec) ? built : installed;

  // Not blocking: a FIFO in the module's place is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // The loader's own words for a file it cannot open.
    return {nullptr,
            "cannot load the video module " + path + ": cannot open shared object file: " + std::strerror(errno)};
  }
  LoadedModule loaded = LoadChecked(fd, path);
  ::close(fd);  // the loader holds its own mapping
  return loaded;
}

const LoadedModule& Module() {
  static const LoadedModule loaded = Load();
  return loaded;
}

}  // namespace

struct VideoEncoder::State {
  const ChromaVideoModule* module = nullptr;
  RecordingFile* file = nullptr;
  std::string io_error;  // the first write that failed, in the words of RecordingFile
  ChromaVideoSink sink{};
  ChromaVideo* video = nullptr;
  std::array<std::uint8_t, 3 * 256> colors{};

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (video != nullptr) module->close(video);
  }

  // Sets `error` from what failed: the file's own message when a write failed.
  bool Failed(const char* message, std::string& error) const {
    error = !io_error.empty() ? io_error : *message != '\0' ? std::string(message) : "cannot write the video";
    return false;
  }
};

namespace {

bool WriteOut(void* opaque, const std::uint8_t* data, std::size_t size) {
  auto* state = static_cast<VideoEncoder::State*>(opaque);
  std::string error;
  if (!state->file->Write(data, size, error)) {
    if (state->io_error.empty()) state->io_error = error;
    return false;
  }
  return true;
}

std::int64_t SeekOut(void* opaque, std::int64_t offset, int whence) {
  return static_cast<VideoEncoder::State*>(opaque)->file->Seek(offset, whence);
}

std::uint64_t SizeOut(void* opaque) { return static_cast<VideoEncoder::State*>(opaque)->file->Size(); }

void MarkWholeOut(void* opaque) { static_cast<VideoEncoder::State*>(opaque)->file->MarkWhole(); }

}  // namespace

bool LoadVideoModule(std::string& error) {
  const LoadedModule& loaded = Module();
  if (loaded.module == nullptr) error = loaded.error;
  return loaded.module != nullptr;
}

bool VideoEncoderAvailable(VideoKind kind) {
  const LoadedModule& loaded = Module();
  return loaded.module != nullptr && loaded.module->available(static_cast<int>(kind));
}

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoEncoder::~VideoEncoder() = default;

std::unique_ptr<VideoEncoder> VideoEncoder::Open(VideoKind kind, int width, int height, int nominal_fps,
                                                 RecordingFile& file, std::string& error) {
  if (!LoadVideoModule(error)) return nullptr;
  auto state = std::make_unique<State>();
  State& s = *state;
  s.module = Module().module;
  s.file = &file;
  s.sink = {&s, WriteOut, SeekOut, SizeOut, MarkWholeOut};
  std::array<char, kVideoErrorBytes> message{};
  s.video = s.module->open(static_cast<int>(kind), width, height, nominal_fps, &s.sink, message.data());
  if (s.video == nullptr) {
    s.Failed(message.data(), error);
    return nullptr;
  }
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(state)));
}

bool VideoEncoder::Add(const RecordingPicture& picture, std::int64_t start, std::int64_t units, std::string& error) {
  State& s = *state_;
  for (std::size_t i = 0; i < picture.colors.size(); ++i) {
    s.colors[3 * i] = picture.colors[i].r;
    s.colors[3 * i + 1] = picture.colors[i].g;
    s.colors[3 * i + 2] = picture.colors[i].b;
  }
  const ChromaVideoPicture frame{picture.width, picture.height, picture.indexes.data(), s.colors.data()};
  std::array<char, kVideoErrorBytes> message{};
  if (!s.module->add(s.video, &frame, start, units, message.data())) return s.Failed(message.data(), error);
  return true;
}

bool VideoEncoder::Finish(std::string& error) {
  State& s = *state_;
  std::array<char, kVideoErrorBytes> message{};
  if (!s.module->finish(s.video, message.data())) return s.Failed(message.data(), error);
  return true;
}

}  // namespace chroma
