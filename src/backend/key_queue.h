// The keys that a back end has received and the program has not read yet, in order; a key
// without a character is queued as 0 followed by its scan code.
#pragma once

#include <string>

namespace chroma {

class KeyQueue {
 public:
  bool Waiting() const { return next_ < keys_.size(); }
  // Needs Waiting().
  char Pop() {
    const char key = keys_[next_++];
    if (next_ == keys_.size()) {
      keys_.clear();
      next_ = 0;
    }
    return key;
  }
  // The key Pop would give; needs Waiting().
  char Next() const { return keys_[next_]; }
  // Where the input decoders append what arrives.
  std::string& Incoming() { return keys_; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

}  // namespace chroma
