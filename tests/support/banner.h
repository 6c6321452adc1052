// What every normal exit writes on standard output: the banner, an empty line, and, with
// quotations on, one whole entry of the quotation table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace chroma::testing {

// The banner line, and the banner with the empty line after it as standard output has it.
inline constexpr std::string_view kBannerLine = "Chromaspindle v5";
inline const std::string kBanner = std::string(kBannerLine) + "\n\n";

// The lines of quotation entry k as the program writes them, each ending in a newline.
std::string QuotationText(int k);

// The output is the banner, then exactly one whole entry of the quotation table.
::testing::AssertionResult BannerAndOneQuotation(const std::string& out);

}  // namespace chroma::testing
