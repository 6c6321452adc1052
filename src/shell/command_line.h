// The settings part of the command line: key, colon, value.
#pragma once

#include <string>
#include <vector>

namespace chroma {

// The arguments that ParseCommandLine reads (1 = first), set by the driver.
void SetCommandLineArguments(std::vector<std::string> arguments);

// Lets each argument override one setting; writes one message line per faulty argument
// and marks Settings.ArgumentError.
void ParseCommandLine();

// The text-to-real conversion of the number keys: leading blanks skipped, then a decimal
// number with optional sign, point and exponent filling the rest of the text; otherwise 0.
long double TextToReal(const std::string& text);

}  // namespace chroma
