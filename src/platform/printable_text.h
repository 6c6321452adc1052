// User text repeated in a message (an option, a file name, a key name) may hold bytes that a
// terminal would act on: an escape sequence could retitle the window or clear the screen.
// These helpers show such bytes as \xNN so a message is always plain text.
#pragma once

#include <string>
#include <string_view>

namespace chroma {

// The text with every C0 control byte, DEL, C1 control (U+0080..U+009F) and byte that is not
// part of well-formed UTF-8 written as \xNN (each byte of a C1 character on its own).
std::string PrintableText(std::string_view text);

// PrintableText in single quotes, the way messages name what the user gave.
std::string Quoted(std::string_view text);

}  // namespace chroma
