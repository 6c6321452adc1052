// Options beyond the settings keys, as the back ends read them. Each begins with "--", so
// none can match a settings key; shell/option_parser.h takes them out of the argument list
// (by the table in shell/option_table.h) before the settings are parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_script.h"

namespace chroma {

enum class DisplayChoice { Auto, Window, Terminal, None };
// --colors: the terminal's colour depth, or auto to find it out.
enum class ColorChoice { Auto, Full, Palette256, Palette16 };

struct Options {
  DisplayChoice display = DisplayChoice::Auto;
  std::optional<std::uint64_t> seed;         // --seed=N
  std::optional<std::uint64_t> frames;       // --frames=N: Space after N frames
  std::string record;                        // --record=DIR/ | FILE.gif|png|y4m|mp4|webm|mkv | -
  bool record_text = false;                  // --record-text
  std::optional<int> start_time;             // --start-time=HH:MM[:SS], seconds of the day
  std::vector<ScriptStep> keys;              // --keys=TEXT (headless keyboard), parsed
  std::optional<int> fps;                    // --fps=N (0: no cap); unset: the display's pace
  int scale = 0;                             // --scale=N; 0: chosen by the display
  bool square_pixels = false;                // --aspect=square (default 4:3)
  bool fullscreen = false;                   // --fullscreen
  bool stats = false;                        // --stats
  bool calm = false;                         // --calm: what is shown flashes within the limits
  bool saver = false;                        // --saver: any key, click or movement ends the run
  // Recording: size, length and rate.
  int record_scale = 0;                      // --record-scale=N; 0: the format's default
  std::optional<double> duration;            // --duration=SECONDS: Space after this long
  std::optional<int> record_fps;             // --record-fps=N: at most N frames a second recorded
  bool record_exact_indexes = false;         // --record-indexes=exact (GIF)
  ColorChoice colors = ColorChoice::Auto;    // --colors=auto|full|256|16
  // Drawing into an X window the program did not open (a screensaver's): --root, or
  // --window-id=ID, or with neither $XSCREENSAVER_WINDOW.
  bool root = false;                         // --root
  std::optional<std::uint32_t> window_id;    // --window-id=ID (decimal or 0x hex)
  bool show_fps = false;                     // --show-fps (or -fps alone): the frame-rate overlay
};

}  // namespace chroma
