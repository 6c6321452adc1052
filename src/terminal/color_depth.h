// How many colours the terminal can show, which characters, and whether it can show the
// picture at all: decided from --colors, the environment (TERM, COLORTERM, NO_COLOR, TMUX,
// STY, the locale) and the terminfo entry of TERM. The decision itself is a pure function of those answers; reading
// them from the process is apart.
//
// The rules of --colors=auto, first match wins:
//   NO_COLOR set and not empty                      no colour (shades by lightness)
//   GNU screen (STY without TMUX, or TERM screen*
//   and not tmux: TMUX set, STY not)                256 (screen turns 24-bit colours into noise)
//   COLORTERM truecolor or 24bit, terminfo RGB or
//   Tc or 2^24 colours, or a name known for it      full (24-bit)
//   256 colours in terminfo, or a *256color* name   256
//   the Linux console, or 8 or more colours         16
//   a terminfo entry without colours (vt100 ...)    no colour
//   anything else                                   16
#pragma once

#include <string>

#include "platform/options.h"

namespace chroma {

enum class ColorDepth { Full, Palette256, Palette16, Mono };

// What the terminfo entry of TERM says, as far as the picture is concerned.
struct TerminfoAnswers {
  bool found = false;             // the entry exists
  int colors = -1;                // its colour count; -1: none given
  bool rgb = false;               // the RGB or Tc capability: 24-bit colours
  bool cursor_addressing = false;  // it can move the cursor to a cell
};

struct TerminalFacts {
  std::string term;       // TERM; empty when unset
  std::string colorterm;  // COLORTERM
  bool no_color = false;  // NO_COLOR set and not empty
  bool in_tmux = false;   // TMUX set
  bool in_screen = false;  // STY set (GNU screen)
  std::string charset;    // the locale's character set (LC_ALL, LC_CTYPE, LANG)
  TerminfoAnswers terminfo;
};

// The depth to draw in.
ColorDepth ChooseColorDepth(ColorChoice choice, const TerminalFacts& facts);

// Whether the terminal can show the picture at all: TERM set, not "dumb", and (when the
// entry is known) able to move the cursor.
bool TerminalUsable(const TerminalFacts& facts);

// Whether the locale's character set is UTF-8 (else only ASCII is drawn).
bool CharsetIsUtf8(const std::string& charset);

// The answers of this process's environment and terminfo.
TerminalFacts ReadTerminalFacts();
// The terminfo entry of `term` (the system's terminfo library).
TerminfoAnswers QueryTerminfo(const std::string& term);

// The name of a depth as --colors spells it ("none" for no colour).
const char* ColorDepthName(ColorDepth depth);

}  // namespace chroma
