// Fuzzes the terminal's key decoder with any bytes, fed whole, byte by byte and in pieces
// cut where the first byte says. Beyond crashes and undefined behaviour it checks that
//  - the cut makes no difference: the same keys, Ctrl-C and Ctrl-Z each time;
//  - every key is one the program knows: a character 1..127, or 0 followed by the scan code
//    of a key without a character;
//  - all input is consumed: at most a short escape sequence is held, and nothing once the
//    escape timeout has passed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "known_keys.h"
#include "terminal/key_decoder.h"

namespace {

struct Decoded {
  std::string keys;
  bool interrupt = false;
  bool suspend = false;
};

void CheckKeys(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto key = static_cast<unsigned char>(keys[i]);
    if (key == 0) {
      if (i + 1 >= keys.size() || !chroma::fuzzing::KnownScanCode(static_cast<std::uint8_t>(keys[i + 1]))) std::abort();
      ++i;
    } else if (key > 127) {
      std::abort();
    }
  }
}

// Feeds `bytes` in pieces of the lengths `piece(k)` gives for the k-th piece.
template <typename Piece>
Decoded Decode(std::string_view bytes, Piece piece) {
  chroma::KeyDecoder decoder;
  Decoded decoded;
  for (std::size_t at = 0, k = 0; at < bytes.size(); ++k) {
    const std::size_t length = std::min(piece(k), bytes.size() - at);
    decoder.Feed(bytes.substr(at, length), decoded.keys);
    at += length;
    // An escape sequence is held only while it may still be one, and is never long.
    if (decoder.Pending() && decoded.keys.size() > 2 * bytes.size()) std::abort();
  }
  decoder.Timeout(decoded.keys);
  if (decoder.Pending()) std::abort();
  decoded.interrupt = decoder.InterruptSeen();
  decoded.suspend = decoder.TakeSuspend();
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned cuts = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const Decoded whole = Decode(bytes, [&](std::size_t) { return bytes.size(); });
  const Decoded single = Decode(bytes, [](std::size_t) { return std::size_t{1}; });
  const Decoded cut = Decode(bytes, [&](std::size_t k) { return std::size_t{1} + ((cuts >> (k % 8)) & 7u); });
  CheckKeys(whole.keys);
  // No byte gives more than two keys (a scan code), nor does the Esc [ that a timeout lets go.
  if (whole.keys.size() > 2 * bytes.size() + 2) std::abort();
  if (single.keys != whole.keys || cut.keys != whole.keys) std::abort();
  if (single.interrupt != whole.interrupt || cut.interrupt != whole.interrupt) std::abort();
  if (single.suspend != whole.suspend || cut.suspend != whole.suspend) std::abort();
  return 0;
}
