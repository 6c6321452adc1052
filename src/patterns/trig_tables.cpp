// Building the sine and cosine tables.
#include "patterns/trig_tables.h"

#include "patterns/exact_functions.h"
#include "patterns/extended.h"

namespace chroma {

std::array<float, kTrigTableSize> SineTable{};
std::array<float, kTrigTableSize> CosineTable{};

void BuildTrigTables() {
  for (int i = 0; i < kTrigTableSize; ++i) {
    // The single-precision quotient is the exact i/1000 rounded once.
    const float angle = static_cast<float>(i) / 1000.0f;
    const Extended a = angle;
    SineTable[i] = static_cast<float>(Sin(a));
    CosineTable[i] = static_cast<float>(Cos(a));
  }
}

}  // namespace chroma
