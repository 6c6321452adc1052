// Placeholder until the quotation table lands.
#include "screens/farewell_quote.h"

namespace chroma {
std::span<const std::string_view> QuoteLines(int) { return {}; }
void FarewellQuote() {}
}  // namespace chroma
