#include "shell/option_suggestion.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace chroma {

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the distance matrix: row[j] is the distance from a[0..i) to b[0..j).
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];  // the distance from a[0..i-1) to b[0..j-1)
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[b.size()];
}

const OptionRow* SuggestOption(std::string_view name) {
  const OptionRow* begun = nullptr;
  int beginnings = 0;
  for (const OptionRow& row : OptionTable()) {
    if (row.name.size() > name.size() && row.name.substr(0, name.size()) == name) {
      begun = &row;
      ++beginnings;
    }
  }
  if (beginnings == 1) return begun;
  if (beginnings > 1) return nullptr;

  const OptionRow* nearest = nullptr;
  std::size_t best = kSuggestionDistance + 1;
  for (const OptionRow& row : OptionTable()) {
    // Lengths that differ by more than the distance allowed cannot come near enough.
    if (std::max(row.name.size(), name.size()) - std::min(row.name.size(), name.size()) > kSuggestionDistance) {
      continue;
    }
    const std::size_t distance = EditDistance(name, row.name);
    if (distance < best) {
      best = distance;
      nearest = &row;
    } else if (distance == best) {
      nearest = nullptr;  // a tie: either could be meant
    }
  }
  return nearest;
}

}  // namespace chroma
