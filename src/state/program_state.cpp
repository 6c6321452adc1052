/*
 * Starts the shared state with all patterns off and no key.
 */
#include "state/program_state.h"

namespace chroma {

std::array<std::uint8_t, kPatternCount> PatternEnabled{};
char LastKey = '\0';

}  // namespace chroma
