// Video modules the program must refuse: built with CHROMA_FAKE_MODULE_VERSION, one that
// answers with that interface version; without it, one that has no entry point at all.
#include "record/video_module_interface.h"

#ifdef CHROMA_FAKE_MODULE_VERSION
namespace chroma {
namespace {
constexpr ChromaVideoModule kModule{CHROMA_FAKE_MODULE_VERSION, nullptr, nullptr, nullptr, nullptr, nullptr};
}  // namespace
extern "C" __attribute__((visibility("default"))) const ChromaVideoModule* chroma_video_module() { return &kModule; }
}  // namespace chroma
#else
extern "C" __attribute__((visibility("default"))) int chroma_video_encoders() { return 0; }
#endif
