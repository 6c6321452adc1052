// Fuzzes the key script of --keys. The input up to its first NUL byte is the script, as a
// command-line argument can hold no NUL. Beyond crashes and undefined behaviour it checks that
//  - a script that fails gives exactly one of the parser's messages, with what the user typed
//    shown as printable text (no control byte can reach the terminal);
//  - a script that parses gives only keys the program knows: a character, or 0 followed by
//    the scan code of a named key; and no more keys than it has characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "known_keys.h"
#include "platform/key_script.h"
#include "platform/printable_text.h"

namespace {

constexpr std::string_view kMissingBrace = "missing '}' in --keys";
constexpr std::string_view kBadWait = "bad {wait N} in --keys: N is a whole number 0..4294967295";
constexpr std::string_view kUnknownStart = "unknown key {";
constexpr std::string_view kUnknownEnd = "} in --keys";

bool Printable(std::string_view text) { return chroma::PrintableText(text) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* text = reinterpret_cast<const char*>(data);
  const std::string_view script(text, strnlen(text, size));
  std::string error;
  const auto steps = chroma::ParseKeyScript(script, error);
  if (!steps) {
    if (error == kMissingBrace || error == kBadWait) return 0;
    const bool unknown_key = error.size() >= kUnknownStart.size() + kUnknownEnd.size() &&
                             error.compare(0, kUnknownStart.size(), kUnknownStart) == 0 &&
                             error.compare(error.size() - kUnknownEnd.size(), kUnknownEnd.size(), kUnknownEnd) == 0;
    if (!unknown_key || !Printable(error)) std::abort();
    // The name between the braces is the script's own, shown as printable text.
    const std::string name = error.substr(kUnknownStart.size(), error.size() - kUnknownStart.size() - kUnknownEnd.size());
    if (script.find('{') == std::string_view::npos) std::abort();
    bool found = false;
    for (std::size_t open = script.find('{'); open != std::string_view::npos && !found;
         open = script.find('{', open + 1)) {
      const std::size_t close = script.find('}', open);
      found = close != std::string_view::npos && chroma::PrintableText(script.substr(open + 1, close - open - 1)) == name;
    }
    if (!found) std::abort();
    return 0;
  }
  if (!error.empty()) std::abort();
  std::size_t keys = 0;
  for (std::size_t i = 0; i < steps->size(); ++i) {
    const chroma::ScriptStep& step = (*steps)[i];
    if (step.kind == chroma::ScriptStep::Kind::Wait) continue;
    ++keys;
    if (step.value > 255) std::abort();
    if (step.value == 0) {
      if (i + 1 >= steps->size() || (*steps)[i + 1].kind != chroma::ScriptStep::Kind::Key ||
          (*steps)[i + 1].value > 255 ||
          !chroma::fuzzing::KnownScanCode(static_cast<std::uint8_t>((*steps)[i + 1].value))) {
        std::abort();
      }
      ++i;
    }
  }
  if (keys > script.size()) std::abort();
  return 0;
}
