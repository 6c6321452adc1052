// What a --record target names, by its name alone: a directory of frames ("DIR/"), standard
// output ("-") or a file whose extension, in any case (".gif", ".GIF", ".Mp4"), says its format.
#pragma once

#include <optional>
#include <string_view>

namespace chroma {

enum class RecordingFormat { PngFrames, Png, Gif, Y4m, Mp4, Webm, Mkv };

// The format `target` names, or none when it names none of them.
std::optional<RecordingFormat> RecordingFormatOf(std::string_view target);

// What --record accepts, for the messages that refuse a target.
inline constexpr std::string_view kRecordingTargets =
    "a directory ending in '/', a FILE.png, FILE.gif, FILE.mp4, FILE.webm, FILE.mkv, FILE.y4m or - for "
    "standard output";

// Whether `text` ends in `end` (lower case), whatever the case of `text`.
bool EndsWithInAnyCase(std::string_view text, std::string_view end);

}  // namespace chroma
