// Placeholder until the kaleidoscope lands: an empty frame per frame until a key is waiting.
#include "render/show.h"

#include "platform/platform.h"
#include "shell/driver.h"
#include "video/screen_buffer.h"

namespace chroma {

std::int16_t StartMinute = 0;

void ShowPattern() {
  AllocWorkScreen();
  AllocSourceScreen();
  ClearScreen(*WorkScreen, 0);
  ClearScreen(*SourceScreen, 0);
  do {
    CopyScreen(*WorkScreen, VgaScreen);
  } while (!ThePlatform().KeyPressed());
  LastKey = ThePlatform().ReadKey();
}

void ChooseNextPattern() {}

}  // namespace chroma
