// The quotation written at exit.
#pragma once

#include <span>
#include <string_view>

namespace chroma {

constexpr int kQuoteCount = 47;

// Entry k (0..46) of the quotation table: its lines in order, the attribution last.
// Empty for any other k.
std::span<const std::string_view> QuoteLines(int k);

// Writes one entry, picked at random, to standard output, one line each.
void FarewellQuote();

}  // namespace chroma
