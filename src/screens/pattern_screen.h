// The text-mode screen that switches single patterns on and off.
#pragma once

namespace chroma {

void PatternScreen();

}  // namespace chroma
