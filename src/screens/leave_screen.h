// How the two text screens close: back to graphics, the palette rebuilt, the last frame shown.
#pragma once

namespace chroma {

// LastKey becomes 'q'; graphics mode; the Tricolor tables are built afresh and stepped once,
// then the Simple or Bars palette is built when that type is chosen; last, the frame still
// held in WorkScreen is shown again.
void LeaveTextScreen();

}  // namespace chroma
