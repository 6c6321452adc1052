/*
 * Draws an entry number at random and writes each line of that entry.
 */
#include "screens/farewell_quote.h"

#include "platform/platform.h"
#include "state/random.h"

namespace chroma {

void FarewellQuote() {
  for (std::string_view line : QuoteLines(RandomBelow(kQuoteCount))) {
    ThePlatform().WriteLine(OutputStream::Out, line);
  }
}

}  // namespace chroma
