// Files for tests: reading one whole, and a temporary directory that removes itself.
#pragma once

#include <string>

namespace chroma::testing {

// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A fresh empty directory under the system's temporary directory, removed with everything
// in it when the value goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // A name inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace chroma::testing
