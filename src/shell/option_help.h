// The texts of --help and --version, and the usage line of the messages.
#pragma once

#include <string>
#include <string_view>

namespace chroma {

inline constexpr std::string_view kUsageLine = "usage: chromaspindle [OPTION ...] [Key:Value ...]";

// No line of the help is wider than this.
inline constexpr std::size_t kHelpWidth = 79;

// The settings, the keys and every row of the option table, in the table's order.
std::string HelpText();

std::string VersionText();

}  // namespace chroma
