// The terminfo entry of a terminal, read with the system's terminfo library. Kept apart:
// the library's header defines a macro for every capability name.
#include <curses.h>
#include <term.h>

#include "terminal/color_depth.h"

namespace chroma {

TerminfoAnswers QueryTerminfo(const std::string& term) {
  TerminfoAnswers answers;
  TERMINAL* saved = cur_term;
  int status = 0;
  // With a place for the status, a missing entry is reported there, not printed.
  if (setupterm(term.c_str(), -1, &status) != OK || status != 1) {
    set_curterm(saved);
    return answers;
  }
  TERMINAL* mine = cur_term;
  answers.found = true;
  answers.colors = tigetnum(const_cast<char*>("colors"));
  if (answers.colors < 0) answers.colors = -1;
  answers.rgb = tigetflag(const_cast<char*>("RGB")) > 0 || tigetflag(const_cast<char*>("Tc")) > 0;
  const char* cup = tigetstr(const_cast<char*>("cup"));
  // The library answers (char*)-1 for a name that is no string capability.
  answers.cursor_addressing = cup != nullptr && cup != reinterpret_cast<const char*>(-1);  // NOLINT(performance-no-int-to-ptr)
  set_curterm(saved);
  del_curterm(mine);
  return answers;
}

}  // namespace chroma
