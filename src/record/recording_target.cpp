/*
 * Picks a recording format by testing the exact and trailing-slash forms first, then a suffix
 * table through the case-blind comparison.
 */
#include "record/recording_target.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace chroma {

bool EndsWithInAnyCase(std::string_view text, std::string_view end) {
  // A shorter text would make the iterator below start before its beginning.
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()), [](char a, char b) {
    // A negative char other than EOF is undefined for std::tolower, hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

std::optional<RecordingFormat> RecordingFormatOf(std::string_view target) {
  static constexpr std::pair<std::string_view, RecordingFormat> kExtensions[] = {
      {".mp4", RecordingFormat::Mp4}, {".webm", RecordingFormat::Webm}, {".mkv", RecordingFormat::Mkv},
      {".png", RecordingFormat::Png}, {".gif", RecordingFormat::Gif},   {".y4m", RecordingFormat::Y4m}};
  if (target == "-") return RecordingFormat::Y4m;
  // back() needs a non-empty view; an empty target ends up with no format.
  if (!target.empty() && target.back() == '/') return RecordingFormat::PngFrames;
  // No extension here is the end of another, so their order does not matter.
  for (const auto& [extension, format] : kExtensions) {
    if (EndsWithInAnyCase(target, extension)) return format;
  }
  return std::nullopt;
}

}  // namespace chroma
