// One pattern show: texture, start position, frames until a key or the timer, next pattern.
#pragma once

#include <cstdint>

namespace chroma {

// The minute at which the frames began, or -1 when that minute was 59.
extern std::int16_t StartMinute;

void ShowPattern();
void ChooseNextPattern();

// Whether `key`, read now, ends the run: Space while a show runs (from its texture to its
// last frame). The show makes it a quit request when it reads it, so nothing more is drawn
// or waited for on the way out; a back end may test a key still waiting, to stop drawing
// what nobody would see.
bool KeyEndsTheRun(char key);

}  // namespace chroma
