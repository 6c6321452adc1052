/*
 * Points file descriptor 2 at a memory file and later back at a saved duplicate, returning what
 * was written between. gHolding allows one holder at a time and lets ReleaseAny find it.
 */
#include "window/held_standard_error.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace chroma {

namespace {
constexpr std::size_t kMostKept = 65536;
HeldStandardError* gHolding = nullptr;  // the one holding now (the window opens on one thread)
}  // namespace

HeldStandardError::HeldStandardError() {
  if (gHolding != nullptr) return;  // held already
  // Text buffered earlier still goes to the real standard error.
  std::fflush(stderr);
  held_ = ::memfd_create("chromaspindle-held-stderr", MFD_CLOEXEC);
  saved_ = held_ >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
  if (saved_ < 0 || ::dup2(held_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    if (held_ >= 0) ::close(held_);
    saved_ = held_ = -1;
    return;
  }
  gHolding = this;
}

std::string HeldStandardError::Release() {
  if (held_ < 0) return "";
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  std::vector<char> text(kMostKept);
  std::size_t got = 0;
  // pread takes its own offset, because the file's position stands where the writes ended.
  for (ssize_t n = 0; got < text.size() && (n = ::pread(held_, text.data() + got, text.size() - got,
                                                        static_cast<off_t>(got))) > 0;) {
    got += static_cast<std::size_t>(n);
  }
  ::close(held_);
  // Makes a second Release, such as the destructor's, return at once.
  saved_ = held_ = -1;
  gHolding = nullptr;
  return {text.data(), got};
}

void HeldStandardError::ReleaseAny() {
  if (gHolding != nullptr) gHolding->Release();
}

}  // namespace chroma
