// The text-mode screen that switches single patterns on and off.
#pragma once

namespace chroma {

// Lists the 69 PatternEnabled flags; "[" and "]" move the selection, Space closes, any other
// key switches the selected pattern. At least one pattern stays on.
void PatternScreen();

}  // namespace chroma
