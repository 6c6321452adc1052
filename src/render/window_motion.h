// The kaleidoscope window: its offsets in the texture, its bounce, and the pacing of the
// window columns that every pass of a mirror layout draws.
#pragma once

#include <cstdint>

namespace chroma {

// Window pixel (c, r) is texture pixel (WindowX + c, WindowY + r).
extern std::uint16_t WindowX, WindowY;
// +1 or -1.
extern std::int8_t StepX, StepY;

// Moves the window one pixel in each direction, turning a direction first when its offset
// lies outside lo..hi. Called at the start of every pass.
void OffsetStep(std::uint16_t XLo, std::uint16_t XHi, std::uint16_t YLo, std::uint16_t YHi);
// Before window column c of a pass: a palette step when c is a multiple of LPS (with --calm
// at the flash limiter's rate), then the wait of Delay milliseconds (made also at Delay 0).
void ColumnStep(std::uint16_t c);

}  // namespace chroma
