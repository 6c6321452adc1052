#include "render/show.h"

#include "platform/platform.h"
#include "platform/quit_request.h"
#include "render/flash_limiter.h"
#include "render/mirror_layouts.h"
#include "render/render_texture.h"
#include "render/window_motion.h"
#include "state/program_state.h"
#include "state/random.h"
#include "state/settings.h"
#include "video/screen_buffer.h"

namespace chroma {

std::int16_t StartMinute = 0;

namespace {

// A key was waiting when the last show's timer ran out, and waits for this show.
bool KeyLeftWaiting = false;

// A show is running: ShowPattern has not returned yet.
bool ShowRunning = false;

struct RunningShow {
  RunningShow() { ShowRunning = true; }
  ~RunningShow() { ShowRunning = false; }
  RunningShow(const RunningShow&) = delete;
  RunningShow& operator=(const RunningShow&) = delete;
};

// A quit request ends the show as Space does, at once and without a key being read.
void EndOnQuit() {
  LastKey = ' ';
  ChooseNextPattern();
}

struct StartRange {
  int kx, ky;
};

// Ranges of the random start position, [Mirror - 1][High, Medium, Low]: WindowX runs from 2
// to KX + 1, WindowY from 2 to KY + 1. Mirror 9 does not move the window.
constexpr StartRange kStartRange[8][3] = {
    {{157, 97}, {237, 97}, {237, 147}},
    {{157, 37}, {237, 117}, {237, 117}},
    {{157, 37}, {237, 117}, {237, 117}},
    {{217, 97}, {267, 147}, {267, 147}},
    {{217, 97}, {267, 147}, {267, 147}},
    {{267, 147}, {293, 173}, {293, 173}},
    {{266, 146}, {266, 146}, {266, 146}},
    {{237, 147}, {277, 147}, {277, 173}},
};

}  // namespace

void ShowPattern() {
  const RunningShow running;
  RenderTexture();
  if (QuitRequested()) return EndOnQuit();
  StepX = 1;
  StepY = 1;
  if (Settings.Mirror >= 1 && Settings.Mirror <= 8) {
    const StartRange range = kStartRange[Settings.Mirror - 1][ResolutionIndex()];
    WindowX = static_cast<std::uint16_t>(2 + RandomBelow(range.kx));
    WindowY = static_cast<std::uint16_t>(2 + RandomBelow(range.ky));
  }
  StartMinute = static_cast<std::int16_t>(ThePlatform().CurrentMinute());
  if (StartMinute == 59) StartMinute = -1;

  // StartMinute + Timer lies in -1..313; only 0..59 can ever come.
  const int target = StartMinute + Settings.Timer;
  FlashLimiter* const limiter = TheFlashLimiter();
  bool timer_out = false;
  bool key_waiting;
  bool key_held = false;  // read while the flash limit held the new pattern back
  char held_key = 0;
  for (;;) {
    if (limiter != nullptr) limiter->StartFrame();
    ComposeFrame();
    CopyScreen(limiter != nullptr ? limiter->ChooseFrame(*WorkScreen) : *WorkScreen, VgaScreen);
    if (QuitRequested()) return EndOnQuit();
    // The timer, once run out, stays so while the flash limit holds the new pattern back.
    timer_out = timer_out || ThePlatform().CurrentMinute() == target;
    key_waiting = ThePlatform().KeyPressed() || key_held;
    if ((key_waiting || timer_out) && (limiter == nullptr || limiter->RoomForChange())) break;
    // The flash limit holds the new pattern back. A waiting key is read all the same and
    // kept for when there is room, so that Space ends the run at once.
    if (key_waiting && !key_held) {
      held_key = ThePlatform().ReadKey();
      key_held = true;
      if (KeyEndsTheRun(held_key)) break;
    }
  }
  // A key that is waiting when the timer runs out stays waiting for the next show, which
  // reads it after its first frame even if its own timer has run out as well (with Timer 0
  // it always has, and the key would wait until the minute turns).
  const bool read = key_held || !timer_out || (KeyLeftWaiting && key_waiting);
  KeyLeftWaiting = key_waiting && !read;
  if (read) {
    LastKey = key_held ? held_key : ThePlatform().ReadKey();
    if (KeyEndsTheRun(LastKey)) RequestQuit();
  }
  ChooseNextPattern();
}

bool KeyEndsTheRun(char key) { return ShowRunning && key == ' '; }

void ChooseNextPattern() {
  const bool screen_key = LastKey == 'O' || LastKey == 'o' || LastKey == 'P' || LastKey == 'p';
  if (screen_key && Settings.Pattern < PatternEnabled.size() && PatternEnabled[Settings.Pattern] == 1) return;
  // The pattern screen keeps one pattern on; should none be, the pattern stays as it is
  // instead of drawing for ever.
  bool any = false;
  for (const std::uint8_t flag : PatternEnabled) any = any || flag == 1;
  if (!any) return;
  do {
    Settings.Pattern = static_cast<std::uint8_t>(RandomBelow(kPatternCount));
  } while (PatternEnabled[Settings.Pattern] != 1);
}

}  // namespace chroma
