// The two display modes and the retrace wait.
#pragma once

namespace chroma {

enum class DisplayMode { Text, Graphics };

DisplayMode CurrentDisplayMode();

// 320x200 in 256 colours: VgaScreen becomes the picture.
void SetGraphicsMode();
// 80x25 colour text: the cells are cleared and the colour table holds the text-mode colours.
void SetTextMode();
// Returns at the start of the next refresh of the display.
void WaitRetrace();

}  // namespace chroma
