// The quotation written at exit.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace chroma {

constexpr int kQuoteCount = 47;

// Entry k: its lines in order.
std::span<const std::string_view> QuoteLines(int k);

// Writes one quotation picked at random to standard output.
void FarewellQuote();

}  // namespace chroma
