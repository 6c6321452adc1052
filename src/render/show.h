// One pattern show: texture, start position, frames until a key or the timer, next pattern.
#pragma once

#include <cstdint>

namespace chroma {

// The minute at which the frames began, or -1 when that minute was 59.
extern std::int16_t StartMinute;

void ShowPattern();
void ChooseNextPattern();

}  // namespace chroma
