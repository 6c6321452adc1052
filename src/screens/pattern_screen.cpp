// Placeholder until the pattern screen lands.
#include "screens/pattern_screen.h"

#include "shell/driver.h"

namespace chroma {
void PatternScreen() { LastKey = 'q'; }
}  // namespace chroma
