/*
 * Judges a program's standard output: it cuts off the banner, turns down malformed remainders with
 * messages of their own, then compares the rest with each table entry rebuilt as text.
 */
#include "support/banner.h"

#include <string_view>

#include "screens/farewell_quote.h"

namespace chroma::testing {

std::string QuotationText(int k) {
  std::string text;
  for (std::string_view line : QuoteLines(k)) text += std::string(line) + "\n";
  return text;
}

::testing::AssertionResult BannerAndOneQuotation(const std::string& out) {
  // On output shorter than the banner, compare sees only what is there and reports a difference,
  // so the substr below never starts past the end.
  if (out.compare(0, kBanner.size(), kBanner) != 0) {
    return ::testing::AssertionFailure() << "does not begin with the banner and an empty line:\n" << out;
  }
  const std::string quote = out.substr(kBanner.size());
  if (quote.empty()) return ::testing::AssertionFailure() << "no quotation after the banner";
  if (quote.back() != '\n') return ::testing::AssertionFailure() << "the quotation does not end its line:\n" << quote;
  if (quote.find("\n\n") != std::string::npos) {
    return ::testing::AssertionFailure() << "an empty line inside or after the quotation:\n" << quote;
  }
  for (int k = 0; k < kQuoteCount; ++k) {
    if (quote == QuotationText(k)) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "not one whole entry of the quotation table:\n" << quote;
}

}  // namespace chroma::testing
