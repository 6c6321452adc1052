// The option meant by a mistyped one, for the message of an unknown option.
#pragma once

#include <cstddef>
#include <string_view>

#include "shell/option_table.h"

namespace chroma {

// Differences between two option names allowed for a suggestion.
inline constexpr std::size_t kSuggestionDistance = 2;

// The number of single-character insertions, deletions and substitutions that turn `a`
// into `b` (Levenshtein distance).
std::size_t EditDistance(std::string_view a, std::string_view b);

// The option `name` (without its dashes) most likely stands for, or null: the one option
// it begins, else the one option nearest to it within kSuggestionDistance. A beginning
// shared by several options, or several options equally near, suggest none.
const OptionRow* SuggestOption(std::string_view name);

}  // namespace chroma
