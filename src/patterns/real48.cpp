// The rare cases of the rounding into the 6-byte real.
#include "patterns/real48.h"

#include <limits>
#include <type_traits>

#include "patterns/extended.h"

namespace chroma {

static_assert(!std::is_same_v<Extended, long double> || std::numeric_limits<long double>::digits == 64,
              "the pattern engine needs the 80-bit extended format");

Real48 ToReal48OutOfRange(bool negative, bool isNaN) {
  if (isNaN) return Real48{};
  return Real48{255, negative, kReal48FractionMask};
}

}  // namespace chroma
